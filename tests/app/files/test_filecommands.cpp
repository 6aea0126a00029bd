// Rename, Delete, E-mail and Information over a window-less grid: real files in a temporary
// folder, a real trash folder, a stand-in mail program that records how it was called, and each
// dialog driven through its controls.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/ModalTesting.h"
#include "app/TestFiles.h"
#include "app/files/WindowlessFilesHost.h"
#include "files/DeleteFiles.h"
#include "files/EmailSender.h"
#include "files/FileCommands.h"
#include "files/FormInfo.h"
#include "files/FormRename.h"
#include "imaging/io/ProgramFormats.h"
#include "shell/HelpLauncher.h"
#include "shell/LangChanger.h"
#include "shell/Messages.h"

namespace pictaro {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::whileOpen;
using test::writeFile;

// A folder of files shown in the grid, and the commands over it.
class FileCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    setMessages(&boxes);
    // The trailing "/" lets file names be appended straight to folder.
    folder = dir.path().toStdString() + "/";
  }
  void TearDown() override { setMessages(nullptr); }

  // Puts files with these names (content: the name) into the folder and the grid.
  void show(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      // Each file holds its own name, so a later readFile shows which file ended up under which
      // name.
      writeFile(folder + name, name);
      host.grid.push_back(folder + name);
    }
  }

  QTemporaryDir dir;
  std::string folder;
  test::ScriptedMessages boxes;
  WindowlessFilesHost host;
  // The commands hold the host, so host must be declared before them.
  TFileCommands commands{host};
};

// ---- Rename -----------------------------------------------------------------------------------

TEST_F(FileCommandsTest, RenameGivesOnlyTheCurrentFileTheTypedName) {
  show({"a.jpg", "IMG_0412.jpg", "c.jpg"});
  host.selection = {0, 1, 2};
  // All three files are selected, but only the current one, index 1, is offered for renaming.
  host.current = 1;
  // The first callable opens the modal dialog and the second drives it while it is open.
  whileOpen<TFormRename>([&] { commands.rename(); },
                         [](TFormRename& d) {
                           EXPECT_EQ(d.EditOldName->text(), "IMG_0412.jpg");
                           EXPECT_EQ(d.EditNewName->text(), "IMG_0412.jpg");
                           EXPECT_TRUE(d.EditOldName->isReadOnly());
                           // The old name can be read but is never reached with Tab, so Tab moves
                           // between the fields that can be edited.
                           EXPECT_EQ(d.EditOldName->focusPolicy() & Qt::TabFocus, 0);
                           d.EditNewName->setText(QStringLiteral("IMG_0412.png"));
                           // BitBtn3 confirms the typed name. Compare the Cancel button, BitBtn2,
                           // in the test further down.
                           d.BitBtn3->click();
                         });
  EXPECT_FALSE(fs::exists(folder + "IMG_0412.jpg"));
  // The new name still holds "IMG_0412.jpg", so the file was renamed and not written again.
  EXPECT_EQ(readFile(folder + "IMG_0412.png"), "IMG_0412.jpg");  // only the name changed
  EXPECT_TRUE(fs::exists(folder + "a.jpg"));
  EXPECT_TRUE(fs::exists(folder + "c.jpg"));
  // After a rename that succeeded, the folder is read again exactly once.
  EXPECT_EQ(host.rereads, 1);
  EXPECT_TRUE(boxes.errors.empty());
}

