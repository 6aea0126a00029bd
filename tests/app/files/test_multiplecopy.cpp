// Multiple Copy/Rename: runs over the grid's selection make the copies on disk under their
// generated names, never take a name unasked, and report what they could not do; the dialog
// shows and stores the settings' working values and follows its enabling rules.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <cerrno>
#include <filesystem>

#include "app/ModalTesting.h"
#include "app/TestFiles.h"
#include "app/files/WindowlessFilesHost.h"
#include "files/FileOps.h"
#include "files/FormMultipleCopy.h"
#include "files/MultipleCopyCommand.h"
#include "shell/LangChanger.h"
#include "shell/Messages.h"

namespace fs = std::filesystem;
using namespace pictaro;
using pictaro::test::readFile;
using pictaro::test::writeFile;
using Ended = TMultipleCopyReport::Ended;

namespace {

// Lists every entry directly inside folder, files and sub-folders alike but not recursively,
// sorted so that comparisons do not depend on the order the directory is read in;
// directory_iterator throws if folder does not exist.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class MultipleCopy : public ::testing::Test {
 protected:
  QTemporaryDir tmp;
  // Declared after tmp so that tmp is constructed first and its path exists when dir is built from
  // it.
  fs::path dir{tmp.path().toStdString()};
  WindowlessFilesHost host;
  // The command is built on host, so host must stay declared before it to be constructed first.
  TMultipleCopyCommand command{host};
  test::ScriptedMessages fake;

  // Routes the program's messages into the scripted fake; TearDown clears the pointer so nothing
  // outside this fixture is left pointing at the destroyed fake.
  void SetUp() override { setMessages(&fake); }
  void TearDown() override { setMessages(nullptr); }

  // Two sources in two folders, both selected, the second first.
  void twoSources() {
    // writeFile creates the missing p1 and p2 folders; the grid holds the full paths and the
    // selection holds indexes into it, so {1, 0} selects b.png before a.jpg.
    writeFile(dir / "p1/a.jpg", "AAAA");
    writeFile(dir / "p2/b.png", "BB");
    host.grid = {(dir / "p1/a.jpg").string(), (dir / "p2/b.png").string()};
    host.selection = {1, 0};
  }
  // Sets only the count and the target folder; every other value keeps its default, which gives
  // the hyphen names seen below.
  TMultipleCopyValues into(const fs::path& folder, int copies) const {
    TMultipleCopyValues v;
    v.copies = copies;
    v.folder = folder.string();
    return v;
  }
};

// Two copies of each of two sources go into a folder two levels deep that does not exist yet, so
// the run must create it; names are stem, separator, number, extension, e.g. a.jpg copy 2 becomes
// a-2.jpg.
TEST_F(MultipleCopy, CopiesLandUnderTheirNamesAndTheSourcesStay) {
  twoSources();
  std::vector<std::pair<int, int>> progress;
  const TMultipleCopyReport report = command.run(into(dir / "out/deep", 2), [&](int done, int total) {
    progress.emplace_back(done, total);
    return true;
  });
  EXPECT_EQ(report.ended, Ended::Done);
  EXPECT_EQ(namesIn(dir / "out/deep"), (std::vector<std::string>{"a-1.jpg", "a-2.jpg", "b-1.png", "b-2.png"}));
  EXPECT_EQ(readFile(dir / "out/deep/a-2.jpg"), "AAAA");
  EXPECT_EQ(readFile(dir / "out/deep/b-1.png"), "BB");
  // In selection order: b first.
  EXPECT_EQ(report.copied.front(), (dir / "out/deep/b-1.png").string());
  // Progress comes once per source, not per copy: four files are made but the calls are (1, 2) and
  // (2, 2).
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
  EXPECT_EQ(namesIn(dir / "p1"), std::vector<std::string>{"a.jpg"});
  EXPECT_EQ(readFile(dir / "p1/a.jpg"), "AAAA");
  EXPECT_TRUE(host.questions.empty());
  // With nothing failed the report has no text, so no message would be shown.
  EXPECT_TRUE(command.reportText(report).isEmpty());
}

