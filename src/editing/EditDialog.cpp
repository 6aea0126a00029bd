/*
 * Builds the three shared buttons and wires OK to accept, Cancel to reject and Help to the
 * dialog's help page. buttonRow places them for a subclass's layout. Each show the program makes
 * recentres the dialog and then calls FormShow.
 */
#include "editing/EditDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include "shell/HelpLauncher.h"

namespace pictaro {

namespace {

QPushButton* button(QWidget* parent, const char* name, const char* text) {
  auto* b = new QPushButton(QString::fromLatin1(text), parent);
  b->setObjectName(QString::fromLatin1(name));
  // With auto-default off, only OK (made default below) answers Enter, whichever button has focus.
  b->setAutoDefault(false);
  return b;
}

Qt::WindowFlags frameFlags(bool fixedFrame) {
  Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
  if (fixedFrame) flags |= Qt::MSWindowsFixedSizeDialogHint;
  return flags;
}

}  // namespace

TEditDialog::TEditDialog(QWidget* parent, const TLangChanger* lang, const QString& helpTopic, bool fixedFrame)
    : QDialog(parent, frameFlags(fixedFrame)), m_lang(lang), m_helpTopic(helpTopic) {
  BitBtnOk = button(this, "BitBtnOk", "OK");
  BitBtnOk->setDefault(true);
  BitBtnCancel = button(this, "BitBtnCancel", "Cancel");
  BtnHelp = button(this, "BtnHelp", "Help");
  connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
}

QHBoxLayout* TEditDialog::buttonRow() {
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(BitBtnOk);
  row->addWidget(BitBtnCancel);
  row->addWidget(BtnHelp);
  return row;
}

void TEditDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Shows made by the window system, such as a restore, neither recentre the dialog nor rerun
  // FormShow.
  if (event->spontaneous()) return;
  // On a 1920 x 1080 screen, a 400 x 300 dialog moves to 760, 390: the screen centre 959, 539 less
  // the dialog's own centre 199, 149.
  if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
  FormShow();
}

// The dialog stays open beside the page.
void TEditDialog::BtnHelpClick() { ShowHelpTopic(m_helpTopic, this, m_lang); }

}  // namespace pictaro
