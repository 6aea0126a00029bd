// The editing commands against a stand-in for the main window: Save, Undo Changes and their menu
// rules, the unsaved-changes questions, and the fast edits written into a group of files.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/ModalTesting.h"
#include "app/TestFiles.h"
#include "app/editing/WindowlessEditHost.h"
#include "editing/EditSession.h"
#include "editing/FormFastEditProgress.h"
#include "editing/SaveFileTypes.h"
#include "imaging/IEError.h"
#include "imaging/codecs/Exif.h"
#include "imaging/codecs/JpegTransform.h"
#include "imaging/ops/ColorModes.h"
#include "imaging/ops/Resample.h"
#include "imaging/ops/Tone.h"
#include "shell/Messages.h"
#include "app/editing/PixelTesting.h"

namespace pictaro {
namespace {

using test::samePixels;

using FakeMessages = test::ScriptedMessages;

// The main window's side over a window-less view; every call the commands make is recorded.
class FakeHost : public WindowlessEditHost {
 public:
  // Bounds are inclusive: {0, 0, 3, 2} is 4 wide and 3 high.
  std::optional<TCropFrame> frame;  // the preview's selection bounds, inclusive
  // The file of each thumbnail, by index.
  std::vector<std::string> grid;
  // selected is the thumbnail selection now; snapshot is an earlier one, taken at the time the
  // group was shown.
  std::vector<int> selected, snapshot;
  // Index of the thumbnail whose file is in the preview.
  int shown = 0;
  TFastEditState fast;
  std::vector<int> reloaded;
  // Each thumbnail replaced from a file, as (index, file).
  std::vector<std::pair<int, std::string>> replaced;
  // Enabled state of each menu item, by item name.
  std::map<QString, bool> items;
  int readsStopped = 0;
  int gridCount = 1;
  int folderReads = 0;

  std::optional<TCropFrame> cropFrame() const override { return frame; }
  void removeCropFrame() override { frame.reset(); }
  void stopPreviewRead() override { ++readsStopped; }
  void selectInPreview(const TSelectRect& rect) override {
    // The rectangle is clamped to the image before it becomes an inclusive frame, so a frame never
    // reaches past the picture.
    frame = toCropFrame(clampToImage(rect, view.Bitmap.Width(), view.Bitmap.Height()));
  }
  void setSelectionGridCount(int count) override { gridCount = count; }
  std::string status;
  // Records the file together with the width in the reader's parameters, so tests can see the size
  // as last read or written.
  void showFileStatus(const std::string& file) override { status = file + " " + std::to_string(io.Params.Width); }
  // A new image drops the old frame and selects the given rectangle, if any, on the new one.
  void showInPreview(TIEBitmap image, std::optional<TSelectRect> rect) override {
    view.Bitmap = std::move(image);
    frame.reset();
    if (rect) selectInPreview(*rect);
  }
  void selectAllThumbnails() override {
    selected = {};
    // Selects every index in the grid.
    for (int i = 0; i < static_cast<int>(grid.size()); ++i) selected.push_back(i);
  }
  std::vector<int> selectedThumbnails() const override { return selected; }
  std::vector<int> selectionSnapshot() const override { return snapshot; }
  int previewIndex() const override { return shown; }
  std::string thumbnailFile(int index) const override {
    // An index outside the grid gives an empty name.
    return index >= 0 && index < static_cast<int>(grid.size()) ? grid[index] : std::string();
  }
  void reloadThumbnail(int index) override { reloaded.push_back(index); }
  void setThumbnailFromFile(int index, const std::string& file) override { replaced.emplace_back(index, file); }
  TFastEditState fastEdits() const override { return fast; }
  void setFastEdits(const TFastEditState& state) override { fast = state; }
  void rereadFolder() override { ++folderReads; }
  void setItemEnabled(const QString& name, bool enabled) override { items[name] = enabled; }
};

void writeFlat(const std::string& file, int width, int height, std::uint8_t value) {
  TIEBitmap bitmap(width, height, ie24RGB);
  // Every byte of each row, width * 3 of them, gets the same value.
  for (int y = 0; y < height; ++y) std::fill_n(bitmap.Scanline(y), width * 3, value);
  TImageIO io;
  io.SaveToFile(file, bitmap);
}

struct Read {
  int width = 0, height = 0, first = -1;
};
Read readBack(const std::string& file) {
  TIEBitmap bitmap;
  TImageIO io;
  io.LoadFromFile(file, bitmap);
  // first is the top-left pixel's channel 0.
  return {bitmap.Width(), bitmap.Height(), bitmap.Scanline(0)[0]};
}

// A flat 100 after the engine's brightness adjustment by `brightness`.
int brightened(int brightness) {
  TIEBitmapView view;
  view.Bitmap = TIEBitmap(1, 1, ie24RGB);
  view.Bitmap.Scanline(0)[0] = 100;
  TImageProc proc;
  proc.AttachedView = &view;
  AdjustBrightnessContrastSaturation(proc, brightness, 0, 0);
  return view.Bitmap.Scanline(0)[0];
}

class EditSessionTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  FakeMessages fake;
  FakeHost host;
  TEditSession session{host};

  // Every test starts with the scripted messages installed, and the seam is cleared afterwards.
  void SetUp() override { setMessages(&fake); }
  void TearDown() override { setMessages(nullptr); }

  std::string file(const char* name) const {
    // encodeName gives the path in the file system's encoding.
    return QFile::encodeName(dir.filePath(QString::fromLatin1(name))).toStdString();
  }