// With sameFolder the folder value is ignored and each copy goes next to its source; separator 1
// gives the underscore, and childFolder adds the child folder named here under each source's
// folder.
TEST_F(MultipleCopy, SameFolderPutsEachCopyBesideItsOwnSource) {
  twoSources();
  TMultipleCopyValues v = into({}, 1);
  v.separator = 1;
  v.sameFolder = true;
  v.childFolder = true;
  v.childName = "new";
  command.run(v);
  EXPECT_EQ(namesIn(dir / "p1/new"), std::vector<std::string>{"a_1.jpg"});
  EXPECT_EQ(namesIn(dir / "p2/new"), std::vector<std::string>{"b_1.png"});

  // Without the child folder the copy lands beside a.jpg itself, and the earlier new folder shows
  // in the listing because namesIn also lists folders.
  v.childFolder = false;
  command.run(v);
  EXPECT_EQ(namesIn(dir / "p1"), (std::vector<std::string>{"a.jpg", "a_1.jpg", "new"}));
}

TEST_F(MultipleCopy, ZeroCopiesCopyNothingAndCreateNoFolder) {
  twoSources();
  int calls = 0;
  // The comma operator counts the call and then returns true, so the run goes on.
  const TMultipleCopyReport report = command.run(into(dir / "out", 0), [&](int, int) { return ++calls, true; });
  // Progress is still reported for both sources even though no copy is made, and the output folder
  // is never created.
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(report.copied.empty());
  EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST_F(MultipleCopy, ATakenNameIsSettledByTheReplaceAnswer) {
  struct Case {
    const char* what;
    std::vector<TReplaceAnswer> answers;
    int questions;
    std::string a1, a2, renamed;  // contents afterwards; "" = absent
    Ended ended;
  };
  using C = TReplaceChoice;
  // The destination already holds a-1 and a-2, so with two copies each one clashes. Answers are
  // used one per question: for OK, Overwrite replaces a-1, then a-2 is asked about and skipped.
  // Rename to x.jpg writes x.jpg and leaves a-1 alone, then a-2 is asked. Rename to a-2.jpg
  // clashes again, giving three questions: a-1, the typed name, then a-2.
  const std::vector<Case> cases = {
      {"OK overwrites that one and asks again", {{C::Overwrite}, {C::Skip}}, 2, "AAAA", "old2", "", Ended::Done},
      {"All overwrites the rest unasked", {{C::All}}, 1, "AAAA", "AAAA", "", Ended::Done},
      {"Skip leaves that copy out", {{C::Skip}, {C::Skip}}, 2, "old1", "old2", "", Ended::Done},
      {"Cancel ends the run", {{C::Cancel}}, 1, "old1", "old2", "", Ended::Cancelled},
      {"Rename to copies under the new name",
       {{C::RenameTo, "x.jpg"}, {C::Skip}},
       2,
       "old1",
       "old2",
       "AAAA",
       Ended::Done},
      // The typed name is taken as well: asked about again, never overwritten unasked.
      {"Rename to a taken name asks again",
       {{C::RenameTo, "a-2.jpg"}, {C::Skip}, {C::Skip}},
       3,
       "old1",
       "old2",
       "",
       Ended::Done},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Wipes the whole temporary tree so no case sees files overwritten by the one before it; the
    // writes below recreate the folders.
    fs::remove_all(dir);
    writeFile(dir / "p1/a.jpg", "AAAA");
    writeFile(dir / "out/a-1.jpg", "old1");
    writeFile(dir / "out/a-2.jpg", "old2");
    host.grid = {(dir / "p1/a.jpg").string()};
    host.selection = {0};
    host.questions.clear();
    // Each case starts with its own answers and an empty question list, so the count of questions
    // belongs to this case alone.
    host.answers.assign(c.answers.begin(), c.answers.end());
    const TMultipleCopyReport report = command.run(into(dir / "out", 2));
    EXPECT_EQ(static_cast<int>(host.questions.size()), c.questions);
    EXPECT_EQ(readFile(dir / "out/a-1.jpg"), c.a1);
    EXPECT_EQ(readFile(dir / "out/a-2.jpg"), c.a2);
    EXPECT_EQ(fs::exists(dir / "out/x.jpg") ? readFile(dir / "out/x.jpg") : "", c.renamed);
    EXPECT_EQ(report.ended, c.ended);
    EXPECT_TRUE(report.failed.empty());
  }
  // What the dialog is shown for the first clash.
  const TReplaceQuestion& q = host.questions.front();
  EXPECT_EQ(q.sourcePath, (dir / "p1/a.jpg").string());
  EXPECT_EQ(q.destinationPath, (dir / "out/a-1.jpg").string());
  EXPECT_EQ(q.sourceFolder, (dir / "p1").string());
  EXPECT_EQ(q.destinationFolder, (dir / "out").string());
  EXPECT_EQ(q.fileName, "a-1.jpg");
}

// The first run makes a-1.jpg and b-1.png unasked. In the second, both names clash and one All
// answer settles both. Questions are never cleared, so the third run's two fresh questions bring
// the total to 3.
TEST_F(MultipleCopy, AllHoldsForOneRunOnly) {
  twoSources();
  command.run(into(dir / "out", 1));
  host.answers = {{TReplaceChoice::All}};
  command.run(into(dir / "out", 1));
  EXPECT_EQ(host.questions.size(), 1u);
  host.answers = {{TReplaceChoice::Skip}, {TReplaceChoice::Skip}};
  command.run(into(dir / "out", 1));
  EXPECT_EQ(host.questions.size(), 3u);
}

// The injected copy function writes its own file just before copying, so the command's earlier
// check found the name free.
TEST_F(MultipleCopy, ANameTakenWhileCopyingIsAskedAboutNotReplaced) {
  twoSources();
  host.selection = {0};
  host.answers = {{TReplaceChoice::Skip}};
  // Another program takes the name between the look and the copy.
  const auto racing = [&](const std::string& from, const std::string& to, TReplace replace) {
    if (!fs::exists(to)) writeFile(to, "theirs");
    return copyFile(from, to, replace);
  };
  // An empty progress callback is passed. The copy is made with the given replace mode and does
  // not overwrite "theirs"; the command asks instead, and the Skip answer leaves nothing copied
  // and nothing failed.
  const TMultipleCopyReport report = command.run(into(dir / "out", 1), {}, racing);
  EXPECT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(readFile(dir / "out/a-1.jpg"), "theirs");
  EXPECT_TRUE(report.copied.empty());
  EXPECT_TRUE(report.failed.empty());
}

// b's source is missing, so its copy fails with the system's ENOENT text. a clashes, and the
// rename answer points outside the output folder; that is recorded as a failure under the joined
// path and nothing is written there. The run still ends Done, and failures stay in selection
// order.
TEST_F(MultipleCopy, FailuresAreReportedTogetherAndTheRunGoesOn) {
  twoSources();
  fs::remove(dir / "p2/b.png");  // gone since the grid was filled
  host.answers = {{TReplaceChoice::RenameTo, "../up.jpg"}};
  writeFile(dir / "out/a-1.jpg", "old");
  const TMultipleCopyReport report = command.run(into(dir / "out", 1));
  EXPECT_EQ(report.ended, Ended::Done);
  ASSERT_EQ(report.failed.size(), 2u);
  EXPECT_EQ(report.failed[0].first, (dir / "out/b-1.png").string());
  EXPECT_EQ(report.failed[0].second, std::strerror(ENOENT));
  EXPECT_EQ(report.failed[1].first, (dir / "out/../up.jpg").string());
  EXPECT_FALSE(fs::exists(dir / "up.jpg"));
  EXPECT_EQ(readFile(dir / "out/a-1.jpg"), "old");
  // All failures go into one text, together with the count of copies made.
  const QString text = command.reportText(report);
  EXPECT_TRUE(text.contains(QStringLiteral("These copies were not made:"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromStdString((dir / "out/b-1.png").string())));
  EXPECT_TRUE(text.contains(QStringLiteral("Copies made: 0")));
}

// With sameFolder off and no folder set, the run ends as NoFolder before any copy is made.
TEST_F(MultipleCopy, AFolderThatCannotBeHadEndsTheRunWithAMessage) {
  twoSources();
  const TMultipleCopyReport empty = command.run(into({}, 1));
  EXPECT_EQ(empty.ended, Ended::NoFolder);
  EXPECT_TRUE(command.reportText(empty).contains(QStringLiteral("No output folder")));

  TMultipleCopyValues v = into({}, 1);
  v.sameFolder = true;
  v.childFolder = true;
  v.childName = "new";
  // A plain file named new in p2 keeps the child folder from being created there.
  writeFile(dir / "p2/new", "a file where the child folder should be");
  const TMultipleCopyReport blocked = command.run(v);
  EXPECT_EQ(blocked.ended, Ended::FolderFailed);
  EXPECT_EQ(blocked.folder, (dir / "p2/new").string());
  EXPECT_TRUE(blocked.copied.empty());  // b comes first in the selection and ends the run
  EXPECT_FALSE(fs::exists(dir / "p1/new"));
  EXPECT_TRUE(command.reportText(blocked).contains(QStringLiteral("cannot be created")));
}

// Returning false after the first source stops the run: b's copy is already made, and a is never
// copied.
TEST_F(MultipleCopy, StoppingAfterAFileLeavesTheRest) {
  twoSources();
  const TMultipleCopyReport report = command.run(into(dir / "out", 1), [](int, int) { return false; });
  EXPECT_EQ(report.ended, Ended::Cancelled);
  EXPECT_EQ(namesIn(dir / "out"), std::vector<std::string>{"b-1.png"});
}

// multipleCopy shows the modal dialog and blocks in its event loop.
TEST_F(MultipleCopy, TheCommandRunsFromItsDialogAndEndsInOneMessage) {
  twoSources();
  fs::remove(dir / "p2/b.png");
  host.prefs.MCopy_Folder = (dir / "out").string();
  // The dialog is modal: it is driven once it is shown, as a person would.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TFormMultipleCopy*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->SpinEditCopies->setValue(2);
    dialog->ButtonOK->click();
  });
  command.multipleCopy();
  EXPECT_EQ(namesIn(dir / "out"), (std::vector<std::string>{"a-1.jpg", "a-2.jpg"}));
  EXPECT_EQ(readFile(dir / "out/a-1.jpg"), "AAAA");
  // Both copies of the missing b fail, and all of it arrives as a single error message that also
  // names b-2 and counts the two copies of a.
  ASSERT_EQ(fake.errors.size(), 1u);
  EXPECT_TRUE(fake.errors[0].contains(QString::fromStdString((dir / "out/b-2.png").string())));
  EXPECT_TRUE(fake.errors[0].contains(QStringLiteral("Copies made: 2")));
}

