#include "shell/Icons.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <algorithm>

namespace pictaro {
namespace {

const QString kOwnSetName = QStringLiteral("pictaro");

// Set by setupIconTheme when the user asked for our own icons; the theme is then never asked.
bool s_ownSetForced = false;

bool isRealTheme(const QString& themeName) {
  return !themeName.isEmpty() && themeName.compare(QStringLiteral("hicolor"), Qt::CaseInsensitive) != 0;
}

QIcon shippedIcon(const QString& name) {
  // Built once per name: QIcon shares its data, and the menus ask for the same icons on every
  // language change.
  static QHash<QString, QIcon> cache;
  auto found = cache.constFind(name);
  if (found != cache.constEnd()) return *found;
  QIcon icon;
  for (int size : shippedIconSizes()) {
    const QString path = shippedIconPath(name, size);
    if (QFile::exists(path)) icon.addFile(path, QSize(size, size));
  }
  cache.insert(name, icon);
  return icon;
}

}  // namespace

const std::vector<int>& shippedIconSizes() {
  static const std::vector<int> sizes{16, 24, 32, 48};
  return sizes;
}

QString shippedIconPath(const QString& name, int size) {
  return QStringLiteral(":/icons/%1x%1/%2.png").arg(size).arg(name);
}

const std::vector<QString>& shippedIconNames() {
  // The union over all sizes, so that a picture missing at one size still shows up as a name
  // (and the tests notice the gap) instead of silently vanishing.
  static const std::vector<QString> names = [] {
    std::vector<QString> all;
    for (int size : shippedIconSizes()) {
      const QDir dir(QStringLiteral(":/icons/%1x%1").arg(size));
      for (const QString& file : dir.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        all.push_back(file.chopped(4));
      }
    }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
  }();
  return names;
}

bool iconThemeInUse() { return !s_ownSetForced && isRealTheme(QIcon::themeName()); }

void setupIconTheme() {
  if (qEnvironmentVariableIsSet("PICTARO_ICON_THEME")) {
    const QString wanted = qEnvironmentVariable("PICTARO_ICON_THEME").trimmed();
    s_ownSetForced = wanted.isEmpty() || wanted.compare(kOwnSetName, Qt::CaseInsensitive) == 0;
    if (!s_ownSetForced) QIcon::setThemeName(wanted);
    return;
  }
  // The desktop's choice stands; iconThemeInUse() tells a real theme from none.
  s_ownSetForced = false;
}

QIcon commandIcon(const QString& name) {
  if (name.isEmpty()) return {};
  if (iconThemeInUse() && QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
  return shippedIcon(name);
}

}  // namespace pictaro