  // Four flat files in the grid, the third one in the preview.
  void fourFiles() {
    for (const char* name : {"0.png", "1.png", "2.png", "3.png"}) {
      writeFlat(file(name), 8, 6, 100);
      host.grid.push_back(file(name));
    }
    // Loading through host.io makes the third file the one the preview's parameters name.
    host.io.LoadFromFile(host.grid[2], host.view.Bitmap);
    host.shown = 2;
  }
};

TEST_F(EditSessionTest, SaveWritesThePreviewBackOrLeavesEverythingWhenItCannot) {
  fourFiles();
  // The negative turns the flat 100 into 155, which is what the save must write.
  Negative(host.proc);
  session.save();
  EXPECT_EQ(readBack(host.grid[2]).first, 155);
  // Only the preview's thumbnail, index 2, is replaced from the saved file.
  EXPECT_EQ(host.replaced, (std::vector<std::pair<int, std::string>>{{2, host.grid[2]}}));
  EXPECT_FALSE(host.proc.CanUndo());

  Negative(host.proc);
  // A file name in a folder that does not exist makes the write fail.
  host.io.Params.FileName = file("no such folder/2.png");
  EXPECT_THROW(session.save(), std::exception);
  EXPECT_TRUE(host.proc.CanUndo());  // still modified
  // After the failed write no thumbnail is replaced and the edit stays undoable.
  EXPECT_EQ(host.replaced.size(), 1u);
}

TEST_F(EditSessionTest, UndoAndTheMenusFollowTheModifiedState) {
  fourFiles();
  // The menu items are only set when their popups are opened, so both popups are opened before
  // each check.
  session.filePopup();
  session.editPopup();
  EXPECT_FALSE(host.items["TBSave"]);
  EXPECT_FALSE(host.items["TBUndo"]);

  Negative(host.proc);
  Negative(host.proc);  // one undo level: Undo brings back the first edit
  session.filePopup();
  session.editPopup();
  EXPECT_TRUE(host.items["TBSave"]);
  EXPECT_TRUE(host.items["TBUndo"]);
  // Two negatives give 100 again; undoing the second brings back the state after the first, 155.
  session.undo();
  EXPECT_EQ(host.view.Bitmap.Scanline(0)[0], 155);
  EXPECT_FALSE(host.proc.CanUndo());
  EXPECT_TRUE(host.items["TBUndo"]);  // an undo that worked leaves the item alone

  // An undo with nothing to undo disables the item and leaves the image.
  session.undo();
  EXPECT_FALSE(host.items["TBUndo"]);
  EXPECT_EQ(host.view.Bitmap.Scanline(0)[0], 155);
}

TEST_F(EditSessionTest, FastEditsGoToTheGroupTheyWereShownFor) {
  const struct {
    const char* what;
    // Selection writes to the snapshot taken when the group was shown, Exit to the thumbnails
    // selected now, and a No answer writes nothing.
    TUnsavedContext context;
    bool yes, cropPersist;
    std::vector<int> written;
    bool frameKept;
  } cases[] = {
      {"selection, Yes: the snapshot", TUnsavedContext::Selection, true, true, {0, 1}, true},
      {"exit, Yes: the thumbnails selected now", TUnsavedContext::Exit, true, true, {3}, false},
      {"selection, No: nothing", TUnsavedContext::Selection, false, false, {}, false},
  };
  // Brightness 20 and 21 must differ, or the check that 20.7 is truncated would prove nothing.
  ASSERT_NE(brightened(20), brightened(21));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh host, scripted answers and session for each case.
    FakeHost fresh;
    FakeMessages answers;
    answers.answers = {c.yes};
    setMessages(&answers);
    TEditSession s(fresh);
    for (const char* name : {"0.png", "1.png", "2.png", "3.png"}) {
      writeFlat(file(name), 8, 6, 100);
      fresh.grid.push_back(file(name));
    }
    fresh.snapshot = {0, 1};
    fresh.selected = {3};
    // Brightness 20.7 pending for the group, with no file written yet.
    fresh.fast = {20.7f, 0.0f, true, {}};
    // A frame of 4 by 3, so each written file comes out 4 wide.
    fresh.frame = TCropFrame{0, 0, 3, 2};
    fresh.prefs.CropPersist = c.cropPersist;
    fresh.view.Bitmap = TIEBitmap(8, 6, ie24RGB);
    Negative(fresh.proc);  // the preview also counts as changed: only the group is asked about

    s.settleUnsavedChanges(c.context);
    // Only one question, and it is about the group.
    ASSERT_EQ(answers.confirms.size(), 1u);
    EXPECT_NE(answers.confirms[0].indexOf("The selected images"), -1);
    std::sort(fresh.reloaded.begin(), fresh.reloaded.end());  // in the order the workers finish
    EXPECT_EQ(fresh.reloaded, c.written);
    for (int i = 0; i < 4; ++i) {
      const bool written = std::find(c.written.begin(), c.written.end(), i) != c.written.end();
      const Read r = readBack(fresh.grid[i]);
      // Written files are cropped to 4 wide and brightened; the others keep 8 and 100.
      EXPECT_EQ(r.width, written ? 4 : 8) << i;
      EXPECT_EQ(r.first, written ? brightened(20) : 100) << i;  // 20.7 truncated
    }
    // The pending edits are dropped whatever the answer.
    EXPECT_EQ(fresh.fast, TFastEditState{});
    EXPECT_FALSE(fresh.proc.CanUndo());
    // The frame is kept only when the answer is Yes and the crop is set to persist.
    EXPECT_EQ(fresh.frame.has_value(), c.frameKept);
    setMessages(&fake);
  }
}

