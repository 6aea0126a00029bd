// The main window driven through its commands, offscreen, with message boxes answered by a
// stand-in: start-up state, folder change, sorting, thumbnail sizes, zoom, the unsaved-changes
// questions, the crop frame, layout rules and the settings written at close.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/FormBrowse.h"
#include "browse/ZoomLevel.h"
#include "imaging/io/ImageIO.h"
#include "imaging/ops/ColorModes.h"
#include "settings/FormSettings.h"
#include "shell/Messages.h"
#include "shell/Version.h"
#include "widgets/DirectoryTreeView.h"
#include "widgets/DriveCombo.h"
#include "widgets/ImageView.h"
#include "widgets/ThumbGrid.h"

namespace pictaro {
namespace {

// Records every box like ScriptedMessages, and also calls modalClosed() after each one, so the
// window's reaction to a closed modal runs as part of every box.
class FakeMessages : public TMessages {
 public:
  std::vector<QString> confirms, errors, notices;
  std::deque<bool> answers;  // Yes/No for the next confirmations; No when empty
  bool confirm(QWidget*, const QString& text) override {
    confirms.push_back(text);
    // An empty queue answers No, and an answer is consumed only when one is present.
    const bool yes = !answers.empty() && answers.front();
    if (!answers.empty()) answers.pop_front();
    modalClosed();
    return yes;
  }
  void error(QWidget*, const QString& text) override {
    errors.push_back(text);
    modalClosed();
  }
  void information(QWidget*, const QString& text) override {
    notices.push_back(text);
    modalClosed();
  }
};

// A flat-coloured image; the colour tells the files apart after they are saved.
void writeImage(const QString& path, int width, int height, std::uint8_t value) {
  // Every byte of every row is set to value, so R, G and B are all equal. Tests read the first
  // byte back to tell a negated save (255 - value) from an untouched file.
  TIEBitmap bitmap(width, height, ie24RGB);
  for (int y = 0; y < height; ++y) std::fill_n(bitmap.Scanline(y), width * 3, value);
  TImageIO io;
  // encodeName gives the path in the local 8-bit encoding that the std::string file API takes.
  io.SaveToFile(QFile::encodeName(path).toStdString(), bitmap);
}

// Size and first byte of a read file: the size shows a crop, and the byte shows a negation or a
// brightness change.
struct Loaded {
  int width = 0, height = 0, firstByte = -1;
};
Loaded readImage(const QString& path) {
  TIEBitmap bitmap;
  TImageIO io;
  io.LoadFromFile(QFile::encodeName(path).toStdString(), bitmap);
  return {bitmap.Width(), bitmap.Height(), bitmap.Scanline(0)[0]};
}

// Each test gets fresh temporary folders for the configuration, the thumbnail cache and the
// pictures. The window is created by start() and destroyed in TearDown.
class FormBrowseTest : public ::testing::Test {
 protected:
  QTemporaryDir config, cache, pics;
  FakeMessages fake;
  std::unique_ptr<TFormBrowse> form;

  void SetUp() override {
    // The thumbnail cache goes into the test's own folder, not the user's.
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    setMessages(&fake);
  }
  void TearDown() override {
    // The window is destroyed before the fake is uninstalled, so any box shown while it closes is
    // still recorded.
    form.reset();
    setMessages(nullptr);
  }

  QString pic(const QString& name) const { return pics.filePath(name); }
  // The user key file the window reads its options from and writes its settings to at close.
  QString userReg() const { return config.filePath(QStringLiteral("Veltrin/Pictaro/user.reg")); }

  // The environment the window sees. The configuration and home folders point into the temporary
  // folder, the machine folders point to a path with no key, and every other variable is unset.
  EnvLookup env() {
    const std::string home = config.path().toStdString();
    return [home](const char* name) -> std::optional<std::string> {
      const std::string n = name;
      if (n == "XDG_CONFIG_HOME") return home;
      if (n == "XDG_CONFIG_DIRS") return home + "/no-machine-key";
      if (n == "HOME") return home;
      return std::nullopt;
    };
  }

  // Starts the window with these lines in the Options section of the user's key.
  void start(const std::vector<std::string>& options = {}, QSize size = {1200, 800}) {
    // A registry export is written with CRLF line ends and one Options section; each given line is
    // added as it stands.
    std::filesystem::create_directories(config.filePath(QStringLiteral("Veltrin/Pictaro")).toStdString());
    std::ofstream reg(userReg().toStdString());
    reg << "Windows Registry Editor Version 5.00\r\n\r\n"
        << "[HKEY_CURRENT_USER\\Software\\Veltrin\\Pictaro\\Options]\r\n";
    for (const std::string& line : options) reg << line << "\r\n";
    reg.close();
    form = std::make_unique<TFormBrowse>(env());
    form->resize(size);
    form->show();
    // Running the pending events lets the window's first activation happen before the test goes
    // on.
    QCoreApplication::processEvents();  // the first activation
    waitForPreview();
  }

