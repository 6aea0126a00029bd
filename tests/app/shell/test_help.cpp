// Help pages and the version text.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "shell/HelpLauncher.h"
#include "shell/LangChanger.h"
#include "shell/Version.h"

namespace pictaro {
namespace {

// Joins the source-tree root, given as the string literal PICTARO_SOURCE_DIR, with a relative
// path. The tests therefore check the help pages, language files and CMakeLists.txt in the
// sources, not copies made by the build.
QString sourceFile(const QString& relative) { return QStringLiteral(PICTARO_SOURCE_DIR "/") + relative; }

// Makes an empty file, creating its parent folders first. A failing ASSERT here returns only from
// touch; the calling test goes on with the failure recorded.
void touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  // Opening for writing creates the file, which stays empty and is closed when `file` goes out of
  // scope. Only the file's existence matters to the lookups below.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Records what the launcher would open or say instead of starting a browser.
class HelpTest : public testing::Test {
 protected:
  void SetUp() override {
    // Swaps in hooks that record each URL and message instead of starting a browser or showing a
    // box. The opener's return value decides whether the launch counts as a success. The hooks in
    // force before are kept for TearDown.
    m_previous = setHelpHooks({[this](const QUrl& url) {
                                 opened.push_back(url);
                                 return browserWorks;
                               },
                               [this](QWidget*, const QString& message) { messages.push_back(message); }});
  }
  // The recording lambdas capture this, so the earlier hooks must come back before the fixture is
  // destroyed, or later code would call into a dead object.
  void TearDown() override { setHelpHooks(m_previous); }

  std::vector<QUrl> opened;
  std::vector<QString> messages;
  // Set to false to make the recorded opener report that the browser did not start.
  bool browserWorks = true;

 private:
  HelpHooks m_previous;
};

// Uses the default locations, so the build must place help/browsewindow.htm next to the test
// program. The "::/" form must lead to the same file.
TEST_F(HelpTest, MainWindowTopicOpensThePageBesideTheProgram) {
  const QString expected = QDir(QCoreApplication::applicationDirPath()).filePath("help/browsewindow.htm");
  for (const char* topic : {"browsewindow.htm", "::/browsewindow.htm"}) {
    SCOPED_TRACE(topic);
    opened.clear();
    EXPECT_TRUE(ShowHelpTopic(topic));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(expected));
    EXPECT_TRUE(QFileInfo(opened[0].toLocalFile()).isFile());
  }
  EXPECT_TRUE(messages.empty());
}

// The program folder is searched before the installed one. a.htm exists in both, so the program's
// copy wins; b.htm exists only in the installed folder.
TEST_F(HelpTest, LooksBesideTheProgramThenInTheInstalledFolder) {
  QTemporaryDir program, installed;
  touch(program.filePath("help/a.htm"));
  touch(installed.filePath("help/a.htm"));
  touch(installed.filePath("help/b.htm"));
  touch(program.filePath("c.htm"));
  const DataLocations where{program.path(), installed.path()};

  EXPECT_EQ(helpPagePath("a.htm", where), program.filePath("help/a.htm"));
  EXPECT_EQ(helpPagePath("::/b.htm#zoom", where), installed.filePath("help/b.htm"));
  EXPECT_EQ(helpPagePath("c.htm", where), QString()) << "pages live in help/";
  // "../c.htm" would reach program/c.htm, which exists. An empty result shows that a topic cannot
  // leave help/.
  EXPECT_EQ(helpPagePath("../c.htm", where), QString());
  EXPECT_EQ(helpPagePath("", where), QString());

  // Traced: "::/b.htm#zoom" loses the prefix and the fragment, giving "b.htm". That file is
  // missing beside the program and found in the installed folder. The fragment comes back on the
  // opened URL. The third argument is the language changer, null here, so messages stay in
  // English.
  EXPECT_TRUE(ShowHelpTopic("::/b.htm#zoom", nullptr, nullptr, where));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].toLocalFile(), installed.filePath("help/b.htm"));
  EXPECT_EQ(opened[0].fragment(), "zoom");
}