TEST_F(EditSessionTest, AFailedSaveInTheQuestionIsShownAndTheAnswerStillCarriedOut) {
  fourFiles();
  // The second of the group's files does not exist, so its save fails.
  host.grid[1] = file("gone.png");
  host.snapshot = {0, 1, 3};
  host.fast = {10.0f, 0.0f, true, {}};
  fake.answers = {true};
  session.settleUnsavedChanges(TUnsavedContext::Selection);
  ASSERT_EQ(fake.errors.size(), 1u);
  // The one error names the file that failed.
  EXPECT_NE(fake.errors[0].indexOf("gone.png"), -1) << fake.errors[0].toStdString();
  EXPECT_GT(readBack(host.grid[0]).first, 100);
  // No file is started after the failure; the last one may already be in hand on the other
  // worker, and is then reported as saved.
  const bool lastWritten = readBack(host.grid[3]).first > 100;
  std::sort(host.reloaded.begin(), host.reloaded.end());
  EXPECT_EQ(host.reloaded, lastWritten ? std::vector<int>({0, 3}) : std::vector<int>({0}));
  // The trailing newline rules out a list that goes on with ", 3.png".
  EXPECT_NE(fake.errors[0].indexOf(lastWritten ? "Saved: 0.png, 3.png" : "Saved: 0.png\n"), -1)
      << fake.errors[0].toStdString();
  // In this question the pending edits are dropped even after a failure, unlike Enter, which keeps
  // the unwritten files pending.
  EXPECT_EQ(host.fast, TFastEditState{});
}

TEST_F(EditSessionTest, TheBatchLeavesThePreviewOnTheLastFile) {
  fourFiles();
  // The last file is replaced by a smaller one, 5 by 3.
  writeFlat(host.grid[3], 5, 3, 100);
  host.fast = {0.0f, 0.0f, true, {}};
  host.frame = TCropFrame{1, 1, 6, 4};  // 6 x 4
  // The preview read is stopped once for the whole batch.
  session.savePendingFastEdits({0, 3});
  EXPECT_EQ(host.readsStopped, 1);
  EXPECT_EQ(host.io.Params.FileName, host.grid[3]);
  EXPECT_EQ(host.view.Bitmap.Width(), 5);  // the whole of the smaller last file
  EXPECT_EQ(host.view.Bitmap.Height(), 3);
  ASSERT_TRUE(host.frame);
  // The 6 by 4 frame does not fit the 5 by 3 last file, so that file is written whole and the
  // frame reselected over all of it: {0, 0, 4, 2}.
  EXPECT_EQ(*host.frame, (TCropFrame{0, 0, 4, 2}));
  // The first file is cropped to the frame's width of 6.
  EXPECT_EQ(readBack(host.grid[0]).width, 6);
}

// ---- rotations, flips and the lossless JPEG save ------------------------------------------------

// A noisy JPEG of whole 16 x 16 blocks (or not), so that encoding it again shows.
std::vector<std::uint8_t> noisyJpeg(const std::string& file, int width, int height) {
  TIEBitmap bitmap(width, height, ie24RGB);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width * 3; ++x) bitmap.Scanline(y)[x] = static_cast<std::uint8_t>((x * 37 + y * 91) ^ (x * y));
  TImageIO io;
  io.SaveToFile(file, bitmap);
  QFile f(QString::fromStdString(file));
  f.open(QIODevice::ReadOnly);
  const QByteArray bytes = f.readAll();
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

TIEBitmap decoded(const std::string& file) {
  TIEBitmap bitmap;
  TImageIO io;
  io.LoadFromFile(file, bitmap);
  return bitmap;
}


int maxDifference(const TIEBitmap& a, const TIEBitmap& b) {
  // A size mismatch returns 256, more than any byte can differ, so every tolerance check fails on
  // it.
  if (a.Width() != b.Width() || a.Height() != b.Height()) return 256;
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width() * 3; ++x) worst = std::max(worst, std::abs(a.Scanline(y)[x] - b.Scanline(y)[x]));
  return worst;
}

class LosslessSaveTest : public EditSessionTest {
 protected:
  std::string path;
  std::vector<std::uint8_t> original;

  void load(int width = 64, int height = 48) {
    path = file("photo.jpg");
    original = noisyJpeg(path, width, height);
    host.io.LoadFromFile(path, host.view.Bitmap);
    // Called after the preview is read; the replaced-file test shows that a file changed before
    // this call is not turned losslessly.
    session.previewLoadedFromFile();
  }
  // What the file decodes to when turned by `op` in its blocks.
  TIEBitmap losslessly(TIEOrientationOp op) const {
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(codecs::transformJpegLossless(original.data(), original.size(), op, out));
    TIEBitmap bitmap;
    TImageIO io;
    io.LoadFromMemory(out.data(), out.size(), bitmap);
    return bitmap;
  }
};

