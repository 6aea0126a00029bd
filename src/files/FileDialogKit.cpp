/*
 * Builds the pieces the file dialogs share: named buttons, fixed-size frame flags, an
 * OK/Cancel/Help row, and centring on the screen.
 */
#include "files/FileDialogKit.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>

namespace pictaro {

QPushButton* dialogButton(QWidget* parent, const char* name, const char* text) {
  auto* button = new QPushButton(QString::fromLatin1(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  // With autoDefault off, Enter does not press whichever button happens to have focus.
  button->setAutoDefault(false);
  return button;
}

Qt::WindowFlags fixedDialogFlags() {
  return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
         Qt::MSWindowsFixedSizeDialogHint;
}

QHBoxLayout* buttonRow(QPushButton* ok, QPushButton* cancel, QPushButton* help) {
  auto* row = new QHBoxLayout;
  // The stretch comes first so the three buttons sit at the right end.
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  row->addWidget(help);
  return row;
}

void centreOnScreen(QDialog* dialog) {
  // Subtracting the dialog's own centre puts its middle on the middle of the available area. A
  // dialog without a screen stays where it is.
  if (const QScreen* screen = dialog->screen())
    dialog->move(screen->availableGeometry().center() - dialog->rect().center());
}

}  // namespace pictaro
