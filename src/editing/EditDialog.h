#pragma once
// What the editing dialogs share: OK (default), Cancel and Help, the Help button opening the
// dialog's own page, and the dialog centred on the screen each time it opens, where FormShow
// then runs.

#include <QDialog>
#include <QString>

class QHBoxLayout;
class QPushButton;

namespace pictaro {

class TLangChanger;

class TEditDialog : public QDialog {
  Q_OBJECT

 public:
  void BtnHelpClick();

  QPushButton* BitBtnOk;
  QPushButton* BitBtnCancel;
  QPushButton* BtnHelp;

 protected:
  // `helpTopic` is the page Help opens ("crop.htm"); `lang` translates what the dialog builds
  // while it is open and may be null. A fixed frame keeps the size the contents ask for.
  TEditDialog(QWidget* parent, const TLangChanger* lang, const QString& helpTopic, bool fixedFrame);

  // A row with the three buttons at its right end, for the dialog's layout.
  QHBoxLayout* buttonRow();
  const TLangChanger* lang() const { return m_lang; }
  virtual void FormShow() {}
  void showEvent(QShowEvent* event) override;

 private:
  const TLangChanger* m_lang;
  QString m_helpTopic;
};

}  // namespace pictaro