TEST_F(LosslessSaveTest, QuarterTurnsAndFlipsAloneAreSavedLosslessly) {
  const struct {
    const char* what;
    std::function<void(TEditSession&, FakeHost&)> edit;
    // The turn or flip a lossless save must amount to; none means the preview is encoded again.
    std::optional<TIEOrientationOp> lossless;  // none: encoded again
  } cases[] = {
      {"rotate 90", [](TEditSession& s, FakeHost&) { s.rotate(90); }, TIEOrientationOp::turn(1)},
      {"rotate 270, flip",
       [](TEditSession& s, FakeHost&) {
         s.rotate(270);
         s.flip(fdVertical);
       },
       TIEOrientationOp::turn(3).then(TIEOrientationOp::flip(false))},
      {"rotate 90, flip, undo",
       [](TEditSession& s, FakeHost&) {
         s.rotate(90);
         s.flip(fdHorizontal);
         s.undo();
       },
       TIEOrientationOp::turn(1)},
      {"flip twice",
       [](TEditSession& s, FakeHost&) {
         s.flip(fdHorizontal);
         s.flip(fdHorizontal);
       },
       TIEOrientationOp()},
      {"rotate 90, resize",
       [](TEditSession& s, FakeHost& h) {
         s.rotate(90);
         Resample(h.proc, 24, 32, rfFastLinear);
       },
       std::nullopt},
      {"rotate 90, resize, undo",
       [](TEditSession& s, FakeHost& h) {
         s.rotate(90);
         Resample(h.proc, 24, 32, rfFastLinear);
         s.undo();
       },
       TIEOrientationOp::turn(1)},
      {"resize, rotate 90, undo",
       [](TEditSession& s, FakeHost& h) {
         Resample(h.proc, 32, 24, rfFastLinear);
         s.rotate(90);
         s.undo();
       },
       std::nullopt},
      {"rotate 180, negative",
       [](TEditSession& s, FakeHost& h) {
         s.rotate(180);
         Negative(h.proc);
       },
       std::nullopt},
      // Pixels changed behind the processing object's back: the picture check catches it.
      {"rotate 90, a pixel written directly",
       [](TEditSession& s, FakeHost& h) {
         s.rotate(90);
         h.view.Bitmap.Scanline(3)[4] ^= 0x40;
       },
       std::nullopt},
      {"rotate 90, the file replaced meanwhile",
       [](TEditSession& s, FakeHost& h) {
         s.rotate(90);
         noisyJpeg(h.io.Params.FileName, 64, 48);
       },
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    load();
    c.edit(session, host);
    // The preview as shown before saving, to compare the re-encoded file with.
    const TIEBitmap shown = host.view.Bitmap.copy();
    session.save();
    EXPECT_FALSE(host.proc.CanUndo());
    const TIEBitmap saved = decoded(path);
    EXPECT_EQ(saved.Width(), shown.Width());
    EXPECT_EQ(saved.Height(), shown.Height());
    if (c.lossless) {
      EXPECT_TRUE(samePixels(saved, losslessly(*c.lossless)));
    } else {
      // Encoded from the preview: close to it, but not the blocks of the file moved about.
      EXPECT_LE(maxDifference(saved, shown), 80);
      // Only a preview turned by a quarter is 48 by 64; there the re-encoded file must differ from
      // the lossless turn.
      if (saved.Width() == 48 && saved.Height() == 64) {
        EXPECT_FALSE(samePixels(saved, losslessly(TIEOrientationOp::turn(1))));
      }
    }
  }
}

// With one undo level, an undo after a single edit leaves the preview as loaded; after two edits
// it leaves the first one in place.
TEST_F(EditSessionTest, UndoingTheSecondOfTwoEditsLeavesThePreviewModified) {
  const struct {
    const char* what;
    std::function<void(TEditSession&, FakeHost&)> edit;
    bool modified;
  } cases[] = {
      {"rotate, undo",
       [](TEditSession& s, FakeHost&) {
         s.rotate(90);
         s.undo();
       },
       false},
      {"negative, undo",
       [](TEditSession& s, FakeHost& h) {
         Negative(h.proc);
         s.undo();
       },
       false},
      {"rotate, flip, undo",
       [](TEditSession& s, FakeHost&) {
         s.rotate(90);
         s.flip(fdHorizontal);
         s.undo();
       },
       true},
      {"negative, negative, undo",
       [](TEditSession& s, FakeHost& h) {
         Negative(h.proc);
         Negative(h.proc);
         s.undo();
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // fourFiles appends to the grid, so it is emptied before each case.
    host.grid.clear();
    fourFiles();
    session.previewLoadedFromFile();
    c.edit(session, host);
    // One undo level is used up in every case.
    EXPECT_FALSE(host.proc.CanUndo());
    session.filePopup();
    EXPECT_EQ(host.items["TBSave"], c.modified);
    EXPECT_EQ(session.modified(), c.modified);
  }
  // Saved, the file holds what the preview shows (the first negative): no longer modified.
  session.save();
  EXPECT_FALSE(session.modified());
  // The first negative turned 100 into 155.
  EXPECT_EQ(readBack(host.grid[2]).first, 155);
}

TEST_F(LosslessSaveTest, AFileReplacedWhileThePreviewWasReadIsNotTrusted) {
  path = file("photo.jpg");
  original = noisyJpeg(path, 64, 48);
  host.io.LoadFromFile(path, host.view.Bitmap);
  noisyJpeg(path, 64, 48);  // the same bytes, but another file than the one decoded
  session.previewLoadedFromFile();
  session.rotate(90);
  session.save();
  EXPECT_FALSE(samePixels(decoded(path), losslessly(TIEOrientationOp::turn(1))));
}

// The second save turns what the first one wrote, so the file equals two quarter turns of the
// original.
TEST_F(LosslessSaveTest, SavingTwiceTurnsTheFileAgainFromWhatTheFirstSaveWrote) {
  load();
  session.rotate(90);
  session.save();
  session.rotate(90);
  session.save();
  EXPECT_TRUE(samePixels(decoded(path), losslessly(TIEOrientationOp::turn(2))));
}

TEST_F(LosslessSaveTest, PartialEdgeBlocksAreEncodedAgainAtTheShownSize) {
  // 67 by 45 is not made of whole 16 by 16 blocks, so the turned file is encoded again at 45 by
  // 67.
  load(67, 45);
  session.rotate(90);
  session.save();
  const TIEBitmap saved = decoded(path);
  EXPECT_EQ(saved.Width(), 45);
  EXPECT_EQ(saved.Height(), 67);
  EXPECT_LE(maxDifference(saved, host.view.Bitmap), 80);
}

TEST_F(LosslessSaveTest, APictureTurnedUprightAtLoadIsWrittenUpright) {
  path = file("sideways.jpg");
  original = noisyJpeg(path, 64, 48);
  // An EXIF block of one tag: orientation 6, the picture stored a quarter turn anticlockwise.
  const exif::Block block = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
  // The block goes into the file's bytes in memory, which are then written back to the file.
  exif::writeIntoFile(original, block);
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(reinterpret_cast<const char*>(original.data()), static_cast<qint64>(original.size()));
  f.close();
  // With orientation adjusting on, the sideways picture is read upright, 48 wide.
  host.io.Params.EnableAdjustOrientation = true;
  host.io.LoadFromFile(path, host.view.Bitmap);
  ASSERT_EQ(host.view.Bitmap.Width(), 48);
  session.previewLoadedFromFile();

  session.flip(fdHorizontal);
  const TIEBitmap shown = host.view.Bitmap.copy();
  session.save();
  TImageIO io;
  TIEBitmap saved;
  io.LoadFromFile(path, saved);
  EXPECT_EQ(io.Params.EXIF_AppliedOrientation, 1);  // stored upright, orientation 1
  // The saved pixels equal the stored picture turned as its orientation tag says and then flipped.
  EXPECT_TRUE(samePixels(saved, losslessly(TIEOrientationOp::fromExif(6).then(TIEOrientationOp::flip(true)))));
  EXPECT_LE(maxDifference(saved, shown), 3);
}

// ---- the fast-edit keys ------------------------------------------------------------------------

constexpr Qt::KeyboardModifiers kShiftPad = Qt::ShiftModifier | Qt::KeypadModifier;

// Watches the windows the commands show: records each one's name, and with `cancelAtOnce` presses
// the progress dialog's Cancel as it appears, before the batch starts.
class DialogWatch : public QObject {
 public:
  std::vector<QString> dialogs;
  bool cancelAtOnce = false;
  DialogWatch() { qApp->installEventFilter(this); }
  ~DialogWatch() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only top-level widgets count; child widgets being shown are ignored.
    if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
      dialogs.push_back(watched->objectName());
      // Cancel is pressed on the Show event itself, before any file is written.
      if (auto* progress = qobject_cast<TFormFastEditProgress*>(watched); progress && cancelAtOnce)
        progress->BtnCancel->click();
    }
    // Returning false lets every event go on to its target.
    return false;
  }
};

class FastKeysTest : public EditSessionTest {
 protected:
  DialogWatch watch;
  void press(int key, Qt::KeyboardModifiers mods, int times = 1) {
    // Each press is handed to the session's key handler with no mouse button held.
    for (int i = 0; i < times; ++i) session.keyDown(key, mods, Qt::NoButton);
  }
  // `count` flat files of 100 in the grid, all selected; the first in the preview.
  void files(int count, int width = 8, int height = 6) {
    for (int i = 0; i < count; ++i) {
      const std::string name = file((std::to_string(i) + ".png").c_str());
      writeFlat(name, width, height, 100);
      host.grid.push_back(name);
      host.selected.push_back(i);
    }
    // The first file is read into the preview.
    host.io.LoadFromFile(host.grid[0], host.view.Bitmap);
  }
};

TEST_F(FastKeysTest, BrightnessKeysRenderFromTheImageBeforeTheFirstKey) {
  files(1);
  // Each Shift+keypad plus adds 2 to the brightness, so three give 6.
  press(Qt::Key_Plus, kShiftPad, 3);
  EXPECT_EQ(host.fast, (TFastEditState{6.0f, 0.0f, true, {}}));
  EXPECT_EQ(host.view.Bitmap.Scanline(0)[0], brightened(6));  // once by 6, not three times by 2
  // Ctrl+keypad plus adds 2 to the second value; keypad plus alone does nothing.
  press(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
  press(Qt::Key_Plus, Qt::KeypadModifier);  // no modifier: nothing
  EXPECT_EQ(host.fast, (TFastEditState{6.0f, 2.0f, true, {}}));
  // All the keys share one undo entry, and undoing it gives back the untouched 100.
  EXPECT_EQ(host.proc.UndoCount(), 1);
  host.proc.Undo(false);
  EXPECT_EQ(host.view.Bitmap.Scanline(0)[0], 100);  // the one entry is the untouched image
}

TEST_F(FastKeysTest, EnterWritesEverySelectedFileAndResets) {
  files(2);
  host.fast = {10.0f, 0.0f, true, {}};
  host.proc.AutoUndo = true;
  // AutoUndo on, so the negative leaves an undo entry for Enter to clear.
  Negative(host.proc);  // something to undo, which Enter clears
  press(Qt::Key_Return, {});
  for (int i = 0; i < 2; ++i) EXPECT_EQ(readBack(host.grid[i]).first, brightened(10)) << i;
  std::vector<int> reloaded = host.reloaded;
  std::sort(reloaded.begin(), reloaded.end());
  EXPECT_EQ(reloaded, std::vector<int>({0, 1}));
  EXPECT_EQ(host.fast, TFastEditState{});
  EXPECT_FALSE(host.proc.CanUndo());
  EXPECT_EQ(host.io.Params.FileName, host.grid[1]);  // the preview ends on the last file
  // The status tells the last file and its width of 8.
  EXPECT_EQ(host.status, host.grid[1] + " 8");
  // Two files show no progress dialog; the five-file test does show one.
  EXPECT_TRUE(watch.dialogs.empty());  // a short batch shows no progress
  EXPECT_TRUE(fake.errors.empty());
}

TEST_F(FastKeysTest, EnterWithAFrameCropsAndRemovesItUnlessItPersists) {
  for (const bool persist : {false, true}) {
    SCOPED_TRACE(persist);
    FakeHost fresh;
    TEditSession s(fresh);
    const std::string name = file(persist ? "p.png" : "q.png");
    writeFlat(name, 40, 30, 100);
    fresh.grid = {name};
    fresh.selected = {0};
    fresh.io.LoadFromFile(name, fresh.view.Bitmap);
    fresh.prefs.CropPersist = persist;
    fresh.prefs.CropWidth = 20;
    fresh.prefs.CropHeight = 10;
    fresh.prefs.CropGrid = 3;
    // Alt+C places a 20 by 10 frame centred in the 40 by 30 image: left (40 - 20) / 2 = 10, top
    // (30 - 10) / 2 = 10, so the inclusive right and bottom are 29 and 19.
    s.keyDown(Qt::Key_C, Qt::AltModifier, Qt::NoButton);
    EXPECT_EQ(fresh.gridCount, 3);
    ASSERT_TRUE(fresh.frame);
    EXPECT_EQ(*fresh.frame, (TCropFrame{10, 10, 29, 19}));
    // Alt+Left moves the frame one pixel left and returns true, so the key is not passed on to the
    // thumbnail grid.
    EXPECT_TRUE(s.keyDown(Qt::Key_Left, Qt::AltModifier, Qt::NoButton));  // withheld from the grid
    EXPECT_EQ(*fresh.frame, (TCropFrame{9, 10, 28, 19}));
    s.keyDown(Qt::Key_Enter, Qt::KeypadModifier, Qt::NoButton);
    const Read r = readBack(name);
    EXPECT_EQ(r.width, 20);
    EXPECT_EQ(r.height, 10);
    // The status shows the width as written, 20.
    EXPECT_EQ(fresh.status, name + " 20");  // the status bar tells the size as written
    EXPECT_EQ(fresh.frame.has_value(), persist);
  }
}

TEST_F(FastKeysTest, EscShowsTheFileAsStoredAndEndsTheModifiedState) {
  files(1);
  const std::string before = test::readFile(host.grid[0]);
  // A 4 by 2 frame for Alt+C to place before brightening.
  host.prefs.CropWidth = 4;
  host.prefs.CropHeight = 2;
  press(Qt::Key_C, Qt::AltModifier);
  press(Qt::Key_Plus, kShiftPad, 5);
  ASSERT_NE(host.view.Bitmap.Scanline(0)[0], 100);
  press(Qt::Key_Escape, {});
  // Esc shows the stored file again, drops the pending edits, the undo entry and the frame.
  EXPECT_EQ(host.view.Bitmap.Scanline(0)[0], 100);
  EXPECT_EQ(host.fast, TFastEditState{});
  EXPECT_FALSE(host.proc.CanUndo());
  EXPECT_FALSE(host.frame);
  session.editPopup();
  EXPECT_FALSE(host.items["TBUndo"]);
  // The file on disk is byte for byte as before.
  EXPECT_EQ(test::readFile(host.grid[0]), before);
}

TEST_F(FastKeysTest, AFailingFileIsReportedAndOnlyTheFilesNotWrittenStayPending) {
  files(3);
  // The middle file cannot be read: a folder has taken its name.
  std::filesystem::remove(host.grid[1]);
  std::filesystem::create_directory(host.grid[1]);
  host.fast = {10.0f, 0.0f, true, {}};
  press(Qt::Key_Return, {});
  ASSERT_EQ(fake.errors.size(), 1u);
  const QString text = fake.errors[0];
  // No file is started after the failure; the last one may already be in hand on the other
  // worker, and is then reported as saved.
  const bool lastWritten = readBack(host.grid[2]).first != 100;
  EXPECT_NE(text.indexOf("1.png"), -1) << text.toStdString();
  EXPECT_NE(text.indexOf(lastWritten ? "Saved: 0.png, 2.png" : "Saved: 0.png\n"), -1) << text.toStdString();
  // Files after the failure are listed as not saved unless they were already written.
  EXPECT_NE(text.indexOf(lastWritten ? "Not saved: 1.png" : "Not saved: 1.png, 2.png"), -1) << text.toStdString();
  EXPECT_EQ(readBack(host.grid[0]).first, brightened(10));
  // Enter keeps the edits pending and remembers the files already written.
  EXPECT_TRUE(host.fast.pending);
  EXPECT_EQ(host.fast.brightness, 10.0f);
  std::vector<std::string> written = host.fast.written;
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, lastWritten ? std::vector<std::string>({host.grid[0], host.grid[2]})
                                 : std::vector<std::string>({host.grid[0]}));

  // Once the file is back, Enter writes the rest, and the file written before only once.
  std::filesystem::remove(host.grid[1]);
  // With the file back, a second Enter writes only the files not yet written, so the first is
  // brightened once, not twice.
  writeFlat(host.grid[1], 8, 6, 100);
  press(Qt::Key_Return, {});
  // The second batch adds no error.
  EXPECT_EQ(fake.errors.size(), 1u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(readBack(host.grid[i]).first, brightened(10)) << i;
  EXPECT_EQ(host.fast, TFastEditState{});
}

TEST_F(FastKeysTest, ManyFilesShowTheProgressAndCancelKeepsThemPending) {
  files(5);
  host.fast = {10.0f, 0.0f, true, {}};
  watch.cancelAtOnce = true;
  // Five files show the progress dialog, and its Cancel, pressed as it appears, leaves every file
  // at 100 and the edits pending.
  press(Qt::Key_Return, {});
  EXPECT_EQ(watch.dialogs, std::vector<QString>({"FormFastEditProgress"}));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(readBack(host.grid[i]).first, 100) << i;
  EXPECT_TRUE(host.fast.pending);
  EXPECT_TRUE(fake.errors.empty());

  watch.cancelAtOnce = false;
  // Without the cancel the same Enter writes all five and ends the pending state.
  press(Qt::Key_Return, {});
  for (int i = 0; i < 5; ++i) EXPECT_EQ(readBack(host.grid[i]).first, brightened(10)) << i;
  EXPECT_EQ(host.fast, TFastEditState{});
}

TEST_F(FastKeysTest, CtrlASelectsEveryThumbnail) {
  files(3);
  host.selected = {1};
  // Ctrl+A selects all three, whatever was selected before.
  press(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(host.selected, std::vector<int>({0, 1, 2}));
}

// Save As with four files, 3, 2 (the preview, edited) and 0 selected in that order: each pass
// proposes its own file's name and writes its own image.
TEST_F(EditSessionTest, SaveAsWritesEachSelectedFileItsOwnImage) {
  fourFiles();
  // The files hold 10, 20, 30 and 40; the preview holds file 2 negated, 225.
  for (int i = 0; i < 4; ++i) writeFlat(host.grid[i], 8, 6, static_cast<std::uint8_t>(10 * (i + 1)));
  host.io.LoadFromFile(host.grid[2], host.view.Bitmap);
  Negative(host.proc);
  host.selected = {3, 2, 0};
  std::vector<std::string> proposed;
  session.setSaveAsAsk([&](const TSaveAsRequest& r) -> std::optional<std::string> {
    proposed.push_back(r.proposedName);
    // The proposed name is the file's base name, a digit here, so stoi gives the index of the file
    // it proposes.
    EXPECT_EQ(r.sourceFile, host.grid[std::stoi(r.proposedName)]);
    // File 0 is written as a BMP, the others as PNG.
    return file(("copy" + r.proposedName + (r.proposedName == "0" ? ".bmp" : ".png")).c_str());
  });
  session.saveAs();

  EXPECT_EQ(proposed, (std::vector<std::string>{"3", "2", "0"}));
  EXPECT_EQ(host.readsStopped, 1);  // no preview read may swap the image under a dialog
  EXPECT_EQ(readBack(file("copy3.png")).first, 40);
  EXPECT_EQ(readBack(file("copy2.png")).first, 255 - 30);  // the edited preview
  EXPECT_EQ(readBack(file("copy0.bmp")).first, 10);
  // The source files stay as they were.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(readBack(host.grid[i]).first, 10 * (i + 1)) << i;
  // The folder is read again once, after all passes.
  EXPECT_EQ(host.folderReads, 1);
  EXPECT_TRUE(host.proc.CanUndo());  // Save As leaves the preview modified
  // The preview now names the copy it was saved to.
  EXPECT_EQ(host.io.Params.FileName, file("copy2.png"));

  // A later Save writes where Save As wrote the preview, not to the file first loaded.
  session.save();
  EXPECT_EQ(readBack(file("copy2.png")).first, 255 - 30);
  // The later Save replaces the thumbnail from the copy, leaving file 2 at 30.
  EXPECT_EQ(host.replaced.back().second, file("copy2.png"));
  EXPECT_EQ(readBack(host.grid[2]).first, 30);
}

// The options chosen in "Advanced" stay after a confirmed pass, go back to what they were when a
// pass is cancelled, and are the ones the other files are written with.
TEST_F(EditSessionTest, SaveAsOptionsKeptOnConfirmAndResetOnCancel) {
  fourFiles();
  host.io.Params.JPEG_Quality = 80;
  host.io.Params.PNG_Compression = 6;
  host.selected = {0, 1, 3};
  int pass = 0;
  session.setSaveAsAsk([&](const TSaveAsRequest& r) -> std::optional<std::string> {
    // The first pass sets quality 23 and confirms; the second changes two options and cancels; the
    // third sees 23 again.
    switch (pass++) {
      case 0: r.options.JPEG_Quality = 23; return file("q23.jpg");
      case 1: r.options.JPEG_Quality = 97, r.options.PNG_Compression = 0; return std::nullopt;
      default: EXPECT_EQ(r.options.JPEG_Quality, 23); return file("again.jpg");
    }
  });
  session.saveAs();
  EXPECT_EQ(pass, 3);
  // The confirmed quality stays, and the cancelled pass's PNG compression goes back to 6.
  EXPECT_EQ(host.io.Params.JPEG_Quality, 23);
  EXPECT_EQ(host.io.Params.PNG_Compression, 6);
  // The cancelled pass, for file 1, writes nothing.
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("1.jpg"))));

  // The same pixels written at quality 23 give the same bytes: the option reached the encoder.
  TIEBitmap image;
  TImageIO direct;
  direct.LoadFromFile(host.grid[0], image);
  direct.Params.JPEG_Quality = 23;
  direct.SaveToFile(file("expected.jpg"), image);
  EXPECT_EQ(test::readFile(file("q23.jpg")), test::readFile(file("expected.jpg")));
  EXPECT_EQ(test::readFile(file("again.jpg")), test::readFile(file("expected.jpg")));
  EXPECT_EQ(host.io.Params.FileName, host.grid[2]);  // the preview was not among them
}

