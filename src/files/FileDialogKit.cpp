#include "files/FileDialogKit.h"

#include <QDialog>
#include <QPushButton>
#include <QScreen>

namespace pictaro {

QPushButton* dialogButton(QWidget* parent, const char* name, const char* text) {
  auto* button = new QPushButton(QString::fromLatin1(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  return button;
}

void centreOnScreen(QDialog* dialog) {
  if (const QScreen* screen = dialog->screen())
    dialog->move(screen->availableGeometry().center() - dialog->rect().center());
}

}  // namespace pictaro
