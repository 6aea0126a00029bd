#pragma once
// Small pieces the file dialogs share. Interface thread only.

#include <QString>

class QDialog;
class QPushButton;
class QWidget;

namespace pictaro {

// A push button with its control name; never the default by focus alone.
QPushButton* dialogButton(QWidget* parent, const char* name, const char* text);
// Places `dialog` in the middle of its screen.
void centreOnScreen(QDialog* dialog);

}  // namespace pictaro