TEST_F(FileCommandsTest, RenameRefusesNamesThatWouldLoseOrMisplaceAFile) {
  struct Case {
    const char* typed;
    const char* message;  // what the message must say
  };
  // "sub/a.jpg" would move the file into a subfolder and "../a.jpg" would move it out of the
  // folder, so both are refused because of the slash, just like a name that is taken, empty, "."
  // or "..".
  const Case cases[] = {
      {"b.jpg", "A file with this name already exists; nothing was renamed."},
      {"", "The name is empty."},
      {".", "The name cannot be \".\" or \"..\"."},
      {"..", "The name cannot be \".\" or \"..\"."},
      {"sub/a.jpg", "A file name cannot contain \"/\"."},
      {"../a.jpg", "A file name cannot contain \"/\"."},
  };
  show({"a.jpg", "b.jpg"});
  // sub really exists, so a rename into it could succeed if it were let through; the is_empty
  // check below proves it was not.
  fs::create_directory(folder + "sub");
  host.current = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The errors are cleared for each case, so each typed name has to cause exactly one message on
    // its own.
    boxes.errors.clear();
    whileOpen<TFormRename>([&] { commands.rename(); },
                           [&](TFormRename& d) {
                             d.EditNewName->setText(QString::fromUtf8(c.typed));
                             d.BitBtn3->click();
                           });
    ASSERT_EQ(boxes.errors.size(), 1u);
    EXPECT_TRUE(boxes.errors[0].contains(QString::fromUtf8(c.message))) << boxes.errors[0].toStdString();
    // Both files keep their content for every refused name, so nothing was overwritten or moved.
    EXPECT_EQ(readFile(folder + "a.jpg"), "a.jpg");
    EXPECT_EQ(readFile(folder + "b.jpg"), "b.jpg");
    EXPECT_TRUE(fs::is_empty(folder + "sub"));
  }
}

TEST_F(FileCommandsTest, RenameToTheSameNameOrCancelChangesNothing) {
  show({"a.jpg"});
  host.current = 0;
  // Confirming with the name left as it is counts as no change, so there is no message and no
  // re-read.
  whileOpen<TFormRename>([&] { commands.rename(); }, [](TFormRename& d) { d.BitBtn3->click(); });
  whileOpen<TFormRename>([&] { commands.rename(); },
                         [](TFormRename& d) {
                           d.EditNewName->setText(QStringLiteral("z.jpg"));
                           // The name is changed and then BitBtn2, Cancel, is clicked, so z.jpg
                           // must never appear.
                           d.BitBtn2->click();
                         });
  EXPECT_TRUE(fs::exists(folder + "a.jpg"));
  EXPECT_FALSE(fs::exists(folder + "z.jpg"));
  EXPECT_EQ(host.rereads, 0);
  EXPECT_TRUE(boxes.errors.empty());
}

// ---- Delete -----------------------------------------------------------------------------------

TEST(DeleteQuestion, NamesOneFileAndCountsMore) {
  const auto english = [](const QString& text) { return text; };
  // The "german" translator wraps every piece it is given in angle brackets, which shows exactly
  // which parts of the question go through translation.
  const auto german = [](const QString& text) { return QStringLiteral("<") + text + QStringLiteral(">"); };
  EXPECT_EQ(deleteQuestion(english, 1, "/p/IMG_0412.jpg", false),
            "Are you sure you want to delete the file, /p/IMG_0412.jpg ?");
  // With one file the question names its path; with more files it gives only the count.
  EXPECT_EQ(deleteQuestion(english, 3, "/p/a.jpg", false), "Are you sure you want to delete these 3 files ?");
  EXPECT_EQ(deleteQuestion(english, 1, "/p/IMG_0412.jpg", true),
            "Are you sure you want to move to the trash the file, /p/IMG_0412.jpg ?");
  EXPECT_EQ(deleteQuestion(english, 2, "/p/a.jpg", true), "Are you sure you want to move to the trash these 2 files ?");
  // Translated piece by piece; the path and the number never are.
  EXPECT_EQ(deleteQuestion(german, 12, "/p/a.jpg", false), "<Are you sure you want to delete> <these> 12 <files> ?");
  // The path holds the word "these" but comes back without brackets: the path is never passed to
  // the translator.
  EXPECT_EQ(deleteQuestion(german, 1, "/p/these.jpg", true),
            "<Are you sure you want to move to the trash> <the file>, /p/these.jpg ?");
}