  // The preview reads its file on a worker; the selection completes when it arrives.
  void waitForPreview() {
    // If no read is running there is nothing to wait for; otherwise the helper waits up to 20
    // seconds for PreviewLoaded.
    QSignalSpy loaded(form.get(), &TFormBrowse::PreviewLoaded);
    if (form->previewLoading()) {
      ASSERT_TRUE(loaded.wait(20000));
    }
  }

  void openFolder(const QString& folder) {
    form->openFolder(folder);
    waitForPreview();
  }

  void startIn(const QString& folder, std::vector<std::string> options = {}) {
    // The start folder is appended as a quoted string value, after any options the test passes.
    options.push_back("\"FolderStart\"=\"" + folder.toStdString() + "\"");
    start(options);
  }

  // Panel 0 shows the zoom, panel 1 the selection count, and panel 2 the previewed file's path and
  // format.
  QString panel(int i) const { return form->StatusPanels[i]->text(); }

  QStringList gridNames() const {
    QStringList names;
    for (int i = 0; i < form->ThumbGrid1->ImageCount(); ++i)
      names << QFileInfo(form->ThumbGrid1->GetImageFileName(i)).fileName();
    return names;
  }

  // Looks the action up by object name and triggers it synchronously. The ASSERT ends only this
  // helper, not the calling test.
  void trigger(const char* name) {
    QAction* a = form->action(QString::fromLatin1(name));
    ASSERT_NE(a, nullptr) << name;
    a->trigger();
  }

  // Sets the index and calls the selection handler directly, as a click would, then waits for the
  // preview to arrive.
  void select(int index) {
    form->ThumbGrid1->SetItemIndex(index);
    form->ThumbGrid1ImageSelect(index);
    waitForPreview();
  }

  // Opens the settings dialog from the toolbar and lets `act` fill and close it.
  void settingsDialog(const std::function<void(TFormSettings&)>& act) {
    bool opened = false;
    // The zero-delay timer fires inside the dialog's own modal event loop. An ASSERT failure there
    // returns only from the lambda, and opened shows whether the dialog was found at all.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<TFormSettings*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      opened = true;
      act(*dialog);
    });
    trigger("ItemSettings");
    EXPECT_TRUE(opened);
  }

  // Mixed-case names and distinct sizes and values, so sort order, preview width and saved bytes
  // each identify a file.
  void threeFiles() {
    writeImage(pic("b.JPG"), 7, 5, 40);
    writeImage(pic("A.jpg"), 9, 5, 80);
    writeImage(pic("c.png"), 11, 13, 120);
  }
};

TEST_F(FormBrowseTest, StartWithoutFolderShowsDesignTextsAndImageCommandsOff) {
  // A start folder that does not exist leaves the grid empty and the status panels at their design
  // texts.
  start({"\"FolderStart\"=\"/no/such/folder\""});
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Pictaro ") + GetFileVersionInfoMy());
  EXPECT_EQ(panel(0), "Zoom: ");
  EXPECT_EQ(panel(1), "Selected: ");
  EXPECT_EQ(panel(2), "");
  EXPECT_EQ(form->ThumbGrid1->ImageCount(), 0);
  // Image commands and their menus start disabled, while help, exit and sort stay enabled. The
  // default check marks are sort by name and small thumbnails.
  for (const char* off : {"ItemZoomIn", "ItemFullScr", "PopSelectAll", "ItemEdit", "ItemRename"})
    EXPECT_FALSE(form->action(off)->isEnabled()) << off;
  for (const char* menu : {"TBFile", "TBEdit", "TBThumbnails", "TBView"})
    EXPECT_FALSE(form->menuBarItem(menu)->isEnabled()) << menu;
  for (const char* on : {"ItemSort", "ItemHelp", "ItemExit", "TBHelp"})
    EXPECT_TRUE(form->action(on)->isEnabled()) << on;
  EXPECT_TRUE(form->action("ItemFName")->isChecked());
  EXPECT_TRUE(form->action("TBSizeSmall")->isChecked());
}

