// Move and Copy through their command object over a window-less grid: every answer of the
// replace question with the bytes of each file checked afterwards, the folder re-read after a
// move only, a bad destination touching nothing, failures reported per file, the history, the
// destination dialog driven through its controls, and the progress shown for long work.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <filesystem>

#include "app/ModalTesting.h"
#include "app/TestFiles.h"
#include "app/files/WindowlessFilesHost.h"
#include "files/FormMoveCopy.h"
#include "files/FormTransferProgress.h"
#include "files/MoveCopyCommands.h"
#include "files/MoveCopyHistory.h"
#include "shell/HelpLauncher.h"
#include "shell/LangChanger.h"
#include "shell/Messages.h"
#include "widgets/DirectoryTreeView.h"
#include "widgets/DriveCombo.h"

namespace fs = std::filesystem;

namespace pictaro {
namespace {

// The grid's host that also notes whether a progress dialog was on screen at each question.
class Host : public WindowlessFilesHost {
 public:
  // Holds one entry for each replace question: whether a progress dialog was visible when it was
  // asked.
  std::vector<bool> progressShown;
  TReplaceAnswer askReplace(const TReplaceQuestion& question) override {
    bool shown = false;
    // Any top-level widget that is a visible progress dialog counts as shown.
    for (QWidget* w : QApplication::topLevelWidgets())
      shown |= qobject_cast<TFormTransferProgress*>(w) && w->isVisible();
    progressShown.push_back(shown);
    return WindowlessFilesHost::askReplace(question);
  }
};

// Builds an answer; renameTo is used only with RenameTo.
TReplaceAnswer answer(TReplaceChoice choice, std::string renameTo = {}) { return {choice, std::move(renameTo)}; }

class MoveCopy : public testing::Test {
 protected:
  void SetUp() override {
    setMessages(&messages);
    QDir(dir.path()).mkpath(QStringLiteral("src"));
    QDir(dir.path()).mkpath(QStringLiteral("dst"));
    // History is read and written in the temporary folder for the whole test.
    commands.setHistoryFile(path("history.txt"));
  }
  void TearDown() override { setMessages(nullptr); }

  std::string path(const std::string& rel) const { return dir.path().toStdString() + "/" + rel; }
  std::string read(const std::string& rel) const {
    // "(none)" marks a missing file, so a missing file and an empty one read differently.
    return fs::exists(path(rel)) ? test::readFile(path(rel)) : std::string("(none)");
  }
  // Puts `names` into src/ ("new <name>") and selects them in the grid in that order.
  std::vector<std::string> select(const std::vector<std::string>& names) {
    std::vector<std::string> files;
    for (const std::string& n : names) {
      test::writeFile(path("src/" + n), "new " + n);
      host.grid.push_back(path("src/" + n));
      // The new file's grid index, which is always the last, is added to the selection.
      host.selection.push_back(static_cast<int>(host.grid.size()) - 1);
      files.push_back(path("src/" + n));
    }
    return files;
  }
  void transfer(TTransferKind kind, const std::vector<std::string>& files, const std::string& folder) {
    // The history is loaded from the file on each call, so edits made to the file between calls
    // are used.
    TMoveCopyHistory history(path("history.txt"));
    commands.transfer(kind, files, folder, history);
  }