// ---- the dialog ---------------------------------------------------------------------------------

class MultipleCopyDialog : public ::testing::Test {
 protected:
  // The dialog gets this object and writes its stored values back into it, which the expectations
  // below read.
  pictaro::Settings settings;
};

// Setting seven copies before show does not survive: showing resets the count to 1, so it is never
// taken from the settings. Separ 1 checks the underscore button.
TEST_F(MultipleCopyDialog, ShowsTheStoredValuesWithOneCopyAndFollowsItsRules) {
  settings.MCopy_Separ = 1;
  settings.MCopy_Modify = true;
  settings.MCopy_Tag1 = "Paris";
  settings.MCopy_Tag2 = "2011";
  settings.MCopy_Series = true;
  settings.MCopy_Folder = "/tmp/out";
  settings.MCopy_SameFolder = false;
  settings.MCopy_SubFolder1 = true;
  settings.MCopy_SubFolder = "kids";
  TFormMultipleCopy dialog(nullptr, nullptr, settings);
  dialog.SpinEditCopies->setValue(7);
  dialog.show();
  EXPECT_EQ(dialog.SpinEditCopies->value(), 1);
  EXPECT_TRUE(dialog.RadioUnderscore->isChecked());
  EXPECT_EQ(dialog.EditTag1->text(), QStringLiteral("Paris"));
  EXPECT_TRUE(dialog.EditTag2->isEnabled());
  EXPECT_TRUE(dialog.CheckBoxSeries->isChecked());
  EXPECT_EQ(dialog.DirectoryEdit1->text(), QStringLiteral("/tmp/out"));
  EXPECT_TRUE(dialog.DirectoryEdit1->isEnabled());
  // Same folder off: the child folder is greyed whatever its own flag says.
  EXPECT_TRUE(dialog.BoxChildFolder->isChecked());
  EXPECT_FALSE(dialog.BoxChildFolder->isEnabled());
  EXPECT_FALSE(dialog.EditChildFolder->isEnabled());
  EXPECT_FALSE(dialog.ProgressBar1->isVisible());

  // Turning on the source folder greys the target folder edit and frees the child folder box and
  // its name.
  dialog.BoxSourceFolder->click();
  EXPECT_FALSE(dialog.DirectoryEdit1->isEnabled());
  EXPECT_TRUE(dialog.BoxChildFolder->isEnabled());
  EXPECT_TRUE(dialog.EditChildFolder->isEnabled());
  dialog.BoxChildFolder->click();
  EXPECT_FALSE(dialog.EditChildFolder->isEnabled());

  // Unticking "Modify file name" empties the tags, and that is what is stored.
  dialog.CheckBoxModify->click();
  EXPECT_FALSE(dialog.EditTag1->isEnabled());
  EXPECT_TRUE(dialog.EditTag1->text().isEmpty());
  // Button1 stores the values and runs, but the dialog stays open. The stored state is the
  // dialog's: tags emptied, same folder on, child folder off, child name kept.
  dialog.Button1->click();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(settings.MCopy_Modify);
  EXPECT_TRUE(settings.MCopy_Tag1.empty());
  EXPECT_TRUE(settings.MCopy_SameFolder);
  EXPECT_FALSE(settings.MCopy_SubFolder1);
  EXPECT_EQ(settings.MCopy_SubFolder, "kids");
}