TEST_F(EditSessionTest, SaveAsWithNothingSelectedOnlyRereadsAndAFailedPassEndsTheCommand) {
  fourFiles();
  int asked = 0;
  session.setSaveAsAsk([&](const TSaveAsRequest&) -> std::optional<std::string> {
    ++asked;
    return file("no such folder/x.png");
  });
  // With nothing selected no pass asks, and the folder is still read again.
  session.saveAs();
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(host.folderReads, 1);

  Negative(host.proc);
  host.selected = {2, 0};
  // The failing write throws out of saveAs, naming the file it could not create.
  try {
    session.saveAs();
    ADD_FAILURE() << "a save into a missing folder succeeded";
  } catch (const IEWriteError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot create file \"" + file("no such folder/x.png") + "\"."),
              std::string::npos)
        << e.what();
  }
  // The second pass is never asked.
  EXPECT_EQ(asked, 1);               // the second pass never came
  // No folder re-read follows the failure.
  EXPECT_EQ(host.folderReads, 1);    // nor the re-read
  EXPECT_TRUE(host.proc.CanUndo());  // the edited preview is kept for a save elsewhere
  EXPECT_EQ(host.io.Params.FileName, host.grid[2]);
}

TEST(SaveFileTypes, OneTypePerWritableFormatWithItsPatterns) {
  std::vector<std::string> filters;
  // Six writable types, in this order, each with its patterns.
  for (const TSaveFileType& t : writableFileTypes()) filters.push_back(t.Filter);
  EXPECT_EQ(filters, (std::vector<std::string>{
                         "TIFF Bitmap (*.tif *.tiff *.fax *.g3n *.g3f *.xif)",
                         "CompuServe Bitmap (*.gif)",
                         "JPEG Bitmap (*.jpg *.jpeg *.jpe *.jif)",
                         "Windows Bitmap (*.bmp *.dib *.rle)",
                         "Portable Network Graphics (*.png)",
                         "Portable Pixmap, GrayMap, BitMap (*.pxm *.ppm *.pgm *.pbm)",
                     }));
  const auto types = writableFileTypes();
  // The upper-case extension is still matched, to the JPEG type.
  EXPECT_EQ(fileTypeIndexOf(types, "/a/IMG_0012.JPG"), 2);
  // A readable but not writable format has no type.
  EXPECT_EQ(fileTypeIndexOf(types, "/a/scan.psd"), -1);  // readable, not writable
}

