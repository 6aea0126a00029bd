#pragma once
// The rename dialog: the file's name as it is (read-only) and the new name, which starts equal
// to it. The name is one piece of text; its extension may be changed with it. Interface thread
// only.

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pictaro {

class TLangChanger;

class TFormRename : public QDialog {
  Q_OBJECT

 public:
  // `lang` translates the help button's failure messages; may be null.
  explicit TFormRename(QWidget* parent = nullptr, const TLangChanger* lang = nullptr);

  // Both fields get `name` (file name with extension, no folder).
  void setFileName(const QString& name);
  QString newName() const;

  void BitBtn1Click();

  QGroupBox* GroupBox1;
  QLabel* Label1;  // "Old Filename :"
  QLabel* Label2;  // "New Filename :"
  QLineEdit* EditOldName;
  QLineEdit* EditNewName;
  QPushButton* BitBtn3;  // OK
  QPushButton* BitBtn2;  // Cancel
  QPushButton* BitBtn1;  // Help

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const TLangChanger* m_lang;
};

}  // namespace pictaro
