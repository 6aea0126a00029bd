// Data-driven read tests over the checked-in fixtures.
//
// tests/data/read/<format>/NAME is read with the engine and compared, as 24-bit colour, with
// NAME.png beside it (written by an independent decoder). An optional NAME.tolerance holds the
// largest channel difference allowed (lossy formats); otherwise the pixels must be equal.
// A reference with an alpha channel is compared on alpha too. On a mismatch the decoded image
// is written next to the test as NAME.actual.ppm.
//
// tests/data/bad/* are damaged or hostile files: each must raise a read error, never crash.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "imaging/IEError.h"
#include "imaging/PixelConvert.h"
#include "imaging/TestSupport.h"
#include "imaging/io/ImageIO.h"

namespace fs = std::filesystem;
using namespace pictaro;

namespace {

bool isReference(const fs::path& p) {
  if (p.extension() != ".png") return false;
  return fs::exists(p.parent_path() / p.stem());
}

std::vector<fs::path> fixtures(const fs::path& root) {
  std::vector<fs::path> out;
  if (!fs::exists(root)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const fs::path& p = e.path();
    if (!e.is_regular_file() || p.extension() == ".tolerance" || p.extension() == ".md" || isReference(p)) continue;
    out.push_back(p);
  }
  std::sort(out.begin(), out.end());
  return out;
}

int toleranceFor(const fs::path& p) {
  std::ifstream f(p.string() + ".tolerance");
  int t = 0;
  return (f >> t) ? t : 0;
}

int alphaDifference(const TIEBitmap& a, const TIEBitmap& b) {
  const TIEBitmap* aa = a.AlphaChannelOrNull();
  const TIEBitmap* ba = b.AlphaChannelOrNull();
  if (!ba) return 0;
  int worst = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const int va = aa ? aa->Scanline(y)[x] : 255;
      worst = std::max(worst, std::abs(va - ba->Scanline(y)[x]));
    }
  return worst;
}

}  // namespace

TEST(ReadFixtures, EveryFileMatchesItsReference) {
  const auto files = fixtures(test::dataDir() / "read");
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const fs::path ref = file.string() + ".png";
    ASSERT_TRUE(fs::exists(ref)) << "no reference " << ref;
    TImageIO io, refIo;
    TIEBitmap got, want;
    ASSERT_NO_THROW(io.LoadFromFile(file.string(), got));
    ASSERT_NO_THROW(refIo.LoadFromFile(ref.string(), want));
    EXPECT_EQ(io.Params.Width, got.Width());
    EXPECT_EQ(io.Params.Height, got.Height());
    const int diff = test::maxChannelDifference(got, want);
    const int tolerance = toleranceFor(file);
    const bool ok = diff >= 0 && diff <= tolerance && alphaDifference(got, want) <= tolerance;
    EXPECT_TRUE(ok) << "difference " << diff << " (size " << got.Width() << "x" << got.Height() << " vs "
                    << want.Width() << "x" << want.Height() << "), allowed " << tolerance;
    if (!ok) test::dumpForInspection(got, file.filename().string() + ".actual");
  }
}

TEST(ReadFixtures, DamagedFilesRaiseReadErrors) {
  for (const fs::path& file : fixtures(test::dataDir() / "bad")) {
    SCOPED_TRACE(file.string());
    TImageIO io;
    TIEBitmap bitmap;
    EXPECT_THROW(io.LoadFromFile(file.string(), bitmap), IEReadError);
    EXPECT_THROW(IELoadThumbnail(file.string(), 64, 64), IEReadError);
  }
}
