#pragma once
// The "Multiple Copy/Rename" dialog: how many copies, how their names are built and where they
// go. It shows the settings' working values (MCopy_*) with one copy, and "Copy" or "Copy and
// Exit" store them back and hand them to `onRun`; "Cancel" stores nothing. While a run goes on
// "Copy" and "Copy and Exit" are locked and "Cancel" (or closing the dialog) stops the run after
// the file in hand; the dialog then stays open. Interface thread only.

#include <QDialog>
#include <functional>

#include "files/MultipleCopyNames.h"
#include "settings/Settings.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace pictaro {

class TLangChanger;

class TFormMultipleCopy : public QDialog {
  Q_OBJECT

 public:
  // `settings` holds the working values and must outlive the dialog; `lang` may be null.
  TFormMultipleCopy(QWidget* parent, const TLangChanger* lang, pictaro::Settings& settings);

  // Runs the copies for the values the dialog stored; set by the command.
  std::function<void(const TMultipleCopyValues&)> onRun;

  // The run's progress after each source file: moves the bar, lets the dialog repaint and take
  // a click on "Cancel". False once the user has asked to stop.
  bool fileDone(int done, int total);
  bool running() const { return m_running; }

  // The dialog's values as "Copy" would store them.
  TMultipleCopyValues values() const;

  void FormShow();
  void CheckBoxModifyClick();
  void BoxSourceFolderClick();
  void BoxChildFolderClick();
  void Button1Click();
  void ButtonOKClick();
  void ButtonCancelClick();
  void DirectoryEdit1BrowseClick();
  void BtnHelpClick();

  QLabel* LabelCopies;
  QSpinBox* SpinEditCopies;
  QGroupBox* RadioGroupSeparators;
  QRadioButton* RadioHyphen;
  QRadioButton* RadioUnderscore;
  QRadioButton* RadioNoSeparator;
  QCheckBox* CheckBoxModify;
  QFrame* PanelNewFileName;
  QLabel* LabelOriginal;
  QLabel* LabelTag1;
  QLineEdit* EditTag1;
  QLabel* Label1;
  QLabel* LabelTag2;
  QLineEdit* EditTag2;
  QCheckBox* CheckBoxSeries;
  QLabel* LabelFolder;
  QLineEdit* DirectoryEdit1;
  QToolButton* DirectoryEdit1Browse;
  QCheckBox* BoxSourceFolder;
  QCheckBox* BoxChildFolder;
  QLineEdit* EditChildFolder;
  QProgressBar* ProgressBar1;
  QPushButton* Button1;
  QPushButton* ButtonOK;
  QPushButton* ButtonCancel;
  QPushButton* BtnHelp;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  // Stores the values and hands them to onRun.
  void storeAndRun();
  void setRunning(bool running);

  const TLangChanger* m_lang;
  pictaro::Settings& m_settings;
  QButtonGroup* m_separators;
  bool m_running = false;
  bool m_stopRequested = false;
};

}  // namespace pictaro
