// Progress and stopping of the long operations: with a scope open an operation reports rising
// percentages and stops when asked; with or without one it computes the same pixels.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "TestSupport.h"
#include "imaging/Progress.h"
#include "imaging/ops/ColorAdjust.h"
#include "imaging/ops/Effects.h"
#include "imaging/ops/Fft.h"
#include "imaging/ops/Geometry.h"

namespace pictaro {
namespace {

// Remembers every percentage reported; asks for a stop once `stopAt` is reached.
class RecordingProgress : public TIEProgress {
 public:
  // The default of 101 lies above 100, so a default recorder never asks for a stop.
  explicit RecordingProgress(int stopAt = 101) : m_stopAt(stopAt) {}
  std::vector<int> seen;

 protected:
  // Called for each report. Once the threshold is met, the stop request makes the running
  // operation throw IEStopped at its next check.
  void changed(int percent) override {
    seen.push_back(percent);
    if (percent >= m_stopAt) requestStop();
  }

 private:
  int m_stopAt;
};

struct OpCase {
  const char* what;
  std::function<void(TIEBitmap&)> run;
};

// Built once on first call and shared by every test below. Each entry runs one long operation with
// fixed arguments on a bitmap in place.
const std::vector<OpCase>& longOperations() {
  static const std::vector<OpCase> ops = {
      {"ContrastRGB", [](TIEBitmap& b) { ContrastRGB(b, 40, 100, 110, 120); }},
      {"IntensityRGBall", [](TIEBitmap& b) { IntensityRGBall(b, 30, -20, 10); }},
      {"GammaCorrect", [](TIEBitmap& b) { GammaCorrect(b, 1.7, TIERGBChannels::All()); }},
      {"HSLvar", [](TIEBitmap& b) { HSLvar(b, 50, 20, -10); }},
      {"HSVvar", [](TIEBitmap& b) { HSVvar(b, -40, 10, 5); }},
      {"ApplyFilter", [](TIEBitmap& b) { ApplyFilter(b, TIEFilterMatrix{{{0, -1, 0}, {-1, 5, -1}, {0, -1, 0}}}, 1); }},
      {"Sharpen", [](TIEBitmap& b) { Sharpen(b, 20, 6); }},
      {"BumpMapping", [](TIEBitmap& b) { BumpMapping(b, 40, 30, 80, 60, TRGB{200, 180, 90}, 40); }},
      {"lens", [](TIEBitmap& b) { lens(b, 100, 70, 150, 120, 3.5); }},
      {"wave", [](TIEBitmap& b) { wave(b, 6, 25, 30, false); }},
      {"MorphFilter opening, two passes", [](TIEBitmap& b) { MorphFilter(b, 3, 2); }},
      {"IEFftFilter", [](TIEBitmap& b) { IEFftFilter(b, false, {{90, 60, 110, 80}}); }},
      {"IERotate shear", [](TIEBitmap& b) { IERotate(b, 17.5, true, ierFast, TRGB{1, 2, 3}); }},
      {"IERotate bilinear", [](TIEBitmap& b) { IERotate(b, -30, true, ierBilinear, TRGB{1, 2, 3}); }},
      {"IERotate bicubic", [](TIEBitmap& b) { IERotate(b, 100, true, ierBicubic, TRGB{1, 2, 3}); }},
      {"IERotate nearest", [](TIEBitmap& b) { IERotate(b, 12, false, ierFast, TRGB{1, 2, 3}); }},
  };
  return ops;
}

// The same operation runs once with no scope and once under a recording scope. Equal pixels show
// that reporting leaves the result unchanged.
TEST(Progress, EachOperationReportsRisingPercentagesAndComputesTheSamePixels) {
  const TIEBitmap source = test::makeTestImage(203, 141);
  for (const OpCase& op : longOperations()) {
    SCOPED_TRACE(op.what);
    TIEBitmap plain = source.copy();
    op.run(plain);

    RecordingProgress progress;
    TIEBitmap watched = source.copy();
    {
      TIEProgressScope scope(progress);
      op.run(watched);
    }
    EXPECT_EQ(test::maxChannelDifference(plain, watched), 0);
    ASSERT_GE(progress.seen.size(), 2u);
    EXPECT_TRUE(std::is_sorted(progress.seen.begin(), progress.seen.end()));
    // Row by row: the last report comes near the end.
    EXPECT_GE(progress.seen.back(), 50);
    // percent() holds the last value handed to changed.
    EXPECT_EQ(progress.percent(), progress.seen.back());
  }
}

TEST(Progress, AStopRequestStopsTheOperationPartWay) {
  const TIEBitmap source = test::makeTestImage(203, 141);
  for (const OpCase& op : longOperations()) {
    SCOPED_TRACE(op.what);
    // A threshold of 30 stops every operation part way, so it throws and never reaches 100.
    RecordingProgress progress(30);
    TIEBitmap b = source.copy();
    TIEProgressScope scope(progress);
    EXPECT_THROW(op.run(b), IEStopped);
    EXPECT_LT(progress.percent(), 100);
  }
}

// A stop already requested before the call ends the operation at its first check, with the
// percentage still 0.
TEST(Progress, AStopRequestedBeforeTheStartStopsAtTheFirstRow) {
  TIEProgress progress;
  progress.requestStop();
  TIEBitmap b = test::makeTestImage(64, 48);
  TIEProgressScope scope(progress);
  EXPECT_THROW(HSLvar(b, 10, 0, 0), IEStopped);
  EXPECT_EQ(progress.percent(), 0);
}

TEST(Progress, ScopesNestAndEndWithTheirThread) {
  TIEProgress outer;
  TIEProgress inner;
  inner.requestStop();
  TIEBitmap b = test::makeTestImage(64, 48);
  {
    TIEProgressScope o(outer);
    {
      // The inner scope takes over from the outer one while it is open, so its earlier stop
      // request applies.
      TIEProgressScope i(inner);
      EXPECT_THROW(Sharpen(b, 10, 4), IEStopped);
    }
    // The outer scope is back: it is not stopped and hears the report.
    EXPECT_NO_THROW(Sharpen(b, 10, 4));
    EXPECT_GT(outer.percent(), 90);
  }
  // No scope: a stopped progress no longer reaches the operation.
  outer.requestStop();
  EXPECT_NO_THROW(Sharpen(b, 10, 4));
}

}  // namespace
}  // namespace pictaro