TEST(SaveFileTypes, NamesAndExtensions) {
  const auto types = writableFileTypes();
  const TSaveFileType& jpeg = types[2];
  const struct {
    const char* typed;
    const char* saved;
  } cases[] = {
      {"/p/copy", "/p/copy.jpg"},
      {"/p/copy.png", "/p/copy.png"},
      {"/p/copy.", "/p/copy.jpg"},
      {"/p.d/copy", "/p.d/copy.jpg"},
      {"/p/a.b.tif", "/p/a.b.tif"},
      {"/p/My Photo", "/p/My Photo.jpg"},
      {"/p/holiday.2024", "/p/holiday.2024"},
  };
  // The type's extension is added when the name has none or ends in a dot; a dot in the folder
  // does not count, and "a.b.tif" and "holiday.2024" keep theirs.
  for (const auto& c : cases) EXPECT_EQ(withTypeExtension(c.typed, jpeg), c.saved) << c.typed;
  EXPECT_EQ(proposedSaveName("/any/folder/IMG_0012.jpg"), "IMG_0012");
  // Only the last extension is removed.
  EXPECT_EQ(proposedSaveName("/f.d/archive.tar.gz"), "archive.tar");
  EXPECT_EQ(proposedSaveName("/f/noext"), "noext");
}

