/*
 * Turns a help topic into a file under help/ and hands it to the desktop's browser, or to a
 * replacement hook. splitTopic strips a "::" prefix and leading slashes and splits off the anchor.
 * isPlainPageName rejects names that could leave the help folder, and locateDataFile finds the
 * page. A failure is shown through the message hook or a QMessageBox. Both hooks live in one
 * function-local static, which setHelpHooks swaps.
 */
#include "shell/HelpLauncher.h"

#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <utility>

#include "shell/LangChanger.h"

namespace pictaro {

namespace {

// Created on first use and shared by every call in the process.
HelpHooks& hooks() {
  static HelpHooks current;
  return current;
}

// Topics are the program's own constants; still, one that climbs out of the help folder or
// names a sub-folder is not a page.
bool isPlainPageName(const QString& name) {
  // Both separator kinds are rejected on every platform, and so are "." and "..".
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

struct Topic {
  QString page;
  QString anchor;
};

// For example, "::/crop.htm#top" gives page "crop.htm" and anchor "top"; only the first '#'
// splits, so the anchor may itself contain '#'.
Topic splitTopic(QString topic) {
  if (topic.startsWith(QLatin1String("::"))) topic.remove(0, 2);
  while (topic.startsWith(QLatin1Char('/'))) topic.remove(0, 1);
  const qsizetype hash = topic.indexOf(QLatin1Char('#'));
  if (hash < 0) return {topic, {}};
  return {topic.left(hash), topic.mid(hash + 1)};
}

// Without a language changer the English text is shown unchanged.
QString tr(const TLangChanger* lang, const QString& english) {
  return lang ? lang->TranslateMessage(english) : english;
}

void showMessage(QWidget* parent, const QString& message, const TLangChanger* lang) {
  if (hooks().showMessage) {
    hooks().showMessage(parent, message);
    return;
  }
  QMessageBox::information(parent, tr(lang, QStringLiteral("Help")), message);
}

}  // namespace

// The previous hooks are returned so that a test can put them back afterwards.
HelpHooks setHelpHooks(HelpHooks replacement) { return std::exchange(hooks(), std::move(replacement)); }

QString helpPagePath(const QString& topic, const DataLocations& where) {
  const Topic parts = splitTopic(topic);
  if (!isPlainPageName(parts.page)) return {};
  return locateDataFile(QStringLiteral("help"), parts.page, where);
}

bool ShowHelpTopic(const QString& topic, QWidget* parent, const TLangChanger* lang, const DataLocations& where) {
  const QString path = helpPagePath(topic, where);
  if (path.isEmpty()) {
    const QString page = splitTopic(topic).page;
    // A topic that is no plain page name was never looked up, so the message lists the raw topic
    // instead of paths.
    const QStringList looked =
        isPlainPageName(page) ? dataFileCandidates(QStringLiteral("help"), page, where) : QStringList{topic};
    showMessage(parent,
                tr(lang, QStringLiteral("The help page could not be found:")) + QLatin1Char('\n') +
                    QDir::toNativeSeparators(looked.join(QLatin1Char('\n'))),
                lang);
    return false;
  }

  QUrl url = QUrl::fromLocalFile(path);
  // The anchor goes into the URL's fragment only, so it never affects which file is opened.
  if (const QString anchor = splitTopic(topic).anchor; !anchor.isEmpty()) url.setFragment(anchor);
  // An empty openUrl hook falls back to QDesktopServices, as setHelpHooks promises.
  const bool opened = hooks().openUrl ? hooks().openUrl(url) : QDesktopServices::openUrl(url);
  if (!opened) {
    showMessage(parent,
                tr(lang, QStringLiteral("The help page could not be opened:")) + QLatin1Char('\n') +
                    QDir::toNativeSeparators(path),
                lang);
  }
  return opened;
}

}  // namespace pictaro
