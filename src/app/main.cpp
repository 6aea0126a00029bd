// Pictaro: start-up. The application object, the main window, the message loop; an error that
// escapes start-up is shown in the error box and ends the program.

#include <QApplication>
#include <exception>

#include "app/FormBrowse.h"
#include "app/TestProbe.h"
#include "shell/Icons.h"
#include "shell/Messages.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Pictaro"));
  QApplication::setOrganizationName(QStringLiteral("Veltrin"));
  pictaro::setupIconTheme();
  try {
    pictaro::TFormBrowse window;
    pictaro::installTestProbe(&window);
    window.showMaximized();
    return QApplication::exec();
  } catch (const std::exception& e) {
    pictaro::messages().error(nullptr, QString::fromLocal8Bit(e.what()));
    return 1;
  }
}