TEST_F(FormBrowseTest, FolderChangeSortsFillsAndPreviewsTheFirstFile) {
  threeFiles();
  // notes.txt is not an image and must not appear in the grid.
  QFile(pic("notes.txt")).open(QIODevice::WriteOnly);
  startIn(pics.path());
  // Sorting by name ignores case, so A.jpg comes before b.JPG. The top text is the 1-based
  // position.
  EXPECT_EQ(gridNames(), QStringList({"A.jpg", "b.JPG", "c.png"}));
  EXPECT_EQ(form->ThumbGrid1->ImageTopText(1), "2");
  EXPECT_EQ(form->ThumbGrid1->ImageBottomText(1), "b.JPG");
  EXPECT_EQ(panel(1), "Selected: 1 of 3");
  // Panel 2 starts with the full path, then the width, height and bit depth of the previewed file.
  EXPECT_TRUE(panel(2).startsWith(pic("A.jpg") + " (9 x 5 x 24bit, ")) << panel(2).toStdString();
  EXPECT_EQ(form->ImageView1->Bitmap().Width(), 9);
  EXPECT_TRUE(form->action("ItemZoomIn")->isEnabled());
  EXPECT_TRUE(form->menuBarItem("TBThumbnails")->isEnabled());
  EXPECT_TRUE(form->action("ItemRename")->isEnabled());
  EXPECT_EQ(form->PreviewIndex, 0);
  EXPECT_EQ(form->SelectionSnapshot, std::vector<int>({0}));
}