// Separator 5 matches no button, so none is checked, yet the value passes unchanged into the run
// values.
TEST_F(MultipleCopyDialog, CancelStoresNothingAndCopyAndExitCloses) {
  settings.MCopy_Separ = 5;  // no item: kept, so the names get blanks
  TFormMultipleCopy dialog(nullptr, nullptr, settings);
  std::vector<TMultipleCopyValues> runs;
  dialog.onRun = [&](const TMultipleCopyValues& v) { runs.push_back(v); };
  dialog.show();
  EXPECT_FALSE(dialog.RadioHyphen->isChecked() || dialog.RadioUnderscore->isChecked() ||
               dialog.RadioNoSeparator->isChecked());
  dialog.CheckBoxSeries->click();
  // Cancel hides the dialog without storing, so the toggled Series flag never reaches the settings
  // and nothing runs.
  dialog.ButtonCancel->click();
  EXPECT_FALSE(settings.MCopy_Series);
  EXPECT_TRUE(runs.empty());

  dialog.show();
  // The copy count is passed to the run; ButtonOK then closes the dialog, unlike Button1.
  dialog.SpinEditCopies->setValue(3);
  dialog.ButtonOK->click();
  EXPECT_FALSE(dialog.isVisible());
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].copies, 3);
  EXPECT_EQ(runs[0].separator, 5);
}