TEST_F(EditSessionTest, CopyToClipboardTakesTheWholeImageWithItsResolution) {
  fourFiles();
  // Byte 7 * 3 + 2 of row 5 is the red of the bottom-right pixel, so channel 2 holds red.
  host.view.Bitmap.Scanline(5)[7 * 3 + 2] = 200;  // the bottom-right pixel's red
  host.io.Params.DpiX = 300;
  host.io.Params.DpiY = 150;
  host.frame = TCropFrame{1, 1, 2, 2};  // a selection does not limit the copy
  // The copy takes the whole 8 by 6 image, not the 2 by 2 frame.
  session.copyToClipboard();

  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  ASSERT_TRUE(mime->hasImage());
  const QImage image = qvariant_cast<QImage>(mime->imageData());
  QByteArray png = mime->data(QStringLiteral("image/png"));
  QBuffer buffer(&png);
  QImageReader reader(&buffer, "png");
  const QImage fromPng = reader.read();
  // Both the image form and the PNG bytes on the clipboard are checked.
  for (const QImage& i : {image, fromPng}) {
    ASSERT_EQ(i.size(), QSize(8, 6));
    EXPECT_EQ(qRed(i.pixel(7, 5)), 200);
    EXPECT_EQ(qRed(i.pixel(0, 0)), 100);
    // 300 dpi is 300 / 0.0254 = 11811 dots per metre; 150 dpi gives 5905.5, stored as 5906.
    EXPECT_EQ(i.dotsPerMeterX(), 11811);  // 300 dpi
    EXPECT_EQ(i.dotsPerMeterY(), 5906);   // 150 dpi
  }
}

}  // namespace
}  // namespace pictaro