// Switching tabs refills the grid from the other list and empties the preview; the status bar
// goes blank with it instead of describing a picture no longer shown.
TEST_F(FormBrowseTest, TabChangeEmptiesThePreviewAndTheStatusBar) {
  threeFiles();
  startIn(pics.path());
  ASSERT_EQ(panel(1), "Selected: 1 of 3");
  // The favourites list is filled directly, before the switch to the second tab that reads it.
  form->FavoritesList = {pic("c.png").toStdString()};
  form->PageControl1->setCurrentIndex(1);
  EXPECT_EQ(gridNames(), QStringList({"c.png"}));
  EXPECT_EQ(form->ImageView1->Bitmap().Width(), 0);
  // All three panels are blank after the switch, and stay blank after switching back.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(panel(i), "") << i;
  form->PageControl1->setCurrentIndex(0);
  EXPECT_EQ(gridNames(), QStringList({"A.jpg", "b.JPG", "c.png"}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(panel(i), "") << i;
}

TEST_F(FormBrowseTest, ANewerSelectionWinsOverAReadStillRunning) {
  threeFiles();
  startIn(pics.path());
  QSignalSpy loaded(form.get(), &TFormBrowse::PreviewLoaded);
  // Two selections are made back to back, so the read for c.png is still running when b.JPG is
  // asked for.
  form->ThumbGrid1->SetItemIndex(2);
  form->ThumbGrid1ImageSelect(2);
  form->ThumbGrid1->SetItemIndex(1);
  form->ThumbGrid1ImageSelect(1);
  // The worker reads are finished first; the events then deliver their results. Only one
  // PreviewLoaded may arrive, for the later selection.
  form->waitForPreviewReads();
  QCoreApplication::processEvents();
  EXPECT_EQ(loaded.count(), 1);
  EXPECT_FALSE(form->previewLoading());
  EXPECT_EQ(form->ImageView1->Bitmap().Width(), 7);  // b.JPG, not c.png
  EXPECT_EQ(form->PreviewIndex, 1);
  EXPECT_TRUE(panel(2).startsWith(pic("b.JPG")));
}

TEST_F(FormBrowseTest, SortCommandsAndTheirCheckMarks) {
  threeFiles();
  startIn(pics.path());
  // The menu item and the toolbar item share one check mark, and triggering descend a second time
  // returns to ascending order.
  trigger("ItemDescend");
  EXPECT_EQ(gridNames(), QStringList({"c.png", "b.JPG", "A.jpg"}));
  EXPECT_TRUE(form->action("TBDescend")->isChecked());
  trigger("TBDescend");
  EXPECT_EQ(gridNames(), QStringList({"A.jpg", "b.JPG", "c.png"}));
  EXPECT_FALSE(form->action("ItemDescend")->isChecked());

  trigger("TBFSize");
  const QStringList bySize = gridNames();
  // Sorting by size gives SortMode 4 and moves the check mark away from both name items.
  EXPECT_EQ(form->SortMode, 4);
  EXPECT_TRUE(form->action("ItemFSize")->isChecked());
  EXPECT_FALSE(form->action("ItemFName")->isChecked());
  EXPECT_FALSE(form->action("TBFName")->isChecked());
  // The checked item again: nothing happens, the mark stays.
  form->ThumbGrid1->SetItemIndex(2);
  // Triggering the checked item again must neither re-sort the grid nor reset the index set just
  // before.
  trigger("ItemFSize");
  EXPECT_EQ(gridNames(), bySize);
  EXPECT_EQ(form->ThumbGrid1->ItemIndex(), 2);
  EXPECT_TRUE(form->action("ItemFSize")->isChecked());
  EXPECT_TRUE(form->action("TBFSize")->isChecked());
}

TEST_F(FormBrowseTest, FolderWithoutImagesBlanksTheBarAndSilencesRefresh) {
  threeFiles();
  QTemporaryDir empty;
  startIn(pics.path());
  openFolder(empty.path());
  // A folder without images blanks every panel and disables the Thumbnails menu and Select all.
  EXPECT_EQ(form->ThumbGrid1->ImageCount(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(panel(i), "");
  EXPECT_FALSE(form->menuBarItem("TBThumbnails")->isEnabled());
  EXPECT_FALSE(form->action("PopSelectAll")->isEnabled());
  // F5 belongs to the disabled "Thumbnails" menu: a new image stays unseen until the folder
  // is read by other means.
  writeImage(empty.filePath("new.png"), 3, 3, 1);
  // The action belongs to the disabled menu, so triggering it does nothing. Calling TBRefreshClick
  // directly reads the folder again and finds the new file.
  trigger("TBRefresh");
  EXPECT_EQ(form->ThumbGrid1->ImageCount(), 0);
  form->TBRefreshClick();
  waitForPreview();
  EXPECT_EQ(gridNames(), QStringList({"new.png"}));
}

TEST_F(FormBrowseTest, ZoomCommandsReportTheTruncatedZoom) {
  threeFiles();
  startIn(pics.path());
  trigger("TB100");
  EXPECT_EQ(panel(0), "Zoom: 100%");
  // Each step multiplies the zoom by the square root of 2, and the panel truncates it: 141.42
  // shows as 141 and 282.84 as 282.
  for (const char* expected : {"Zoom: 141%", "Zoom: 200%", "Zoom: 282%", "Zoom: 400%"}) {
    trigger("ItemZoomIn");
    EXPECT_EQ(panel(0), expected);
  }
  for (const char* expected : {"Zoom: 282%", "Zoom: 200%", "Zoom: 141%", "Zoom: 100%"}) {
    trigger("ItemZoomOut");
    EXPECT_EQ(panel(0), expected);
  }
  // Four steps in and four out must return to 100 within 1e-9, since the steps are not exact in
  // floating point.
  EXPECT_NEAR(form->ImageView1->Zoom(), 100.0, 1e-9);
  trigger("TB75");
  EXPECT_EQ(form->ImageView1->Zoom(), 75.0);
  // A click in the preview zooms with the mouse; the bar follows.
  trigger("TB100");
  // A left click in the viewport zooms in, and panel 0 must show the new zoom truncated to an
  // integer.
  QTest::mouseClick(form->ImageView1->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_GT(form->ImageView1->Zoom(), 100.0);
  EXPECT_EQ(panel(0), QStringLiteral("Zoom: %1%").arg(static_cast<int>(form->ImageView1->Zoom())));
}

TEST_F(FormBrowseTest, CustomZoomDialog) {
  threeFiles();
  startIn(pics.path());
  struct Case {
    const char* typed;
    double expected;
    const char* error;
  };
  // The dialog opens with the current zoom truncated, so 33.8 shows as "33".
  form->ImageView1->SetZoom(33.8);
  // 800 is accepted. Text that is not an integer gives one error and leaves 800. 0 and -5 also
  // leave 800, but without any error.
  const Case cases[] = {{"800", 800, nullptr},
                        {"abc", 800, "'abc' is not a valid integer value"},
                        {"12.5", 800, "'12.5' is not a valid integer value"},
                        {"0", 800, nullptr},
                        {"-5", 800, nullptr}};
  QString opened;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    fake.errors.clear();
    // A new timer is set for each case, because each trigger opens a new modal dialog.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<TZoomLevel*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      opened = dialog->zoomText();
      dialog->setZoomText(QString::fromLatin1(c.typed));
      dialog->accept();
    });
    trigger("TBCustomZoom");
    // Only the first case checks the opening text; later cases open at 800.
    if (c.typed == std::string("800")) {
      EXPECT_EQ(opened, "33");
    }
    EXPECT_EQ(form->ImageView1->Zoom(), c.expected);
    EXPECT_EQ(panel(0), QStringLiteral("Zoom: %1%").arg(static_cast<int>(c.expected)));
    if (c.error)
      EXPECT_EQ(fake.errors, std::vector<QString>({QString::fromLatin1(c.error)}));
    else
      EXPECT_TRUE(fake.errors.empty());
  }
}

TEST_F(FormBrowseTest, ChangedImageQuestionNamesThePreviousFile) {
  // No is tried first, then Yes, each with fresh files and a fresh window; form.reset() at the end
  // of the loop makes way for the next start.
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes saves" : "No discards");
    threeFiles();
    startIn(pics.path());
    // Negating the preview leaves an undo step, which makes the image count as changed.
    Negative(form->ImageProc1);
    ASSERT_TRUE(form->ImageProc1.CanUndo());
    fake.answers = {yes};
    fake.confirms.clear();
    select(1);
    ASSERT_EQ(fake.confirms.size(), 1u);
    EXPECT_EQ(fake.confirms[0], "The image, " + pic("A.jpg") + " has changed. Do you want to save your changes?");
    EXPECT_FALSE(form->ImageProc1.CanUndo());
    EXPECT_EQ(form->ImageView1->Bitmap().Width(), 7);  // b.JPG is shown either way
    const int first = readImage(pic("A.jpg")).firstByte;
    // A.jpg was written with 80. A save with Yes gives 255 - 80 = 175, and the margin of 3 allows
    // for JPEG loss.
    if (yes)
      EXPECT_NEAR(first, 255 - 80, 3);
    else
      EXPECT_NEAR(first, 80, 3);
    form.reset();
  }
}

TEST_F(FormBrowseTest, PendingFastEditsAreSavedIntoTheOldSelection) {
  // Four identical files; 1 to 3 are selected and 2.png is previewed, negated and given a pending
  // brightness of 40.9.
  for (const char* name : {"1.png", "2.png", "3.png", "4.png"}) writeImage(pic(name), 6, 4, 100);
  startIn(pics.path());
  // Files 1 to 3 selected, fast edits shown, and the preview also counts as changed.
  form->ThumbGrid1->BeginSelectImages();
  for (int i = 0; i < 3; ++i) form->ThumbGrid1->SelectImage(i);
  form->ThumbGrid1->EndSelectImages();
  form->ThumbGrid1ImageSelect(2);
  waitForPreview();
  Negative(form->ImageProc1);
  form->FastBrightness = 40.9f;
  form->FastEditPending = true;
  fake.answers = {true};
  select(3);
  // One question covers the whole selection; the changed preview is not asked about separately.
  ASSERT_EQ(fake.confirms.size(), 1u);  // only the group question
  EXPECT_EQ(fake.confirms[0], "The selected images have changed. Do you want to save your changes?");
  // With Yes, each selected file is written brighter than 100, and 4.png stays untouched. The
  // fast-edit state is then cleared and the brightness reset to 0.
  for (const char* name : {"1.png", "2.png", "3.png"}) EXPECT_GT(readImage(pic(name)).firstByte, 100) << name;
  EXPECT_EQ(readImage(pic("4.png")).firstByte, 100);
  EXPECT_FALSE(form->FastEditPending);
  EXPECT_EQ(form->FastBrightness, 0.0f);
  EXPECT_FALSE(form->ImageProc1.CanUndo());
}

TEST_F(FormBrowseTest, FastEditsWithACropFrameCropEveryFileToTheSameRectangle) {
  writeImage(pic("1.png"), 20, 16, 100);
  writeImage(pic("2.png"), 12, 9, 100);
  startIn(pics.path());
  // The first image is 20 x 16, and this selects the 8 x 6 rectangle starting at (10, 8).
  form->ImageView1->Select(10, 8, 18, 14);  // 8 x 6 at (10, 8) of the first image
  form->FastEditPending = true;
  form->SavePendingFastEdits({0, 1});
  const Loaded first = readImage(pic("1.png"));
  const Loaded second = readImage(pic("2.png"));
  EXPECT_EQ(first.width, 8);
  EXPECT_EQ(first.height, 6);
  // In the 12 x 9 second image the rectangle no longer fits at (10, 8), so it is moved to keep its
  // full 8 x 6 size.
  EXPECT_EQ(second.width, 8);  // moved inside the smaller image, not cut to its edge
  EXPECT_EQ(second.height, 6);
  // The preview is left on the last file as written, its frame still shown.
  EXPECT_EQ(form->ImageView1->Bitmap().Width(), 8);
  EXPECT_EQ(form->ImageView1->Bitmap().Height(), 6);
  EXPECT_TRUE(form->ImageView1->Selected());
  // The image I/O's file name shows the last file written is 2.png.
  EXPECT_EQ(form->ImageIO1.Params.FileName, QFile::encodeName(pic("2.png")).toStdString());
}

TEST_F(FormBrowseTest, CropFrameFollowsTheImageShape) {
  writeImage(pic("1 landscape.png"), 10, 8, 1);
  writeImage(pic("2 portrait.png"), 8, 10, 1);
  writeImage(pic("3 square.png"), 9, 9, 1);
  writeImage(pic("4 small.png"), 3, 2, 1);
  // The crop size is 6 x 4 (hex dwords), and the Select call makes a frame visible before the
  // selections.
  startIn(pics.path(), {"\"CropWidth\"=dword:00000006", "\"CropHeight\"=dword:00000004"});
  form->ImageView1->Select(0, 0, 2, 2);
  struct Case {
    int index;
    TCropFrame frame;  // as the preview reports it: right and bottom inclusive
  };
  // Each frame is centred and is turned upright when the image is not wider than tall. Portrait 8
  // x 10 gives a 4 x 6 frame at x 2..5, y 2..7. Square 9 x 9 also takes it upright: x (9 - 4) / 2
  // = 2, y (9 - 6) / 2 = 1. Landscape 10 x 8 gives x 2..7, y 2..5. The 3 x 2 image is smaller than
  // the frame, so the frame covers it whole.
  const Case cases[] = {{1, {2, 2, 5, 7}}, {2, {2, 1, 5, 6}}, {0, {2, 2, 7, 5}}, {3, {0, 0, 2, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    select(c.index);
    EXPECT_TRUE(form->ImageView1->Selected());
    EXPECT_EQ(form->CropFrame, c.frame);
  }
}

TEST_F(FormBrowseTest, SelectAllLeavesPreviewAndStatusAlone) {
  threeFiles();
  startIn(pics.path());
  trigger("PopSelectAll");
  // All three thumbnails are selected and the item index moves to the last one, but the status and
  // the selection snapshot keep the single file shown before.
  EXPECT_EQ(form->ThumbGrid1->GetMultiSelectedImagesCount(), 3);
  EXPECT_EQ(form->ThumbGrid1->ItemIndex(), 2);
  EXPECT_EQ(panel(1), "Selected: 1 of 3");
  EXPECT_EQ(form->SelectionSnapshot, std::vector<int>({0}));
}

TEST_F(FormBrowseTest, PaneRulesAndColumns) {
  threeFiles();
  startIn(pics.path());
  // The preview panel starts at 40 % of the window width, truncated: 1200 * 0.4 = 480.
  EXPECT_EQ(form->Panel1->width(), static_cast<int>(form->width() * 0.4));
  form->Splitter2->setSizes({50, form->Splitter2->width() - 50});
  form->resize(form->width() - 10, form->height());
  QCoreApplication::processEvents();
  // After the splitter is set to 50 and the window resized, the panel ends at 160, not 50.
  EXPECT_EQ(form->Panel1->width(), 160);

  trigger("TBSizeMedium");
  EXPECT_EQ(form->Settings.ThumbSize, 2);
  EXPECT_EQ(form->ThumbGrid1->ThumbWidth(), 200);
  // Medium thumbnails are 200 wide, and the column count is the grid width divided by 205.
  EXPECT_EQ(form->ThumbGrid1->GridWidth(), form->ThumbGrid1->width() / 205);
  EXPECT_TRUE(form->action("TBSizeMedium")->isChecked());
  EXPECT_FALSE(form->action("TBSizeSmall")->isChecked());

  form->Settings.PreviewDef = true;
  form->Settings.PreviewWidth = 250;
  form->Settings.PreviewHeight = 180;
  // With PreviewDef set, the stored preview size is applied on the next activation.
  form->FormActivate();
  EXPECT_EQ(form->Panel1->width(), 250);
  EXPECT_EQ(form->ImageView1->height(), 180);
}

TEST_F(FormBrowseTest, ClosedBoxOrDialogKeepsTheUserInTheirFolder) {
  threeFiles();
  QTemporaryDir other;
  writeImage(other.filePath("x.png"), 3, 3, 1);
  startIn(pics.path());
  openFolder(other.path());
  EXPECT_EQ(gridNames(), QStringList({"x.png"}));
  // The box closes through modalClosed(), which must not move the user back to the start folder.
  fake.information(form.get(), "any box");
  waitForPreview();
  EXPECT_EQ(form->DirectoryTreeView1->Directory(), other.path());
  EXPECT_EQ(gridNames(), QStringList({"x.png"}));
  // The settings dialog closed without a new start folder: OK and Cancel alike.
  for (const bool ok : {true, false}) {
    // OK and Cancel alike, with no new start folder, leave the folder and the grid as they were.
    settingsDialog([ok](TFormSettings& d) { ok ? d.ButtonOKClick() : d.reject(); });
    waitForPreview();
    EXPECT_EQ(form->DirectoryTreeView1->Directory(), other.path());
    EXPECT_EQ(gridNames(), QStringList({"x.png"}));
  }
}

TEST_F(FormBrowseTest, SettingsDialogAppliesItsValuesWhenItCloses) {
  threeFiles();
  QTemporaryDir other;
  writeImage(other.filePath("x.png"), 3, 3, 1);
  startIn(pics.path());
  trigger("TBSizeMedium");
  select(1);

  // The thumbnail width alone: the thumbnails take it at the current size factor, and the grid
  // keeps its content, selection and preview.
  QSize current;
  settingsDialog([&](TFormSettings& d) {
    // The preview size fields open holding the preview's current size.
    current = {d.EditWidth2->value(), d.EditHeight2->value()};
    d.EditWidth3->setValue(60);
    d.ButtonOKClick();
  });
  EXPECT_EQ(current, form->ImageView1->size());
  EXPECT_EQ(form->Settings.ThumbWidth, 60);
  // At the medium size factor of 2, a thumbnail width of 60 gives 120. The height stays at 200,
  // and the columns become the grid width divided by 125.
  EXPECT_EQ(form->ThumbGrid1->ThumbWidth(), 120);
  EXPECT_EQ(form->ThumbGrid1->ThumbHeight(), 200);
  EXPECT_EQ(form->ThumbGrid1->GridWidth(), form->ThumbGrid1->width() / 125);
  EXPECT_EQ(form->ThumbGrid1->ItemIndex(), 1);
  EXPECT_EQ(form->ImageView1->Bitmap().Width(), 7);  // b.JPG still shown

  // Cancel after edits changes nothing.
  settingsDialog([](TFormSettings& d) {
    d.EditWidth3->setValue(250);
    d.BoxShowFN->click();
    d.reject();
  });
  EXPECT_EQ(form->Settings.ThumbWidth, 60);
  EXPECT_TRUE(form->Settings.ShowFN);
  EXPECT_EQ(form->ThumbGrid1->ImageBottomText(1), "b.JPG");

  // A caption switched off: the grid is filled again without it, its first thumbnail selected
  // and the preview left empty.
  settingsDialog([](TFormSettings& d) {
    d.BoxShowFN->click();
    d.ButtonOKClick();
  });
  // Turning the file name caption off fills the grid again, selects the first thumbnail and leaves
  // the preview empty.
  EXPECT_EQ(gridNames(), QStringList({"A.jpg", "b.JPG", "c.png"}));
  EXPECT_EQ(form->ThumbGrid1->ImageBottomText(1), "");
  EXPECT_EQ(form->ThumbGrid1->ImageTopText(1), "2");
  EXPECT_EQ(form->ThumbGrid1->ItemIndex(), 0);
  EXPECT_TRUE(form->ImageView1->Bitmap().empty());

  // The default preview size, applied at once.
  settingsDialog([](TFormSettings& d) {
    d.BoxPreviewDef->click();
    d.EditWidth1->setValue(260);
    d.EditHeight1->setValue(170);
    d.ButtonOKClick();
  });
  // With the default preview size chosen, the new size takes effect as the dialog closes.
  EXPECT_EQ(form->Panel1->width(), 260);
  EXPECT_EQ(form->ImageView1->height(), 170);

  // A new start folder: the folder list goes there as the window becomes active again.
  settingsDialog([&](TFormSettings& d) {
    d.DirectoryEdit1->setText(other.path());
    d.ButtonOKClick();
  });
  // The move to the new start folder happens on reactivation and ends with a preview read, which
  // is waited for here.
  waitForPreview();
  EXPECT_EQ(form->DirectoryTreeView1->Directory(), other.path());
  EXPECT_EQ(gridNames(), QStringList({"x.png"}));
  // ... and only then: back in the first folder, the next box leaves the user there.
  openFolder(pics.path());
  // The start folder was used once, so a later closed box must not send the user there again.
  fake.information(form.get(), "any box");
  EXPECT_EQ(gridNames(), QStringList({"A.jpg", "b.JPG", "c.png"}));

  // A start folder that does not exist is kept, and nothing moves.
  settingsDialog([](TFormSettings& d) {
    d.DirectoryEdit1->setText(QStringLiteral("/no/such/folder"));
    d.ButtonOKClick();
  });
  // A start folder that does not exist is still stored, but the folder list stays where it was.
  EXPECT_EQ(form->Settings.FolderStart, "/no/such/folder");
  EXPECT_EQ(form->DirectoryTreeView1->Directory(), pics.path());
}

TEST_F(FormBrowseTest, FolderChangeWithAChangedImageAsksBeforeLeaving) {
  threeFiles();
  QTemporaryDir other;
  writeImage(other.filePath("x.png"), 3, 3, 200);
  // Started without a start folder, the window reaches the pictures only through openFolder.
  start();
  openFolder(pics.path());
  Negative(form->ImageProc1);
  fake.answers = {true};
  openFolder(other.path());
  ASSERT_EQ(fake.confirms.size(), 1u);
  // Yes saves the negated A.jpg before the folder changes, and x.png in the new folder is
  // untouched.
  EXPECT_NEAR(readImage(pic("A.jpg")).firstByte, 255 - 80, 3);
  EXPECT_EQ(readImage(other.filePath("x.png")).firstByte, 200);
  EXPECT_EQ(gridNames(), QStringList({"x.png"}));
}

TEST_F(FormBrowseTest, ExitAsksOnlyTheGroupQuestionAndNoLeavesFilesAlone) {
  threeFiles();
  startIn(pics.path());
  Negative(form->ImageProc1);
  form->FastEditPending = true;
  form->FastBrightness = 30;
  fake.answers = {false};
  trigger("ItemExit");
  ASSERT_EQ(fake.confirms.size(), 1u);
  // With an image and a fast edit both pending, exit asks one question naming the selection. The
  // No answer leaves A.jpg at 80, and the window still closes.
  EXPECT_TRUE(fake.confirms[0].startsWith("The selected images, ")) << fake.confirms[0].toStdString();
  EXPECT_TRUE(fake.confirms[0].endsWith(" have changed. Do you want to save your changes?"));
  EXPECT_NEAR(readImage(pic("A.jpg")).firstByte, 80, 3);
  EXPECT_FALSE(form->isVisible());
}

TEST_F(FormBrowseTest, EveryWayOfClosingSavesTheSettings) {
  threeFiles();
  startIn(pics.path());
  trigger("TBSizeLarge");
  Negative(form->ImageProc1);
  // close() asks nothing and discards the negation, yet the settings are written, including
  // ThumbSize 3 for large thumbnails.
  form->close();  // the title bar's way: no question
  EXPECT_TRUE(fake.confirms.empty());
  std::ifstream reg(userReg().toStdString());
  const std::string text((std::istreambuf_iterator<char>(reg)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"ThumbSize\"=dword:00000003"), std::string::npos) << text;
  EXPECT_NEAR(readImage(pic("A.jpg")).firstByte, 80, 3);
}

TEST_F(FormBrowseTest, SaveWritesThePreviewBackAndClearsTheChange) {
  threeFiles();
  startIn(pics.path());
  Negative(form->ImageProc1);
  // The enabled state of Save is read while the File menu is open, and the menu is hidden again
  // before the command runs.
  form->menu("TBFile")->popup(QPoint(0, 0));
  EXPECT_TRUE(form->action("TBSave")->isEnabled());
  form->menu("TBFile")->hide();
  trigger("TBSave");
  EXPECT_FALSE(form->ImageProc1.CanUndo());
  // Save writes the negated preview back, clears the undo step and so disables Save.
  EXPECT_NEAR(readImage(pic("A.jpg")).firstByte, 255 - 80, 3);
  form->menu("TBFile")->popup(QPoint(0, 0));
  EXPECT_FALSE(form->action("TBSave")->isEnabled());
  form->menu("TBFile")->hide();
}

}  // namespace
}  // namespace pictaro

namespace pictaro {
namespace {

TEST_F(FormBrowseTest, FastEditKeysReachTheWindowBeforeTheFocusedGrid) {
  writeImage(pic("1.png"), 40, 30, 100);
  writeImage(pic("2.png"), 40, 30, 100);
  // Crop frame 20 x 10 (0x14 by 0x0a) and a step of 3 pixels for the arrow keys.
  startIn(pics.path(),
          {"\"CropWidth\"=dword:00000014", "\"CropHeight\"=dword:0000000a", "\"CropStep\"=dword:00000003"});
  select(0);
  form->activateWindow();
  // Key clicks only reach the focused grid once the window is really active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->ThumbGrid1->setFocus();
  QWidget* grid = QApplication::focusWidget();
  ASSERT_NE(grid, nullptr);

  QTest::keyClick(grid, Qt::Key_Plus, Qt::ShiftModifier | Qt::KeypadModifier);
  QTest::keyClick(grid, Qt::Key_Plus, Qt::ShiftModifier | Qt::KeypadModifier);
  // Two presses of Shift with keypad plus give a brightness of 4, so each press adds 2, and a
  // pending edit that can be undone.
  EXPECT_EQ(form->FastBrightness, 4.0f);
  EXPECT_TRUE(form->FastEditPending);
  EXPECT_TRUE(form->ImageProc1.CanUndo());

  QTest::keyClick(grid, Qt::Key_C, Qt::AltModifier);
  // Alt+C shows the 20 x 10 frame centred in the 40 x 30 image: x (40 - 20) / 2 = 10 to 29, y (30
  // - 10) / 2 = 10 to 19.
  EXPECT_EQ(form->CropFrame, (TCropFrame{10, 10, 29, 19}));
  // A frame shown: the arrow moves it and is kept from the grid, whose picture stays.
  QTest::keyClick(grid, Qt::Key_Right);
  // The right arrow moves the frame by the step of 3 to x 13..32, and the grid's index stays at 0.
  EXPECT_EQ(form->CropFrame, (TCropFrame{13, 10, 32, 19}));
  EXPECT_EQ(form->ThumbGrid1->ItemIndex(), 0);

  // Escape drops the pending edits, the undo step and the frame, and nothing is written to 1.png.
  QTest::keyClick(grid, Qt::Key_Escape);
  EXPECT_FALSE(form->FastEditPending);
  EXPECT_FALSE(form->ImageProc1.CanUndo());
  EXPECT_FALSE(form->ImageView1->Selected());
  EXPECT_EQ(readImage(pic("1.png")).firstByte, 100);
}

}  // namespace
}  // namespace pictaro