// onRun is called while the run is in progress.
TEST_F(MultipleCopyDialog, DuringARunTheCopyButtonsAreLockedAndCancelStops) {
  TFormMultipleCopy dialog(nullptr, nullptr, settings);
  std::vector<bool> answers;
  dialog.onRun = [&](const TMultipleCopyValues&) {
    EXPECT_FALSE(dialog.Button1->isEnabled());
    EXPECT_FALSE(dialog.ButtonOK->isEnabled());
    EXPECT_TRUE(dialog.ProgressBar1->isVisible());
    // fileDone(1, 3) sets the bar to whole percent, 100 * 1 / 3 truncated to 33, and returns true
    // to go on. After Cancel it returns false, and the dialog stays open.
    answers.push_back(dialog.fileDone(1, 3));
    EXPECT_EQ(dialog.ProgressBar1->value(), 33);
    dialog.ButtonCancel->click();
    answers.push_back(dialog.fileDone(2, 3));
    EXPECT_TRUE(dialog.isVisible());
  };
  dialog.show();
  dialog.Button1->click();
  // After the run the buttons are enabled again and the progress bar is hidden.
  EXPECT_EQ(answers, (std::vector<bool>{true, false}));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.Button1->isEnabled());
  EXPECT_FALSE(dialog.ProgressBar1->isVisible());
}

TEST_F(MultipleCopyDialog, GermanTranslatesEveryText) {
  TLangChanger lang;
  // Uses the German file from the source tree, so the check needs the language file to load.
  ASSERT_EQ(lang.SetLangFile(QStringLiteral(PICTARO_SOURCE_DIR "/lang/German.lng")), TLangChanger::FileState::Loaded);
  TFormMultipleCopy dialog(nullptr, &lang, settings);
  const auto texts = [&dialog] {
    return std::vector<QString>{
        dialog.windowTitle(),           dialog.LabelCopies->text(),     dialog.RadioGroupSeparators->title(),
        dialog.RadioHyphen->text(),     dialog.RadioUnderscore->text(), dialog.RadioNoSeparator->text(),
        dialog.CheckBoxModify->text(),  dialog.LabelTag1->text(),       dialog.LabelTag2->text(),
        dialog.CheckBoxSeries->text(),  dialog.LabelFolder->text(),     dialog.DirectoryEdit1Browse->toolTip(),
        dialog.BoxSourceFolder->text(), dialog.BoxChildFolder->text(),  dialog.Button1->text(),
        dialog.ButtonOK->text(),        dialog.ButtonCancel->text(),    dialog.BtnHelp->text()};
  };
  // Each listed text is read before and after translation, and each must change; any text left in
  // English names itself in the failure.
  const std::vector<QString> english = texts();
  lang.TranslateForm(&dialog);
  const std::vector<QString> german = texts();
  for (std::size_t i = 0; i < english.size(); ++i) EXPECT_NE(german[i], english[i]) << english[i].toStdString();
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Mehrfach kopieren/umbenennen"));
}

}  // namespace
