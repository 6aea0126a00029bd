#pragma once
// Icons of the toolbar and menu commands.
//
// Commands ask for icons by freedesktop icon-theme names, so that a desktop with an icon theme
// shows its own pictures. The names of the freedesktop icon naming standard are used where it has
// one. A few commands have no name there; they use names that some themes carry anyway
// (edit-rename, image-crop, image-resize, image-edit), and names starting with "pictaro-" are
// the program's own, which no theme has. Every name also has a picture of our own, built into the
// program from icons/<size>x<size>/<name>.png, so the commands keep their icons on a machine
// without a theme (a bare X server, for example).
//
// Which set wins, decided by setupIconTheme() at start-up:
// - the environment variable PICTARO_ICON_THEME, when set, decides: "pictaro" (or an empty
//   value) means our own icons throughout; any other value selects that installed theme, whose
//   icons then win wherever it has the name;
// - otherwise the theme the desktop reports wins when it is a real theme, i.e. the name is not
//   empty and not "hicolor". "hicolor" is only the base every theme inherits from and holds
//   application icons, not command icons, so it counts as no theme. A complete theme that is
//   merely installed (say under /usr/share/icons) is not chosen on the desktop's behalf: without
//   a desktop that names it we cannot tell it matches anything else on screen, and our own set
//   is at least consistent with itself.
// Where the winning theme lacks a name, our own picture is used.

#include <QIcon>
#include <QString>
#include <vector>

namespace pictaro {

// The icon of a command: the theme's when a theme is in use (see above) and has `name`,
// otherwise our own pictures at all shipped sizes. A name neither has gives a null icon, so the
// command simply shows its caption.
QIcon commandIcon(const QString& name);

// The names of our own icons, sorted; taken from the built-in resource, so a new file under
// icons/ appears here without a code change.
const std::vector<QString>& shippedIconNames();

// The pixel sizes every shipped icon is drawn at.
const std::vector<int>& shippedIconSizes();

// The resource path of a shipped picture, e.g. ":/icons/24x24/zoom-in.png".
QString shippedIconPath(const QString& name, int size);

// Applies the rule above once at start-up (after the QApplication exists).
void setupIconTheme();

// Whether commandIcon consults the current icon theme at all.
bool iconThemeInUse();

}  // namespace pictaro
