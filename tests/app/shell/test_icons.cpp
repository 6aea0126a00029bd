// Command icons: the shipped set is complete at every size, and the theme is asked only when a
// real theme is in use.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>

#include "shell/Icons.h"

namespace pictaro {
namespace {

// Restores the icon-theme state a test changes.
class IconTest : public testing::Test {
 protected:
  void SetUp() override {
    m_themeName = QIcon::themeName();
    m_searchPaths = QIcon::themeSearchPaths();
  }
  void TearDown() override {
    QIcon::setThemeSearchPaths(m_searchPaths);
    QIcon::setThemeName(m_themeName);
    qunsetenv("PICTARO_ICON_THEME");
  }

  // A minimal theme `name` under a temporary folder whose only icon is a red `iconName`.
  void makeTheme(const QString& name, const QString& iconName) {
    const QString dir = m_themes.filePath(name);
    ASSERT_TRUE(QDir().mkpath(dir + "/24x24/actions"));
    QFile index(dir + "/index.theme");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=" + name.toUtf8() +
                "\nDirectories=24x24/actions\n\n[24x24/actions]\nSize=24\nType=Fixed\n");
    index.close();
    QImage red(24, 24, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir + "/24x24/actions/" + iconName + ".png"));
    QIcon::setThemeSearchPaths({m_themes.path()});
  }

  static QRgb centre(const QIcon& icon) { return icon.pixmap(24, 24).toImage().pixel(12, 12); }

  QTemporaryDir m_themes;
  QString m_themeName;
  QStringList m_searchPaths;
};

TEST_F(IconTest, EveryShippedNameHasAllSizesAndLoads) {
  const auto& names = shippedIconNames();
  // The commands of the main window rely on these; the list is read from the resources, so an
  // empty list means the resources were not linked in at all.
  for (const char* needed : {"zoom-in", "zoom-out", "view-fullscreen", "document-save", "edit-undo", "application-exit",
                             "view-sort-ascending", "object-rotate-left"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), QString::fromLatin1(needed)), names.end()) << needed;
  }

  QIcon::setThemeName(QString());
  ASSERT_FALSE(iconThemeInUse());
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const QIcon icon = commandIcon(name);
    ASSERT_FALSE(icon.isNull());
    QList<QSize> available = icon.availableSizes();
    for (int size : shippedIconSizes()) {
      const QImage image(shippedIconPath(name, size));
      ASSERT_FALSE(image.isNull()) << size;
      EXPECT_EQ(image.size(), QSize(size, size));
      EXPECT_TRUE(image.hasAlphaChannel()) << size;  // drawn on a transparent ground
      EXPECT_TRUE(available.contains(QSize(size, size))) << size;
    }
  }
}

TEST_F(IconTest, UnknownNameGivesNullIcon) {
  QIcon::setThemeName(QString());
  EXPECT_TRUE(commandIcon(QStringLiteral("no-such-command-icon")).isNull());
  EXPECT_TRUE(commandIcon(QString()).isNull());
}

TEST_F(IconTest, RealThemeWinsWhereItHasTheName) {
  makeTheme(QStringLiteral("testtheme"), QStringLiteral("zoom-in"));
  QIcon::setThemeName(QStringLiteral("testtheme"));
  ASSERT_TRUE(iconThemeInUse());

  EXPECT_EQ(centre(commandIcon(QStringLiteral("zoom-in"))), qRgb(255, 0, 0));
  // Missing from the theme: our own picture, at all sizes.
  const QIcon own = commandIcon(QStringLiteral("zoom-out"));
  EXPECT_NE(centre(own), qRgb(255, 0, 0));
  EXPECT_TRUE(own.availableSizes().contains(QSize(48, 48)));
  EXPECT_TRUE(commandIcon(QStringLiteral("no-such-command-icon")).isNull());
}

TEST_F(IconTest, HicolorCountsAsNoTheme) {
  // hicolor is only the base of every theme; a stray command icon in it must not mix into ours.
  makeTheme(QStringLiteral("hicolor"), QStringLiteral("zoom-in"));
  QIcon::setThemeName(QStringLiteral("hicolor"));
  EXPECT_FALSE(iconThemeInUse());
  EXPECT_NE(centre(commandIcon(QStringLiteral("zoom-in"))), qRgb(255, 0, 0));
}

TEST_F(IconTest, EnvironmentChoosesTheSet) {
  makeTheme(QStringLiteral("testtheme"), QStringLiteral("zoom-in"));

  QIcon::setThemeName(QStringLiteral("testtheme"));
  qputenv("PICTARO_ICON_THEME", "pictaro");
  setupIconTheme();
  EXPECT_FALSE(iconThemeInUse());
  EXPECT_NE(centre(commandIcon(QStringLiteral("zoom-in"))), qRgb(255, 0, 0));

  QIcon::setThemeName(QString());
  qputenv("PICTARO_ICON_THEME", "testtheme");
  setupIconTheme();
  EXPECT_EQ(QIcon::themeName(), QStringLiteral("testtheme"));
  EXPECT_EQ(centre(commandIcon(QStringLiteral("zoom-in"))), qRgb(255, 0, 0));

  // Without the variable the desktop's theme stands again.
  qunsetenv("PICTARO_ICON_THEME");
  setupIconTheme();
  EXPECT_TRUE(iconThemeInUse());
}

}  // namespace
}  // namespace pictaro