  QTemporaryDir dir;
  test::ScriptedMessages messages;
  Host host;
  TMoveCopyCommands commands{host};
};

TEST_F(MoveCopy, EveryAnswerOfTheReplaceQuestion) {
  for (const TTransferKind kind : {TTransferKind::Copy, TTransferKind::Move}) {
    const bool move = kind == TTransferKind::Move;
    SCOPED_TRACE(move ? "move" : "copy");
    fs::remove_all(path("src"));
    fs::remove_all(path("dst"));
    fs::create_directories(path("dst"));
    // A fresh Host clears the answers, questions, rereads and progress notes of the pass before.
    host = Host();
    messages.errors.clear();
    const std::vector<std::string> names{"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"};
    const auto files = select(names);
    for (const char* n : {"b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"})
      test::writeFile(path(std::string("dst/") + n), std::string("old ") + n);
    // Traced: b Overwrite (question 0), c Skip (1), d "x/d.jpg" is refused (2), d "e.jpg" is taken
    // (3), e.jpg is asked about (4) and answered "d2.jpg", then e All (5), which also covers f.
    // That makes six questions.
    host.answers = {answer(TReplaceChoice::Overwrite),           answer(TReplaceChoice::Skip),
                    answer(TReplaceChoice::RenameTo, "x/d.jpg"), answer(TReplaceChoice::RenameTo, "e.jpg"),
                    answer(TReplaceChoice::RenameTo, "d2.jpg"),  answer(TReplaceChoice::All)};

    transfer(kind, files, path("dst"));

    // b replaced; c skipped; d: a bad name refused, then a taken name asked about again, then
    // a free one; e: All, which also answers f.
    EXPECT_EQ(read("dst/a.jpg"), "new a.jpg");
    EXPECT_EQ(read("dst/b.jpg"), "new b.jpg");
    EXPECT_EQ(read("dst/c.jpg"), "old c.jpg");
    EXPECT_EQ(read("dst/d.jpg"), "old d.jpg");
    EXPECT_EQ(read("dst/d2.jpg"), "new d.jpg");
    EXPECT_EQ(read("dst/e.jpg"), "new e.jpg");
    EXPECT_EQ(read("dst/f.jpg"), "new f.jpg");
    EXPECT_FALSE(fs::exists(path("dst/x")));
    ASSERT_EQ(host.questions.size(), 6u);
    // The question carries the destination path, both folders with a trailing "/", and the bare
    // file name.
    EXPECT_EQ(host.questions[0].destinationPath, path("dst/b.jpg"));
    EXPECT_EQ(host.questions[0].sourceFolder, path("src/"));
    EXPECT_EQ(host.questions[0].destinationFolder, path("dst/"));
    EXPECT_EQ(host.questions[0].fileName, "b.jpg");
    EXPECT_EQ(host.questions[4].destinationPath, path("dst/e.jpg")) << "the renamed name that is taken";
    ASSERT_EQ(messages.errors.size(), 1u) << "the bad name, and no failure report";
    EXPECT_TRUE(messages.errors[0].contains(QStringLiteral("/")));
    // A copy always keeps its sources; a move keeps only c, which was skipped.
    for (const std::string& n : names)
      EXPECT_EQ(fs::exists(path("src/" + n)), !move || n == "c.jpg") << n << ": only a move takes the source";
    // The shown folder is read again only after a move, because a copy leaves it unchanged.
    EXPECT_EQ(host.rereads, move ? 1 : 0);
    EXPECT_EQ(host.progressShown, std::vector<bool>(6, true)) << "six files are long work";
  }
}

// a moves without a question, b is overwritten, and Cancel at c leaves c and d where they were.
TEST_F(MoveCopy, CancelLeavesTheFilesBeforeItHandledAndTheRestAlone) {
  const auto files = select({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
  test::writeFile(path("dst/b.jpg"), "old b.jpg");
  test::writeFile(path("dst/c.jpg"), "old c.jpg");
  host.answers = {answer(TReplaceChoice::Overwrite), answer(TReplaceChoice::Cancel)};
  transfer(TTransferKind::Move, files, path("dst/"));
  EXPECT_EQ(read("dst/a.jpg"), "new a.jpg");
  EXPECT_EQ(read("dst/b.jpg"), "new b.jpg");
  EXPECT_EQ(read("dst/c.jpg"), "old c.jpg");
  EXPECT_EQ(read("dst/d.jpg"), "(none)");
  EXPECT_EQ(read("src/c.jpg"), "new c.jpg");
  EXPECT_EQ(read("src/d.jpg"), "new d.jpg");
  // A move happened before the Cancel, so the folder is still read again once.
  EXPECT_EQ(host.rereads, 1);
  EXPECT_TRUE(messages.errors.empty());
  EXPECT_EQ(host.progressShown, (std::vector<bool>{false, false})) << "four small files are quick";
}

TEST_F(MoveCopy, ABadDestinationTouchesNothing) {
  const auto files = select({"a.jpg"});
  test::writeFile(path("history.txt"), "/earlier/\n");
  // Each destination is refused: empty, missing, relative, and a file instead of a folder. Each
  // gives one message, leaves the source, and leaves the history alone.
  for (const std::string& folder : {std::string(), path("no such folder"), std::string("dst"), path("src/a.jpg")}) {
    SCOPED_TRACE(folder);
    messages.errors.clear();
    transfer(TTransferKind::Move, files, folder);
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_EQ(read("src/a.jpg"), "new a.jpg");
    EXPECT_EQ(read("history.txt"), "/earlier/\n");
  }
  EXPECT_EQ(host.rereads, 0);
  EXPECT_TRUE(host.questions.empty());
}

TEST_F(MoveCopy, FailuresAreReportedFileByFileAndNothingIsLost) {
  const auto files = select({"a.jpg", "gone.jpg", "c.jpg"});
  fs::remove(path("src/gone.jpg"));  // deleted after it was selected
  // c is already in the destination (the grid showed the destination folder), and the user
  // says "replace all": it must stay as it is.
  fs::rename(path("src/c.jpg"), path("dst/c.jpg"));
  host.answers = {answer(TReplaceChoice::All)};
  transfer(TTransferKind::Move, {files[0], files[1], path("dst/c.jpg")}, path("dst"));
  EXPECT_EQ(read("dst/a.jpg"), "new a.jpg");
  EXPECT_EQ(read("dst/c.jpg"), "new c.jpg");
  EXPECT_EQ(host.rereads, 1);
  ASSERT_EQ(messages.errors.size(), 1u);
  const std::string report = messages.errors[0].toStdString();
  // The report lists what was moved, then each file that was not moved with its reason, in the
  // order of the selection.
  EXPECT_EQ(report,
            "Some files could not be moved.\n\nMoved: a.jpg\nNot moved:\ngone.jpg: No such file or directory\n"
            "c.jpg: it is already in that folder");
}

TEST_F(MoveCopy, TheHistoryGainsTheTextAsTypedBeforeAnyFileGoes) {
  const auto files = select({"a.jpg"});
  test::writeFile(path("dst/a.jpg"), "old");
  test::writeFile(path("history.txt"), path("dst") + "\n/older/\n");
  host.answers = {answer(TReplaceChoice::Skip)};
  // "dst/" differs from the entry "dst" only by its slash, so it counts as new and goes to the
  // top, even though the only file is skipped.
  transfer(TTransferKind::Copy, files, path("dst/"));  // differs from the entry by its "/"
  EXPECT_EQ(read("history.txt"), path("dst/") + "\n" + path("dst") + "\n/older/\n")
      << "even when every file is skipped";
  // "dst" equals an entry already there, so the order stays the same. The file is written back
  // with LF line ends.
  transfer(TTransferKind::Copy, files, path("dst"));  // equal to an entry: it keeps its place
  EXPECT_EQ(read("history.txt"), path("dst/") + "\n" + path("dst") + "\n/older/\n");
}

TEST_F(MoveCopy, TheDestinationDialogAsAPersonUsesIt) {
  select({"a.jpg", "b.jpg"});
  QDir(dir.path()).mkpath(QStringLiteral("dst/sub"));
  // The file uses CRLF line ends, and the newest entry comes first.
  test::writeFile(path("history.txt"), path("dst/sub") + "\r\n" + path("dst/") + "\r\n");

  test::whileOpen<TFormMoveCopy>([&] { commands.copy(); },
                                 [&](TFormMoveCopy& d) {
                                   EXPECT_EQ(d.windowTitle(), QStringLiteral("Copy files"));
                                   EXPECT_EQ(d.Label1->text(),
                                             QStringLiteral("Where would you like to copy these 2 files ?"));
                                   EXPECT_EQ(d.PageControl1->currentWidget(), d.TabSheet1);
                                   // Opens on the newest destination.
                                   EXPECT_EQ(d.DirectoryTreeView1->Directory().toStdString(), path("dst/sub"));
                                   // The field shows the folder with a trailing "/".
                                   EXPECT_EQ(d.LabeledEdit1->text().toStdString(), path("dst/sub/"));
                                   ASSERT_EQ(d.ListBoxHistory->count(), 2);
                                   // A history entry fills the field and leaves the folder list where it is.
                                   d.PageControl1->setCurrentWidget(d.TabSheet2);
                                   d.ListBoxHistory->setCurrentRow(1);
                                   // setCurrentRow does not send itemClicked, so the click is
                                   // emitted here as a mouse click would.
                                   emit d.ListBoxHistory->itemClicked(d.ListBoxHistory->item(1));
                                   EXPECT_EQ(d.LabeledEdit1->text().toStdString(), path("dst/"));
                                   EXPECT_EQ(d.DirectoryTreeView1->Directory().toStdString(), path("dst/sub"));
                                   // A folder chosen in the list fills the field.
                                   d.DirectoryTreeView1->SetDirectory(QString::fromStdString(path("src")));
                                   EXPECT_EQ(d.LabeledEdit1->text().toStdString(), path("src/"));
                                   d.LabeledEdit1->setText(QString::fromStdString(path("dst/")));
                                   d.BtnOk->click();
                                 });
  EXPECT_EQ(read("dst/a.jpg"), "new a.jpg");
  EXPECT_EQ(read("dst/b.jpg"), "new b.jpg");
  EXPECT_EQ(host.rereads, 0);
  // "dst/" was already an entry and keeps its place; the file is written back with LF line ends.
  EXPECT_EQ(read("history.txt"), path("dst/sub") + "\n" + path("dst/") + "\n");

  // One file: its name in the question. Cancel touches nothing but still writes the history.
  host.selection = {0};
  // The file is removed first so that only "/gone/" is in it.
  fs::remove(path("history.txt"));
  test::writeFile(path("history.txt"), "/gone/\r\n");
  test::whileOpen<TFormMoveCopy>(
      [&] { commands.move(); },
      [&](TFormMoveCopy& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Move files"));
        EXPECT_EQ(d.Label1->text(), QStringLiteral("Where would you like to move the file, a.jpg ?"));
        // The newest entry does not exist, so the tree opens on the home folder.
        EXPECT_EQ(d.DirectoryTreeView1->Directory(), QDir::homePath()) << "the newest entry is gone";
        // BitBtn2 cancels: no file moves, yet the history is still written, with LF.
        d.BitBtn2->click();
      });
  EXPECT_EQ(read("src/a.jpg"), "new a.jpg");
  EXPECT_EQ(host.rereads, 0);
  EXPECT_EQ(read("history.txt"), "/gone/\n");
}

TEST_F(MoveCopy, HelpOpensItsPage) {
  std::vector<QString> asked;
  const HelpHooks previous = setHelpHooks({[&](const QUrl& url) {
                                             asked.push_back(url.fileName());
                                             return true;
                                           },
                                           [&](QWidget*, const QString& message) { asked.push_back(message); }});
  TMoveCopyHistory history(path("history.txt"));
  TFormMoveCopy dialog(history);
  dialog.BitBtn1->click();
  setHelpHooks(previous);
  ASSERT_EQ(asked.size(), 1u);
  // The help button asks for exactly this page file.
  EXPECT_EQ(asked[0], QStringLiteral("moveandcopy.htm"));
}

// Every text a dialog shows, its hints included.
QStringList textsOf(QWidget& dialog) {
  // Gathers the title, labels, buttons, tab titles and tooltips, then drops the empty ones, so
  // each translated text lines up by index.
  QStringList texts{dialog.windowTitle()};
  for (const QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
  for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) texts << button->text();
  for (const QTabWidget* tabs : dialog.findChildren<QTabWidget*>())
    for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
  for (const QWidget* widget : dialog.findChildren<QWidget*>()) texts << widget->toolTip();
  texts.removeAll(QString());
  return texts;
}

// The window's side with the shipped German file selected.
class GermanHost : public Host {
 public:
  // With this host, messages and dialogs go through the loaded German file.
  TLangChanger lang;
  QString translate(const QString& english) const override { return lang.TranslateMessage(english); }
  const TLangChanger* dialogLanguage() override { return &lang; }
};

TEST_F(MoveCopy, TheShippedGermanFileTranslatesEveryText) {
  GermanHost german;
  ASSERT_EQ(german.lang.SetLangFile(QStringLiteral(PICTARO_SOURCE_DIR "/lang/German.lng")),
            TLangChanger::FileState::Loaded);
  TMoveCopyHistory history(path("history.txt"));
  TFormMoveCopy destination(history);
  std::atomic<bool> cancel{false};
  // A move of 10 files and 1000 bytes: showProgress("a.jpg", 2, 500) gives "Verschiebe a.jpg" and
  // "2 von 10 Dateien, 500 bytes von 1000 bytes".
  TFormTransferProgress progress(true, 10, 1000, cancel, nullptr, &german.lang);
  for (QWidget* dialog : std::initializer_list<QWidget*>{&destination, &progress}) {
    const QStringList english = textsOf(*dialog);
    german.lang.TranslateForm(dialog);
    const QStringList translated = textsOf(*dialog);
    ASSERT_EQ(english.size(), translated.size());
    for (qsizetype i = 0; i < english.size(); ++i) {
      // OK reads the same; folders and figures are no texts.
      if (english[i] == QStringLiteral("OK") || english[i].startsWith(QLatin1Char('/')) || english[i].front().isDigit())
        continue;
      EXPECT_NE(english[i], translated[i]) << "no German for " << english[i].toStdString();
    }
  }
  progress.showProgress(QStringLiteral("a.jpg"), 2, 500);
  EXPECT_EQ(progress.Label1->text(), QStringLiteral("Verschiebe a.jpg"));
  EXPECT_EQ(progress.Label2->text(), QStringLiteral("2 von 10 Dateien, 500 bytes von 1000 bytes"));

  // A report in pieces: the words German, the file names as they are.
  const auto files = select({"a.jpg", "gone.jpg"});
  fs::remove(path("src/gone.jpg"));
  // A separate command object over the German host, so its failure report is translated.
  TMoveCopyCommands commands(german);
  TMoveCopyHistory h(path("history.txt"));
  commands.transfer(TTransferKind::Move, files, path("dst/"), h);
  ASSERT_EQ(messages.errors.size(), 1u);
  // The report's words come back in German, while the file names stay as they are.
  EXPECT_EQ(messages.errors[0], QString::fromUtf8("Einige Dateien konnten nicht verschoben werden.\n\nVerschoben: "
                                                  "a.jpg\nNicht verschoben:\ngone.jpg: Datei oder Verzeichnis nicht "
                                                  "gefunden"));
}

}  // namespace
}  // namespace pictaro
