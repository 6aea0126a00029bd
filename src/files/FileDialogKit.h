#pragma once
// Small pieces the file dialogs share. Interface thread only.

#include <QString>
#include <Qt>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace pictaro {

// A push button with its control name; never the default by focus alone.
QPushButton* dialogButton(QWidget* parent, const char* name, const char* text);
// A dialog frame of a fixed size: title and close button only.
Qt::WindowFlags fixedDialogFlags();
// OK, Cancel and Help at the right end of a row, for the bottom of a dialog.
QHBoxLayout* buttonRow(QPushButton* ok, QPushButton* cancel, QPushButton* help);
// Places `dialog` in the middle of its screen.
void centreOnScreen(QDialog* dialog);

}  // namespace pictaro
