#pragma once
// The destination dialog of Move and Copy: the question, the Folder field, and two tabs to pick
// the folder from, the volumes and their folders, or the earlier destinations. The history is
// the caller's; the dialog shows it and only reads it. Interface thread only.

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace pictaro {

class TDirectoryTreeView;
class TDriveCombo;
class TLangChanger;
class TMoveCopyHistory;

class TFormMoveCopy : public QDialog {
  Q_OBJECT

 public:
  // `lang` translates the help button's failure messages; may be null. `history` must outlive
  // the dialog.
  TFormMoveCopy(const TMoveCopyHistory& history, QWidget* parent = nullptr, const TLangChanger* lang = nullptr);

  // The Folder field as typed.
  QString folderText() const;

  // Fills the history tab and opens on the newest destination when it still exists, else on
  // the home folder.
  void FormCreate();
  void DirectoryTreeView1Change();
  void ListBoxHistoryClick();
  void BitBtn1Click();

  QLabel* Label1;
  QLabel* LabeledEdit1Label;  // "Folder :"
  QLineEdit* LabeledEdit1;
  QTabWidget* PageControl1;
  QWidget* TabSheet1;  // "Folders"
  TDriveCombo* JvDriveCombo1;
  TDirectoryTreeView* DirectoryTreeView1;
  QWidget* TabSheet2;  // "History"
  QListWidget* ListBoxHistory;
  QPushButton* BtnOk;
  QPushButton* BitBtn2;  // Cancel
  QPushButton* BitBtn1;  // Help

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const TMoveCopyHistory& m_history;
  const TLangChanger* m_lang;
};

}  // namespace pictaro