// The desktop's trash reads HOME and XDG_DATA_HOME once per process, so this program gets one
// temporary home, with its data folder in it, before any test runs; the pictures' folders are
// on its volume and go to $XDG_DATA_HOME/Trash.
class TrashHome : public testing::Environment {
 public:
  // It is static so that TrashTest can reach the one home that the environment makes for the whole
  // program.
  static inline QTemporaryDir* home = nullptr;
  // The trash lies under "data" because XDG_DATA_HOME is pointed at home/data below.
  static std::string trash() { return home->path().toStdString() + "/data/Trash/"; }
  void SetUp() override {
    home = new QTemporaryDir;
    // Both variables are saved so that TearDown can put the process environment back as it was.
    savedHome = qgetenv("HOME"), savedData = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", QFile::encodeName(home->path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home->path() + "/data"));
  }
  void TearDown() override {
    qputenv("HOME", savedHome);
    // An empty saved value is treated as unset, so XDG_DATA_HOME is removed rather than left
    // defined as empty.
    if (savedData.isEmpty())
      qunsetenv("XDG_DATA_HOME");
    else
      qputenv("XDG_DATA_HOME", savedData);
    delete home;
  }
  QByteArray savedHome, savedData;
};
// Registering at namespace scope makes gtest run this environment's SetUp before any test, which
// is before the trash first reads HOME and XDG_DATA_HOME.
const testing::Environment* const trashHome = testing::AddGlobalTestEnvironment(new TrashHome);

// Each test starts with an empty trash in that home.
class TrashTest : public FileCommandsTest {
 protected:
  void SetUp() override {
    FileCommandsTest::SetUp();
    // The trash is emptied for each test, so the checks below see only this test's files.
    fs::remove_all(trash);
    // The pictures go into a "photos" subfolder of the temporary folder, which is a different
    // folder from the trash home.
    folder = dir.path().toStdString() + "/photos/";
  }
  const std::string trash = TrashHome::trash();
};

TEST_F(TrashTest, DeleteMovesTheSelectedFilesToTheTrashWithWhereTheyCameFrom) {
  show({"a b%.jpg", "keep.jpg", "c.jpg"});
  // Only indices 2 and 0 are selected; keep.jpg, the current file, must survive.
  host.selection = {2, 0};
  host.current = 1;
  boxes.answers = {true};
  // The trash is on by default, so the question speaks of moving to the trash.
  ASSERT_TRUE(host.prefs.MoveToTrash);  // the default
  commands.deleteSelected();

  ASSERT_EQ(boxes.confirms.size(), 1u);
  EXPECT_EQ(boxes.confirms[0], "Are you sure you want to move to the trash these 2 files ?");
  EXPECT_TRUE(boxes.errors.empty());
  EXPECT_EQ(host.rereads, 1);
  EXPECT_TRUE(fs::exists(folder + "keep.jpg"));
  // The temporary folder's name needs no escapes; the file names do.
  const std::pair<std::string, std::string> trashed[] = {{"a b%.jpg", "a%20b%25.jpg"}, {"c.jpg", "c.jpg"}};
  for (const auto& [name, encoded] : trashed) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(fs::exists(folder + name));
    EXPECT_EQ(readFile(trash + "files/" + name), name);
    const std::string info = readFile(trash + "info/" + name + ".trashinfo");
    // rfind at position 0 only tests whether info starts with the given text; the deletion date
    // changes on each run, so only its first characters are fixed.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + folder + encoded + "\nDeletionDate=20", 0), 0u) << info;
  }
  // "files" is a relative path, so this looks in the process's current folder for a trash laid out
  // in the wrong place.
  EXPECT_FALSE(fs::exists("files"));  // nothing lands in the current folder
}

TEST_F(TrashTest, WithTheTrashOffOneFileIsNamedAndDeletedForGood) {
  show({"IMG_0412.jpg", "b.jpg"});
  host.prefs.MoveToTrash = false;
  host.selection = {0};
  host.current = 0;
  // The first question is answered No, and the file has to stay.
  boxes.answers = {false};
  commands.deleteSelected();
  EXPECT_EQ(boxes.confirms.back(),
            QString::fromStdString("Are you sure you want to delete the file, " + folder + "IMG_0412.jpg ?"));
  EXPECT_TRUE(fs::exists(folder + "IMG_0412.jpg"));  // No: nothing happens
  EXPECT_EQ(host.rereads, 0);

  boxes.answers = {true};
  commands.deleteSelected();
  EXPECT_FALSE(fs::exists(folder + "IMG_0412.jpg"));
  EXPECT_TRUE(fs::exists(folder + "b.jpg"));
  // Deleting for good must not even create the trash folder.
  EXPECT_FALSE(fs::exists(trash));
  EXPECT_EQ(host.rereads, 1);
}

