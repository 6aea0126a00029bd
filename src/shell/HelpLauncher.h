#pragma once
// Opens a help page. Each window with a help button names a topic ("browsewindow.htm",
// "crop.htm", ...); the page help/<topic> is looked up beside the program, then in the
// installed data folder, and handed to the desktop's browser. The call returns at once.
// Unlike a silent failure, a page that is missing or a browser that cannot be started is
// reported in a message box, so a help button never appears to do nothing.

#include <QString>
#include <QUrl>
#include <functional>

#include "shell/DataFiles.h"

class QWidget;

namespace pictaro {

class TLangChanger;

struct HelpHooks {
  // Hands the page to the desktop; false when no browser could be started.
  std::function<bool(const QUrl&)> openUrl;
  // Shows a failure to the user (already translated).
  std::function<void(QWidget* parent, const QString& message)> showMessage;
};

// Replaces the hooks used by ShowHelpTopic (tests record instead of opening a browser) and
// returns the previous ones. A hook left empty falls back to the desktop's own.
HelpHooks setHelpHooks(HelpHooks hooks);

// The file of `topic`: a bare page name, optionally written as "::/page.htm" and optionally
// followed by "#anchor" (which is not part of the file). Empty when the page does not exist
// or the topic is no plain page name.
QString helpPagePath(const QString& topic, const DataLocations& where = DataLocations::current());

// Opens `topic` in the browser. Returns true when the page was found and handed over.
// `lang` translates the failure messages; `parent` owns the message box.
bool ShowHelpTopic(const QString& topic, QWidget* parent = nullptr, const TLangChanger* lang = nullptr,
                   const DataLocations& where = DataLocations::current());

}  // namespace pictaro
