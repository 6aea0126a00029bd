#pragma once
// The settings dialog: the display, preview, fast-editing and start-up settings of the record it
// is given. It edits that record only; the key store is written when the main window closes.
// FormShow fills every field from the record when the dialog opens, OK writes every field back
// and closes the dialog, Cancel writes nothing. No value is checked: sizes and steps go back as
// typed, and the starting folder as typed, whether it exists or not. Interface thread only.

#include <QDialog>
#include <QSize>
#include <QString>

#include "settings/Settings.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace pictaro {

class TLangChanger;

class TFormSettings : public QDialog {
  Q_OBJECT

 public:
  // `settings` must outlive the dialog. `lang` translates what the dialog shows while it is open
  // (the browse dialog's title, the help messages) and may be null.
  TFormSettings(QWidget* parent, pictaro::Settings& settings, const TLangChanger* lang = nullptr);

  // The preview's size at this moment, shown under "Current"; the record has no field for it.
  void setCurrentPreviewSize(QSize size);

  // The dialog part of the settings command: select the language file and translate the dialog,
  // show the preview's current size, run it modally. Returns true when it closed with OK, which
  // has then written the fields into `settings`. The caller applies the result and then reports
  // the dialog closed (modalClosed), so the window's activation sees the applied settings.
  static bool runSettings(QWidget* parent, TLangChanger& lang, const QString& languageFilePath,
                          pictaro::Settings& settings, QSize currentPreview);

  QGroupBox* GroupBoxFolder;
  QLineEdit* DirectoryEdit1;
  QToolButton* ButtonBrowse;

  QGroupBox* GroupBoxPreview;
  QCheckBox* BoxPreviewDef;
  QLabel* LabelWidth1;
  QSpinBox* EditWidth1;
  QLabel* LabelHeight1;
  QSpinBox* EditHeight1;
  QLabel* LabelCurrent;
  QLabel* LabelWidth2;
  QSpinBox* EditWidth2;
  QLabel* LabelHeight2;
  QSpinBox* EditHeight2;
  QCheckBox* BoxZoomFit;

  QGroupBox* GroupBoxThumbnails;
  QLabel* LabelWidth3;
  QSpinBox* EditWidth3;
  QLabel* LabelHeight3;
  QSpinBox* EditHeight3;

  QGroupBox* GroupBoxShow;
  QCheckBox* BoxShowIN;
  QCheckBox* BoxShowFN;

  QGroupBox* GroupBoxFastEditing;
  QLabel* LabelIncr;
  QSpinBox* EditIncr;
  QLabel* LabelDecr;
  QSpinBox* EditDecr;
  QGroupBox* GroupBoxCropFrame;
  QLabel* LabelCropSize;
  QSpinBox* EditCropWidth;
  QLabel* LabelCropX;
  QSpinBox* EditCropHeight;
  QLabel* LabelCropStep;
  QSpinBox* EditCropStep;
  QCheckBox* BoxCropPersist;
  QLabel* LabelCropGrid;
  QSpinBox* EditCropGrid;

  QCheckBox* BoxAdjustOrientation;
  QCheckBox* BoxMoveToTrash;

  QPushButton* ButtonOK;
  QPushButton* ButtonCancel;
  QPushButton* ButtonHelp;

 public slots:
  void FormShow();
  void ButtonOKClick();
  void ButtonBrowseClick();
  void ButtonHelpClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  pictaro::Settings& m_settings;
  const TLangChanger* m_lang;
};

}  // namespace pictaro