TEST_F(TrashTest, FilesThatCannotBeDeletedAreNamedInOneMessage) {
  show({"a.jpg", "b.jpg"});
  // A folder named like a picture cannot be unlinked, so it fails while the files around it are
  // deleted.
  fs::create_directory(folder + "folder.jpg");  // unlink refuses a folder
  host.grid.push_back(folder + "folder.jpg");
  host.prefs.MoveToTrash = false;
  // The failing entry sits between two files in the selection, and b, which comes after it, is
  // still deleted.
  host.selection = {0, 2, 1};
  boxes.answers = {true};
  commands.deleteSelected();
  ASSERT_EQ(boxes.errors.size(), 1u);
  // All failures go into one message: a heading, then the path and ": " and a reason.
  EXPECT_TRUE(boxes.errors[0].startsWith("These files could not be deleted:\n" + QString::fromStdString(folder) +
                                         "folder.jpg: "))
      << boxes.errors[0].toStdString();
  EXPECT_FALSE(fs::exists(folder + "a.jpg"));
  EXPECT_FALSE(fs::exists(folder + "b.jpg"));
  // The folder is read again once, even though one file failed.
  EXPECT_EQ(host.rereads, 1);
}

TEST(DeleteFiles, FilesTheTrashRefusesAreDeletedForGoodOnlyWhenTheUserSaysSo) {
  QTemporaryDir dir;
  const std::string a = dir.filePath("a.jpg").toStdString(), b = dir.filePath("b.jpg").toStdString(),
                    gone = dir.filePath("gone.jpg").toStdString();
  for (bool answer : {false, true}) {
    SCOPED_TRACE(answer);
    // Both files are written again on each pass, because the pass before moved a away and may have
    // deleted b.
    writeFile(a, "a"), writeFile(b, "b");
    std::vector<std::vector<std::string>> asked;
    TDeleteSteps steps;
    steps.trash = [&](const std::string& file) { return file == a && fs::remove(file); };
    // The permanent-delete step records which files it was asked about and answers with this
    // pass's value.
    steps.deletePermanently = [&](const std::vector<std::string>& files) {
      asked.push_back(files);
      return answer;
    };
    const TDeleteOutcome outcome = deleteFiles({a, gone, b}, true, steps);
    EXPECT_EQ(outcome.trashed, std::vector<std::string>{a});
    // Asked once, about the file still there; one already gone is not asked about.
    EXPECT_EQ(asked, std::vector<std::vector<std::string>>{{b}});
    // b is gone only when the answer was yes.
    EXPECT_EQ(fs::exists(b), !answer);
    EXPECT_EQ(outcome.kept, answer ? std::vector<std::string>{} : std::vector<std::string>{b});
    // gone.jpg is counted neither as kept nor as failed.
    EXPECT_TRUE(outcome.failed.empty());
  }
}

// ---- E-mail -----------------------------------------------------------------------------------

// A stand-in xdg-email on PATH that writes its arguments, one per line, and exits with `code`.
class EmailTest : public FileCommandsTest {
 protected:
  void SetUp() override {
    FileCommandsTest::SetUp();
    // PATH is saved here and put back in TearDown, because standIn and the tests change it.
    savedPath = qgetenv("PATH");
    bin = dir.path() + "/bin";
    QDir().mkpath(bin);
    record = dir.path().toStdString() + "/args.txt";
  }
  void TearDown() override {
    qputenv("PATH", savedPath);
    FileCommandsTest::TearDown();
  }
  void standIn(int code) {
    const std::string script = bin.toStdString() + "/xdg-email";
    // The script writes each argument on its own line to the record file, inside single quotes,
    // and then exits with the given code.
    writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + "'\nexit " + std::to_string(code) + "\n");
    // owner_all makes the script executable.
    fs::permissions(script, fs::perms::owner_all);
    qputenv("PATH", QFile::encodeName(bin) + ":/usr/bin:/bin");
  }
  // Sends the selection and waits for the hand-over to end.
  void send() {
    // The spy is made before email() is called, so a finished signal cannot be missed.
    QSignalSpy ended(&commands.emailSender(), &TEmailSender::finished);
    commands.email();
    // running() is still 1 right after email() returns, which shows the hand-over does not block;
    // the wait below lets it finish, for up to 10 seconds.
    EXPECT_EQ(commands.emailSender().running(), 1);  // returned before the mail program ended
    ASSERT_TRUE(ended.wait(10000));
  }
  QByteArray savedPath;
  QString bin;
  std::string record;
};