TEST_F(HelpTest, MissingPageIsReportedInTheUsersLanguage) {
  QTemporaryDir program, installed;
  const DataLocations where{program.path(), installed.path()};

  // Both folders are empty, so the lookup fails, no URL is opened, and the message names both
  // places searched.
  EXPECT_FALSE(ShowHelpTopic("crop.htm", nullptr, nullptr, where));
  EXPECT_TRUE(opened.empty());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].startsWith("The help page could not be found:")) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains(program.filePath("help/crop.htm")));
  EXPECT_TRUE(messages[0].contains(installed.filePath("help/crop.htm")));

  // The same report, passed through the shipped German file, must come out in German.
  TLangChanger german;
  ASSERT_EQ(german.SetLangFile(sourceFile("lang/German.lng")), TLangChanger::FileState::Loaded);
  EXPECT_FALSE(ShowHelpTopic("crop.htm", nullptr, &german, where));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_TRUE(messages[1].startsWith("Die Hilfeseite wurde nicht gefunden:")) << messages[1].toStdString();
}

TEST_F(HelpTest, BrowserThatCannotStartIsReported) {
  browserWorks = false;
  // The page is found and its URL handed to the opener once. The opener's false result turns into
  // an "opened" error and a false return.
  EXPECT_FALSE(ShowHelpTopic("browsewindow.htm"));
  EXPECT_EQ(opened.size(), 1u);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].startsWith("The help page could not be opened:")) << messages[0].toStdString();
}

// The pages open from disk in any browser: no outside resources, and every link lands.
TEST(HelpPages, LinksResolveAndNothingIsFetched) {
  const QDir help(sourceFile("help"));
  const QStringList pages = help.entryList({"*.htm"}, QDir::Files);
  ASSERT_TRUE(pages.contains("index.htm"));
  ASSERT_TRUE(pages.contains("browsewindow.htm"));
  auto read = [&](const QString& page) {
    QFile file(help.filePath(page));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  };
  // Only double-quoted href values are captured.
  const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
  for (const QString& page : pages) {
    SCOPED_TRACE(page.toStdString());
    const QString html = read(page);
    // Any whitespace-preceded src attribute, any CSS url( and any http: or https: text anywhere in
    // a page fails it.
    EXPECT_FALSE(html.contains(QRegularExpression(R"(\ssrc=|url\(|https?:)"))) << "outside resource";
    // The one stylesheet lies beside the pages.
    const QRegularExpression sheet(R"re(<link rel="stylesheet" href="([^"/]+\.css)">)re");
    // The counts match only if every <link> tag is a stylesheet link in exactly this form, naming
    // a file with no slash in it.
    EXPECT_EQ(html.count(QStringLiteral("<link")), html.count(sheet));
    for (auto it = sheet.globalMatch(html); it.hasNext();) EXPECT_TRUE(help.exists(it.next().captured(1)));
    for (auto it = href.globalMatch(html); it.hasNext();) {
      const QString link = it.next().captured(1);
      if (link.endsWith(QStringLiteral(".css"))) continue;
      // For "#top" the part before '#' is empty, so the target is the page itself. For
      // "crop.htm#size" the target is "crop.htm" and the anchor is "size".
      const QString target = link.section('#', 0, 0).isEmpty() ? page : link.section('#', 0, 0);
      const QString anchor = link.section('#', 1);
      SCOPED_TRACE(link.toStdString());
      ASSERT_TRUE(pages.contains(target));
      if (!anchor.isEmpty()) {
        // The anchor must appear as a double-quoted id attribute in the target page.
        EXPECT_TRUE(read(target).contains(QStringLiteral("id=\"%1\"").arg(anchor)));
      }
    }
  }
}

TEST(Version, IsTheProjectVersion) {
  QFile cmake(sourceFile("CMakeLists.txt"));
  ASSERT_TRUE(cmake.open(QIODevice::ReadOnly));
  // For a line such as "project(App VERSION 1.2.3)" the capture is "1.2.3", which the program's
  // version text must equal.
  const auto match =
      QRegularExpression(R"(project\s*\(\s*\w+\s+VERSION\s+([0-9.]+))").match(QString::fromUtf8(cmake.readAll()));
  ASSERT_TRUE(match.hasMatch());
  EXPECT_EQ(GetFileVersionInfoMy(), match.captured(1));
  EXPECT_FALSE(GetFileVersionInfoMy().isEmpty());
}

}  // namespace
}  // namespace pictaro
