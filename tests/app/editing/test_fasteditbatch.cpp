// The fast-edit batch against the same steps run through the preview's own view and processing
// object, as the window ran them before the batch was a unit of its own: the saved bytes must not
// change. Also where the frame lands on each file, and how a failure and a cancel stop the batch.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "app/TestFiles.h"
#include "editing/FastEditBatch.h"
#include "imaging/ImageProc.h"
#include "imaging/io/ImageIO.h"
#include "imaging/ops/Geometry.h"
#include "imaging/ops/Tone.h"
#include "widgets/ImageView.h"

namespace pictaro {
namespace {

namespace fs = std::filesystem;

const fs::path kData = PICTARO_TEST_DATA;

struct ScratchDir {
  fs::path root;
  ScratchDir() {
    root = fs::temp_directory_path() /
           ("pictaro-fastedit-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    fs::create_directories(root);
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::string path(const std::string& name) const { return (root / name).string(); }
};

// A gradient, so that a crop in the wrong place changes the bytes.
void writeGradient(const std::string& file, int width, int height) {
  TIEBitmap bitmap(width, height, ie24RGB);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = bitmap.Scanline(y) + 3 * x;
      p[0] = static_cast<std::uint8_t>(x * 7);
      p[1] = static_cast<std::uint8_t>(y * 5);
      p[2] = static_cast<std::uint8_t>(x + y);
    }
  TImageIO io;
  io.SaveToFile(file, bitmap);
}

// The same steps through a preview view: load into it, select the frame moved inside the image,
// adjust, crop, rebuild the EXIF thumbnail and save, with one reader for every file.
void runThroughView(const std::vector<std::string>& files, int brightness, int contrast,
                    const std::optional<TCropFrame>& frame, const TIOParams& start) {
  TImageView view;
  TImageProc proc;
  proc.AttachedView = &view;
  proc.UndoLimit = 1;
  proc.AutoUndo = true;
  TImageIO io;
  io.Params = start;
  for (const std::string& file : files) {
    TIEBitmap& bitmap = *view.IEBitmap();
    io.LoadFromFile(file, bitmap);
    view.Update();
    if (frame) {
      const int w = frame->X2 - frame->X1 + 1, h = frame->Y2 - frame->Y1 + 1;
      const int x1 = std::max(0, std::min(frame->X1, bitmap.Width() - w));
      const int y1 = std::max(0, std::min(frame->Y1, bitmap.Height() - h));
      view.Select(x1, y1, x1 + w, y1 + h);
    } else {
      view.DeSelect();
    }
    AdjustBrightnessContrastSaturation(proc, brightness, contrast, 0);
    if (frame) CropSel(proc);
    io.Params.UpdateEXIFThumbnail = true;
    io.SaveToFile(file, *view.IEBitmap());
  }
}

std::vector<std::string> fixtures(const ScratchDir& dir) {
  fs::copy_file(kData / "thumbs/exif-thumbnail.jpg", dir.path("1 photo.jpg"));  // 800 x 600 with EXIF
  writeGradient(dir.path("2 middle.png"), 450, 320);
  fs::copy_file(kData / "read/jpeg/gray.jpg", dir.path("3 gray.jpg"));  // smaller than the frame
  fs::copy_file(kData / "read/gif/transparent.gif", dir.path("4 palette.gif"));
  return {dir.path("1 photo.jpg"), dir.path("2 middle.png"), "", dir.path("3 gray.jpg"), dir.path("4 palette.gif")};
}

std::vector<std::string> present(const std::vector<std::string>& files) {
  std::vector<std::string> out;
  for (const auto& f : files)
    if (!f.empty()) out.push_back(f);
  return out;
}

TEST(FastEditBatch, SavesTheSameBytesAsTheStepsThroughThePreview) {
  const struct {
    const char* what;
    int brightness, contrast;
    std::optional<TCropFrame> frame;
  } cases[] = {
      {"frame and both amounts", 30, -20, TCropFrame{100, 50, 499, 349}},
      {"no frame", -15, 40, std::nullopt},
      {"frame on the right edge", 0, 0, TCropFrame{700, 590, 799, 599}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir byView, byBatch, byTwo;
    const std::vector<std::string> viewFiles = fixtures(byView), batchFiles = fixtures(byBatch),
                                   twoFiles = fixtures(byTwo);
    std::vector<std::string> originals;
    for (const std::string& f : batchFiles) originals.push_back(f.empty() ? "" : test::readFile(f));
    // A save option the first file's reader does not reset must reach every file.
    TIOParams start;
    start.JPEG_Quality = 35;
    runThroughView(present(viewFiles), c.brightness, c.contrast, c.frame, start);
    const TFastEditOutcome out = runFastEditBatch({batchFiles, c.brightness, c.contrast, c.frame}, start);
    // Two workers taking the next file each: the same bytes, the same file left in the preview.
    const TFastEditOutcome two = runFastEditBatch({twoFiles, c.brightness, c.contrast, c.frame}, start, {}, nullptr, 2);
    EXPECT_EQ(two.written, 4u);
    EXPECT_EQ(two.params.FileName, twoFiles.back());
    EXPECT_EQ(two.image.Width(), out.image.Width());
    EXPECT_EQ(two.rect, out.rect);

    EXPECT_EQ(out.written, 4u);
    EXPECT_FALSE(out.failedIndex);
    EXPECT_EQ(out.params.FileName, batchFiles.back());
    EXPECT_EQ(out.params.JPEG_Quality, 35);
    for (std::size_t i = 0; i < viewFiles.size(); ++i) {
      if (viewFiles[i].empty()) continue;
      SCOPED_TRACE(viewFiles[i]);
      const std::string written = test::readFile(batchFiles[i]);
      EXPECT_EQ(written, test::readFile(viewFiles[i]));
      EXPECT_EQ(test::readFile(twoFiles[i]), written);
      EXPECT_NE(written, originals[i]);
    }
  }
}

TEST(FastEditBatch, EveryFileGetsTheFrameSizeMovedInsideIt) {
  ScratchDir dir;
  const std::vector<std::string> files = fixtures(dir);
  const TFastEditOutcome out = runFastEditBatch({files, 0, 0, TCropFrame{100, 50, 499, 349}}, TIOParams{});
  struct Want {
    int file, width, height;
  };
  for (const Want& w : {Want{0, 400, 300}, Want{1, 400, 300}, Want{3, 13, 11}}) {
    TImageIO io;
    io.ParamsFromFile(files[w.file]);
    EXPECT_EQ(io.Params.Width, w.width) << files[w.file];
    EXPECT_EQ(io.Params.Height, w.height) << files[w.file];
  }
  // The middle file is cut where the frame fits, not at the frame's own place.
  EXPECT_EQ(fastEditCropRect({100, 50, 499, 349}, 450, 320), (TSelectRect{50, 20, 450, 320}));
  EXPECT_EQ(fastEditCropRect({100, 50, 499, 349}, 13, 11), (TSelectRect{0, 0, 13, 11}));
  ASSERT_TRUE(out.loaded);
  // The last file, a GIF smaller than the frame: the rectangle the preview keeps on it.
  EXPECT_EQ(out.rect, (TSelectRect{0, 0, 13, 11}));
}

TEST(FastEditBatch, AFailingFileStopsTheBatchAndNamesIt) {
  ScratchDir dir;
  writeGradient(dir.path("a.png"), 6, 4);
  fs::copy_file(kData / "bad/png_truncated.png", dir.path("b.png"));
  writeGradient(dir.path("c.png"), 6, 4);
  const std::string untouched = test::readFile(dir.path("c.png"));
  std::vector<std::size_t> reported;
  const TFastEditOutcome out =
      runFastEditBatch({{dir.path("a.png"), dir.path("b.png"), dir.path("c.png")}, 50, 0, std::nullopt}, TIOParams{},
                       [&](std::size_t i, const std::string&) { reported.push_back(i); });
  EXPECT_EQ(out.written, 1u);
  EXPECT_EQ(reported, std::vector<std::size_t>({0}));
  ASSERT_TRUE(out.failedIndex);
  EXPECT_EQ(*out.failedIndex, 1u);
  EXPECT_NE(out.failure.find("b.png"), std::string::npos) << out.failure;
  EXPECT_EQ(test::readFile(dir.path("c.png")), untouched);
}

TEST(FastEditBatch, CancelStopsBeforeTheNextFile) {
  ScratchDir dir;
  writeGradient(dir.path("a.png"), 6, 4);
  writeGradient(dir.path("b.png"), 6, 4);
  const std::string before = test::readFile(dir.path("b.png"));
  std::atomic<bool> cancel{false};
  const TFastEditOutcome out = runFastEditBatch(
      {{dir.path("a.png"), dir.path("b.png")}, 50, 0, std::nullopt}, TIOParams{},
      [&](std::size_t, const std::string&) { cancel = true; }, &cancel);
  EXPECT_TRUE(out.cancelled);
  EXPECT_EQ(out.written, 1u);
  EXPECT_NE(test::readFile(dir.path("a.png")), before);
  EXPECT_EQ(test::readFile(dir.path("b.png")), before);
}

TEST(FastEditBatch, TwoWorkersStopAfterTheFilesInHandOnCancel) {
  ScratchDir dir;
  std::vector<std::string> files;
  std::vector<std::string> before;
  for (int i = 0; i < 8; ++i) {
    files.push_back(dir.path(std::to_string(i) + ".png"));
    writeGradient(files.back(), 60, 40);
    before.push_back(test::readFile(files.back()));
  }
  std::atomic<bool> cancel{false};
  const TFastEditOutcome out = runFastEditBatch(
      {files, 50, 0, std::nullopt}, TIOParams{}, [&](std::size_t, const std::string&) { cancel = true; }, &cancel, 2);
  // The file that reported and at most the one the other worker had in hand.
  EXPECT_TRUE(out.cancelled);
  EXPECT_GE(out.written, 1u);
  EXPECT_LE(out.written, 2u);
  std::size_t changed = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const bool saved = out.states[i] == TFastEditFileState::Saved;
    EXPECT_EQ(test::readFile(files[i]) != before[i], saved) << i;
    changed += saved;
  }
  EXPECT_EQ(changed, out.written);
}

TEST(FastEditBatch, AFolderInPlaceOfAFileFailsAndTheOthersAreReported) {
  ScratchDir dir;
  writeGradient(dir.path("a.png"), 6, 4);
  fs::create_directory(dir.path("b.png"));
  writeGradient(dir.path("c.png"), 6, 4);
  const std::string untouched = test::readFile(dir.path("c.png"));
  const TFastEditOutcome out =
      runFastEditBatch({{dir.path("a.png"), dir.path("b.png"), dir.path("c.png")}, 50, 0, std::nullopt}, TIOParams{});
  EXPECT_EQ(out.states, (std::vector<TFastEditFileState>{TFastEditFileState::Saved, TFastEditFileState::Failed,
                                                         TFastEditFileState::NotWritten}));
  ASSERT_TRUE(out.failedIndex);
  EXPECT_EQ(*out.failedIndex, 1u);
  EXPECT_TRUE(fs::is_directory(dir.path("b.png")));
  EXPECT_EQ(test::readFile(dir.path("c.png")), untouched);
  // The preview is left on the last file written.
  ASSERT_TRUE(out.loaded);
  EXPECT_EQ(out.params.FileName, dir.path("a.png"));
}

}  // namespace
}  // namespace pictaro