TEST_F(EmailTest, TheSelectedFilesAreAttachedInSelectionOrder) {
  show({"IMG_0412.jpg", "b c.jpg", "d.jpg"});
  standIn(0);
  host.selection = {1};
  send();
  // With one file, the subject is its name and the file is attached with its full path, space
  // included.
  EXPECT_EQ(readFile(record), "--subject\nb c.jpg\n--attach\n" + folder + "b c.jpg\n");

  host.selection = {2, 0, 1};
  send();
  // With three files, the subject is "3 Files" and the attachments follow the selection order 2,
  // 0, 1.
  EXPECT_EQ(readFile(record), "--subject\n3 Files\n--attach\n" + folder + "d.jpg\n--attach\n" + folder +
                                  "IMG_0412.jpg\n--attach\n" + folder + "b c.jpg\n");
  EXPECT_TRUE(boxes.errors.empty());
}

TEST_F(EmailTest, AMissingOrFailingMailProgramIsReported) {
  show({"a.jpg"});
  host.selection = {0};
  standIn(3);
  send();
  ASSERT_EQ(boxes.errors.size(), 1u);
  EXPECT_EQ(boxes.errors[0], "The files could not be handed to the e-mail program.\nNo e-mail program is set up.");

  // PATH now names only a folder that does not exist, so xdg-email cannot be started at all.
  qputenv("PATH", QFile::encodeName(dir.path() + "/nowhere"));
  send();
  ASSERT_EQ(boxes.errors.size(), 2u);
  EXPECT_TRUE(boxes.errors[1].startsWith("No e-mail program is set up: the program xdg-email could not be started."))
      << boxes.errors[1].toStdString();
}

TEST_F(EmailTest, AMailProgramStillOpenOutlivesTheWindow) {
  // Some mail programs keep xdg-email waiting until their compose window closes.
  const std::string pidFile = dir.path().toStdString() + "/pid";
  const std::string script = bin.toStdString() + "/xdg-email";
  // The pid goes to a ".part" file first and is then moved into place, so the test never reads a
  // half-written pid. exec keeps that same pid for the sleep.
  writeFile(script, "#!/bin/sh\necho $$ > '" + pidFile + ".part'\n/bin/mv '" + pidFile + ".part' '" + pidFile +
                        "'\nexec /bin/sleep 30\n");
  fs::permissions(script, fs::perms::owner_all);
  // PATH holds only bin, which is why the script calls mv and sleep by their full paths.
  qputenv("PATH", QFile::encodeName(bin));
  show({"a.jpg"});
  host.selection = {0};
  // A sender is made on its own, with an identity translator and an error callable that ignores
  // its text.
  auto sender = std::make_unique<TEmailSender>([](const QString& t) { return t; }, [](const QString&) {});
  sender->send({folder + "a.jpg"});
  // This waits for up to 10 seconds, handling events, until the script has written its pid.
  QTRY_VERIFY_WITH_TIMEOUT(fs::exists(pidFile), 10000);
  const pid_t pid = std::stoi(readFile(pidFile));
  // Destroying the sender stands for closing the window. kill with signal 0 only tests whether the
  // process still exists.
  sender.reset();
  EXPECT_EQ(::kill(pid, 0), 0) << "the mail program was ended with the window";
  ::kill(pid, SIGTERM);
}

// ---- Information --------------------------------------------------------------------------------

TEST_F(FileCommandsTest, InformationDescribesTheCurrentFileFromItsHeader) {
  // This runs before the dialog reads the file's header.
  IEProgramFormatsStartup();
  // The "&" and "<b>" in the name check that the name is shown as plain text, not as markup or a
  // shortcut.
  const std::string file = folder + "a & <b>.bmp";
  fs::copy_file(PICTARO_TEST_DATA "/read/bmp/os2v1_4bit_13x11.bmp", file);
  // other.bmp is never written; only the current entry, index 1, is described.
  host.grid = {folder + "other.bmp", file};
  host.selection = {0, 1};
  host.current = 1;
  host.io.Params.Width = 640;  // what the preview's reader describes stays as it is
  whileOpen<TFormInfo>([&] { commands.info(); },
                       [&](TFormInfo& d) {
                         EXPECT_EQ(d.TextImageName1->text(), "a & <b>.bmp");
                         EXPECT_EQ(d.TextImageName1->textFormat(), Qt::PlainText);
                         // The location is the folder itself, without a trailing slash.
                         EXPECT_EQ(d.TextLocation1->text(), dir.path());
                         EXPECT_TRUE(d.TextType1->text().endsWith("(BMP) OS/2 v.1"))
                             << d.TextType1->text().toStdString();
                         EXPECT_EQ(d.TextImageSize1->text(), "13 x 11 pixel");
                         EXPECT_EQ(d.TextNoColors1->text(), "16 (4bits/pixel)");
                         EXPECT_TRUE(d.TextDPI1->text().endsWith(" dpi"));
                         EXPECT_TRUE(d.TextFileSize1->text().endsWith(" bytes"));
                         EXPECT_FALSE(d.TextFileDate1->text().isEmpty());
                         // The caption labels keep their text; only the value labels are filled
                         // in.
                         EXPECT_EQ(d.TextImageName->text(), " Image Name :");
                         d.BtnOk->click();
                       });
  EXPECT_EQ(host.io.Params.Width, 640);
}

TEST(FileDialogsHelp, EachHelpButtonOpensItsOwnPage) {
  // Either the page is handed to the browser or its absence is reported: both name the page.
  std::vector<QString> asked;
  // The first hook records the page's file name when it is opened, and the second records the
  // message if it cannot be opened. Either way the page's name is recorded.
  const HelpHooks previous = setHelpHooks({[&](const QUrl& url) {
                                             asked.push_back(url.fileName());
                                             return true;
                                           },
                                           [&](QWidget*, const QString& message) { asked.push_back(message); }});
  TFormRename rename;
  rename.BitBtn1->click();
  TFormInfo info;
  info.BtnHelp->click();
  // The earlier hooks are put back before the asserts, so a failed assert does not leave them
  // replaced.
  setHelpHooks(previous);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_TRUE(asked[0].contains("rename.htm")) << asked[0].toStdString();
  EXPECT_TRUE(asked[1].contains("info.htm")) << asked[1].toStdString();
}

// ---- Translation --------------------------------------------------------------------------------

TEST(FileDialogsTranslation, TheShippedGermanFileTranslatesEveryText) {
  TLangChanger lang;
  ASSERT_EQ(lang.SetLangFile(QStringLiteral(PICTARO_SOURCE_DIR "/lang/German.lng")), TLangChanger::FileState::Loaded);
  // These three texts are left out of the comparison because they read the same in German.
  const QStringList same{"OK", " DPI :", "Information"};  // read the same in German
  TFormRename rename;
  TFormInfo info;
  for (QDialog* dialog : std::initializer_list<QDialog*>{&rename, &info}) {
    const auto texts = [&] {
      QStringList all{dialog->windowTitle()};
      for (const QLabel* label : dialog->findChildren<QLabel*>())
        if (!label->text().isEmpty()) all << label->text();
      for (const QPushButton* button : dialog->findChildren<QPushButton*>()) all << button->text();
      return all;
    };
    const QStringList english = texts();
    lang.TranslateForm(dialog);
    const QStringList german = texts();
    // Equal sizes mean index i names the same widget in both lists, so each text is compared with
    // its own translation.
    ASSERT_EQ(english.size(), german.size());
    for (qsizetype i = 0; i < english.size(); ++i) {
      if (!same.contains(english[i])) {
        EXPECT_NE(english[i], german[i]) << "no German for " << english[i].toStdString();
      }
    }
  }
  const auto translate = [&](const QString& text) { return lang.TranslateMessage(text); };
  // Through the real German file the pieces are translated while the count and the path are not,
  // as the bracket test above showed.
  EXPECT_EQ(deleteQuestion(translate, 2, "/p/a.jpg", true),
            QString::fromUtf8("Möchten Sie wirklich in den Papierkorb verschieben: diese 2 Dateien ?"));
  EXPECT_EQ(deleteQuestion(translate, 1, "/p/a.jpg", false),
            QString::fromUtf8("Möchten Sie wirklich löschen: die Datei, /p/a.jpg ?"));
}

}  // namespace
}  // namespace pictaro
