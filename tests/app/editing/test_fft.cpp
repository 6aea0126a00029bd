// The preview dialog's page "FFT": how its rectangles move between spectra of different sizes,
// that the page runs the engine's filter, and the page driven with the mouse over a picture
// with periodic stripes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <cmath>

#include "app/ModalTesting.h"
#include "app/editing/PixelTesting.h"
#include "app/editing/WindowlessEditHost.h"
#include "editing/FftFrequencyView.h"
#include "editing/FormPreviews.h"
#include "editing/PreviewCommands.h"
#include "editing/PreviewPageFFT.h"
#include "editing/PreviewPages.h"
#include "imaging/ops/Fft.h"
#include "widgets/ImageView.h"

namespace pictaro {
namespace {

using test::samePixels;

// A gray ramp from top to bottom with vertical stripes of `cycles` periods across the picture:
// the stripes are one pair of peaks in the spectrum, `cycles` columns either side of the centre
// on its middle row; the ramp lies on the middle column.
TIEBitmap striped(int width, int height, int cycles, int amplitude = 40) {
  // The three channels get the same value, so the picture is gray. With the default amplitude a
  // value runs from 100 - 40 = 60 to 130 + 40 = 170, inside 0..255, so the cast never wraps.
  TIEBitmap b(width, height, ie24RGB);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // One stripe period is width / cycles pixels, so the cosine completes exactly `cycles`
      // periods across the row.
      const double stripe = amplitude * std::cos(2 * M_PI * cycles * x / width);
      const int v = int(std::lround(100 + 30.0 * y / height + stripe));
      // Three bytes per pixel in the 24-bit layout.
      std::uint8_t* p = b.Scanline(y) + 3 * x;
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>(v);
    }
  return b;
}

// The largest difference of a pixel from its row's neighbour: the stripes' strength.
int rowRipple(const TIEBitmap& b) {
  // Only the first byte of each pixel is compared, which is enough for the gray pictures `striped`
  // makes.
  int most = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 1; x < b.Width(); ++x)
      most = std::max(most, std::abs(b.Scanline(y)[3 * x] - b.Scanline(y)[3 * x - 3]));
  return most;
}

// The right peak of the stripes with `half` pixels round it, as a rectangle of a width x height
// spectrum.
TIEFftRect peakOf(int width, int height, int cycles, int half = 1) {
  // Right and bottom are exclusive, hence the + 1. For example, peakOf(96, 64, 12) is {59, 31, 62,
  // 34}: a 3 x 3 block round column 60, row 32.
  return {width / 2 + cycles - half, height / 2 - half, width / 2 + cycles + half + 1, height / 2 + half + 1};
}

// ---- Without a window -------------------------------------------------------------------------------

TEST(FftRects, KeepTheirOffsetsFromTheCentreAtAnotherSize) {
  struct Case {
    const char* what;
    int fromW, fromH, toW, toH;
    std::vector<TIEFftRect> rects, expected;
  };
  // Worked case: at 640 x 480 the centre is (320, 240), so (330, 240) lies 10 to its right; at 320
  // x 240 the centre is (160, 120), giving (170, 120). The odd sizes are 641 / 2 = 320 and 321 / 2
  // = 160, so 325 becomes 165. When cut, 700 - 500 = 200 past the centre lands at 250, which is
  // clipped to 100. 900 - 500 = 400 lands at 450, wholly outside, so that rectangle is dropped.
  const Case cases[] = {
      {"the same size: as they are", 640, 480, 640, 480, {{330, 240, 340, 250}}, {{330, 240, 340, 250}}},
      {"half the size: the same offsets from the smaller centre",
       640,
       480,
       320,
       240,
       {{330, 240, 340, 250}, {300, 200, 310, 230}},
       {{170, 120, 180, 130}, {140, 80, 150, 110}}},
      {"odd sizes: centres at size / 2", 641, 481, 321, 241, {{325, 245, 326, 246}}, {{165, 125, 166, 126}}},
      {"cut to the smaller spectrum",
       1000,
       800,
       100,
       80,
       {{520, 390, 700, 410}, {0, 0, 1000, 800}},
       {{70, 30, 100, 50}, {0, 0, 100, 80}}},
      {"a rectangle beyond the smaller spectrum goes", 1000, 800, 100, 80, {{900, 390, 950, 410}, {10, 0, 20, 5}}, {}},
      {"to a larger spectrum", 100, 80, 200, 160, {{40, 30, 60, 50}}, {{90, 70, 110, 90}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rectangles are kept in order and compared whole, so a dropped rectangle shortens the vector.
    EXPECT_EQ(IEFftRectsForSize(c.rects, c.fromW, c.fromH, c.toW, c.toH), c.expected);
  }
}

TEST(FftRects, FromARectangleDrawnOnThePicture) {
  struct Case {
    const char* what;
    double x1, y1, x2, y2;
    TIEFftRect expected;
  };
  // A 400 x 300 spectrum.
  const Case cases[] = {
      {"every pixel touched", 0.5, 0.5, 0.625, 0.5625, {200, 150, 250, 169}},
      {"corners either way round", 0.625, 0.5625, 0.5, 0.5, {200, 150, 250, 169}},
      {"part of a pixel counts", 0.5012, 0.501, 0.5013, 0.502, {200, 150, 201, 151}},
      {"the whole picture", 0, 0, 1, 1, {0, 0, 400, 300}},
      {"a point is no rectangle", 0.5, 0.5, 0.5, 0.7, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The corners are fractions of the picture; at 400 x 300, 0.5625 * 300 = 168.75, and the
    // partly covered row counts, so bottom is 169. 0.5012 * 400 = 200.48 and 0.5013 * 400 = 200.52
    // give 200..201. Equal x fractions give the empty rectangle.
    EXPECT_EQ(IEFftRectFromView(c.x1, c.y1, c.x2, c.y2, 400, 300), c.expected);
  }
  // With no rectangles the text is "-"; otherwise each rectangle is written as its four numbers
  // with commas, and rectangles are joined with ';'.
  EXPECT_EQ(IEFftRectsText({}), "-");
  EXPECT_EQ(IEFftRectsText({{1, 2, 3, 4}, {10, 20, 30, 40}}), "1,2,3,4;10,20,30,40");
}

TEST(FftPage, RunsTheEngineFilterWithTheRectanglesMovedToTheImagesSize) {
  const TIEBitmap full = striped(96, 64, 12);
  TPreviewValues v;
  // Rectangles drawn on a 96 x 64 spectrum: the stripes' peak and one unrelated rectangle.
  v.fftCleared = {peakOf(96, 64, 12), {10, 5, 20, 9}};
  // The size of the spectrum the rectangles were drawn on, which the page uses to move them onto
  // another size.
  v.fftWidth = 96, v.fftHeight = 64;
  for (bool gray : {true, false}) {
    SCOPED_TRACE(gray ? "gray" : "colour");
    v.fftGrayScale = gray;
    TIEBitmap page = full.copy(), engine = full.copy();
    // The page applied to the full-size picture must match the engine filter with the rectangles
    // as stored.
    IEApplyPreviewPage(peFFT, v, page);
    IEFftFilter(engine, gray, v.fftCleared);
    EXPECT_TRUE(samePixels(page, engine));

    const TIEBitmap reduced = striped(48, 32, 12);
    page = reduced.copy(), engine = reduced.copy();
    IEApplyPreviewPage(peFFT, v, page);
    // On a half-size copy the page is expected to move the rectangles from 96 x 64 to 48 x 32
    // before filtering.
    IEFftFilter(engine, gray, IEFftRectsForSize(v.fftCleared, 96, 64, 48, 32));
    EXPECT_TRUE(samePixels(page, engine));
  }
}

TEST(FftPage, TheFullImagesRectangleTakesTheStripesOutOfTheReducedCopyToo) {
  // 12 cycles across the picture are 12 cycles across its half-size copy as well.
  const TIEFftRect peak = peakOf(240, 160, 12);
  TPreviewValues v;
  v.fftCleared = {peak};
  v.fftWidth = 240, v.fftHeight = 160;
  // The full picture and its half-size copy both carry 12 cycles, so the peak sits 12 columns from
  // the centre on either spectrum.
  for (const auto& [w, h] : {std::pair{240, 160}, std::pair{120, 80}}) {
    SCOPED_TRACE(w);
    TIEBitmap b = striped(w, h, 12);
    // Checks that the stripes are really there before filtering; otherwise the check after it
    // would prove nothing.
    ASSERT_GT(rowRipple(b), 5);
    IEApplyPreviewPage(peFFT, v, b);
    // A limit of 3 leaves room for the gentle ramp and for rounding once the stripes are gone.
    EXPECT_LE(rowRipple(b), 3);
  }
}

TEST(FftPage, ThePictureOfALargeSpectrumKeepsItsPeaks) {
  TIEBitmap b(1000, 700, ie24RGB);
  // Every byte of each 3000-byte row, that is 1000 pixels of three bytes, is set to a dim 10.
  for (int y = 0; y < 700; ++y) std::fill(b.Scanline(y), b.Scanline(y) + 3000, 10);
  // A single green byte at pixel (523, 351) stands in for a spectrum peak.
  b.Scanline(351)[3 * 523 + 1] = 250;
  // Reducing 1000 x 700 to 100 x 70 takes blocks of 10 x 10, so pixel (523, 351) falls into (52,
  // 35).
  const TIEBitmap small = IEReduceByMaximum(b, 100, 70);
  int brightest = 0;
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 300; ++x) brightest = std::max<int>(brightest, small.Scanline(y)[x]);
  EXPECT_EQ(brightest, 250);
  EXPECT_EQ(small.Scanline(35)[3 * 52 + 1], 250);
  // The first byte of the same pixel stays 10, so the maximum is taken channel by channel and the
  // green peak does not spread to it.
  EXPECT_EQ(small.Scanline(35)[3 * 52], 10);
}

// ---- The page in the dialog ----------------------------------------------------------------------

using test::whileOpen;

// Nothing is awaited when the work is already done, because its signal may have fired before a spy
// existed. The ASSERT returns only from this helper, and it fails after 10 s without the signal.
void waitFor(QObject* sender, const char* what, bool stillPending) {
  if (!stillPending) return;
  QSignalSpy spy(sender, what);
  ASSERT_TRUE(spy.wait(10000));
}

// Uses the string form of the signal, and waits only while the page reports a spectrum pending.
void waitForSpectrum(TPreviewPageFFT& page) { waitFor(&page, SIGNAL(spectrumShown()), page.spectrumPending()); }

// Always waits, so it must be called only after something starts a new result, such as a Preview
// click.
void waitForResult(TFormPreviews& d) {
  QSignalSpy shown(&d, &TFormPreviews::resultShown);
  ASSERT_TRUE(shown.wait(10000));
}

void mouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
  // The event's own button is always the left one; `buttons` is the state held during the event,
  // which is NoButton on release.
  QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// Drags over the spectrum pixels of `r` on the view, as a hand would.
void drag(TFftFrequencyView& view, const TIEFftRect& r) {
  const QRectF d = view.pictureRect();
  // Screen pixels per spectrum pixel on each axis, because the picture on the page may be scaled.
  const double sx = d.width() / view.spectrumWidth(), sy = d.height() / view.spectrumHeight();
  // Just inside the rectangle's first and last pixels.
  const QPointF from(d.left() + (r.left + 0.1) * sx, d.top() + (r.top + 0.1) * sy);
  // Right and bottom are exclusive, so 0.1 below them lands inside the last pixel that belongs to
  // the rectangle.
  const QPointF to(d.left() + (r.right - 0.1) * sx, d.top() + (r.bottom - 0.1) * sy);
  mouse(&view, QEvent::MouseButtonPress, from, Qt::LeftButton);
  // A move halfway along comes before the final one, so the view sees a drag in progress rather
  // than a jump.
  mouse(&view, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
  mouse(&view, QEvent::MouseMove, to, Qt::LeftButton);
  mouse(&view, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

class FftDialog : public testing::Test {
 protected:
  WindowlessEditHost host;
  // Constructed after `host`, since members are built in declaration order and the commands need
  // the host.
  TPreviewCommands commands{host};
};

TEST_F(FftDialog, ADrawnRectangleClearedTakesTheStripesOutAndResetBringsThemBack) {
  // Small enough for the panes to show it as it is.
  host.view.Bitmap = striped(300, 200, 20);
  const TIEBitmap before = host.view.Bitmap.copy();
  // {165, 95, 176, 106}: 11 x 11 pixels round the peak at column 150 + 20, the text expected after
  // Clear.
  const TIEFftRect peak = peakOf(300, 200, 20, 5);
  whileOpen<TFormPreviews>([&] { commands.DoPreviews({peFFT}); },
                           [&](TFormPreviews& d) {
                             TPreviewPageFFT& page = *d.PageFFT;
                             // Only the FFT page was asked for, so it is the first and only tab.
                             EXPECT_EQ(d.PageControl1->tabText(0), "FFT");
                             EXPECT_TRUE(page.CheckBoxFFTGray->isChecked());
                             // Clear stays disabled until a rectangle is marked.
                             EXPECT_FALSE(page.BtnFFTClear->isEnabled());
                             waitForSpectrum(page);
                             EXPECT_FALSE(page.LabelFFTWorking->isVisible());
                             TFftFrequencyView& view = *page.SpectrumFFT;
                             ASSERT_EQ(view.spectrumWidth(), 300);
                             ASSERT_EQ(view.spectrumHeight(), 200);
                             EXPECT_EQ(view.property("value").toString(), "-");

                             drag(view, peak);
                             // With 1:1 display the drag marks exactly the intended pixels.
                             EXPECT_EQ(view.marked(), peak);
                             ASSERT_TRUE(page.BtnFFTClear->isEnabled());
                             page.BtnFFTClear->click();
                             // Clear turns the marked rectangle into a cleared one, so nothing is
                             // marked any more.
                             EXPECT_FALSE(view.hasMarked());
                             EXPECT_EQ(view.property("value").toString(), "165,95,176,106");
                             // The spectrum is worked out again away from the interface thread, visibly.
                             EXPECT_TRUE(page.spectrumPending());
                             EXPECT_TRUE(page.LabelFFTWorking->isVisible());
                             waitForSpectrum(page);
                             EXPECT_FALSE(page.LabelFFTWorking->isVisible());

                             d.BtnPreview->click();
                             waitForResult(d);
                             const TIEBitmap& result = d.ImageViewResult->Bitmap();
                             TIEBitmap expected = before.copy();
                             // `true` because the gray box was found checked above.
                             IEFftFilter(expected, true, {peak});
                             EXPECT_TRUE(samePixels(result, expected));
                             EXPECT_LE(rowRipple(result), 3);
                             // Previewing leaves the source pane's picture unfiltered.
                             EXPECT_TRUE(samePixels(d.ImageViewSource->Bitmap(), before));

                             page.BtnFFTReset->click();
                             // Reset empties the cleared list, so the next preview shows the
                             // stripes again.
                             EXPECT_EQ(view.property("value").toString(), "-");
                             d.BtnPreview->click();
                             waitForResult(d);
                             EXPECT_GT(rowRipple(d.ImageViewResult->Bitmap()), 5);

                             // "<<": the filtered picture becomes the source, its spectrum is
                             // shown anew, and the page starts again with nothing cleared.
                             waitForSpectrum(page);
                             drag(view, peak);
                             page.BtnFFTClear->click();
                             d.BtnCopyResult->click();
                             EXPECT_LE(rowRipple(d.source()), 3);
                             EXPECT_EQ(view.property("value").toString(), "-");
                             // Copying the result resets the rectangles but leaves the gray box
                             // checked.
                             EXPECT_TRUE(page.CheckBoxFFTGray->isChecked());
                             waitForSpectrum(page);
                             EXPECT_FALSE(page.spectrumPending());
                             d.BitBtnCancel->click();
                           });
  // Cancel leaves the host's picture as it was and adds no undo step, even after "<<".
  EXPECT_TRUE(samePixels(host.view.Bitmap, before));
  EXPECT_FALSE(host.proc.CanUndo());
}

// Leaving the page stops a spectrum still computing (it would only take a core from the other
// pages, or from OK); coming back makes it again.
TEST_F(FftDialog, LeavingThePageStopsItsSpectrumAndComingBackMakesItAgain) {
  // A picture this large keeps its spectrum computing long enough for the page to be left before
  // it finishes.
  host.view.Bitmap = striped(960, 640, 24);
  whileOpen<TFormPreviews>([&] { commands.DoPreviews(IEAllColorAdjustPages()); },
                           [&](TFormPreviews& d) {
                             TPreviewPageFFT& page = *d.PageFFT;
                             // Showing the page is what starts the spectrum.
                             d.PageControl1->setCurrentWidget(&page);
                             ASSERT_TRUE(page.spectrumPending());
                             // Index 0 is a different page, and leaving stops the work at once
                             // rather than later.
                             d.PageControl1->setCurrentIndex(0);
                             EXPECT_FALSE(page.spectrumPending());
                             d.PageControl1->setCurrentWidget(&page);
                             EXPECT_TRUE(page.spectrumPending());
                             waitForSpectrum(page);
                             // The spectrum is made from the full image, not from the panes'
                             // reduced copy.
                             EXPECT_EQ(page.SpectrumFFT->spectrumWidth(), 960);
                             d.BitBtnCancel->click();
                           });
}

TEST_F(FftDialog, OkFiltersTheWholeImageWithTheRectanglesOfItsOwnSpectrum) {
  // Larger than the panes: the result pane works on a reduced copy.
  host.view.Bitmap = striped(960, 640, 24);
  const TIEBitmap before = host.view.Bitmap.copy();
  std::vector<TIEFftRect> cleared;
  whileOpen<TFormPreviews>([&] { commands.DoPreviews(IEAllColorAdjustPages()); },
                           [&](TFormPreviews& d) {
                             TPreviewPageFFT& page = *d.PageFFT;
                             // Not shown yet: nothing computed.
                             EXPECT_FALSE(page.spectrumPending());
                             d.PageControl1->setCurrentWidget(&page);
                             waitForSpectrum(page);
                             TFftFrequencyView& view = *page.SpectrumFFT;
                             ASSERT_EQ(view.spectrumWidth(), 960);
                             // The picture on the page is far smaller than the spectrum: a drag
                             // covers several of its pixels.
                             drag(view, peakOf(960, 640, 24, 16));
                             ASSERT_TRUE(view.hasMarked());
                             page.BtnFFTClear->click();
                             // Unchecking the box makes the filter work in colour, hence `false`
                             // in both IEFftFilter calls below.
                             page.CheckBoxFFTGray->click();
                             EXPECT_FALSE(page.CheckBoxFFTGray->isChecked());
                             cleared = view.cleared();
                             ASSERT_EQ(cleared.size(), 1u);
                             const TIEFftRect r = cleared[0];
                             // Drawn on a scaled picture, the rectangle snaps to its coarse
                             // pixels, so only its covering of the peak pixel (504, 320) is
                             // checked, not exact corners.
                             EXPECT_TRUE(r.left <= 480 + 24 && r.right > 480 + 24 && r.top <= 320 && r.bottom > 320);

                             d.BtnPreview->click();
                             waitForResult(d);
                             const TIEBitmap& reduced = d.ImageViewSource->Bitmap();
                             TIEBitmap expected = reduced.copy();
                             IEFftFilter(expected, false,
                                         IEFftRectsForSize(cleared, 960, 640, reduced.Width(), reduced.Height()));
                             EXPECT_TRUE(samePixels(d.ImageViewResult->Bitmap(), expected));
                             d.BitBtnOk->click();
                           });
  TIEBitmap expected = before.copy();
  // OK filters the whole image with the rectangles as drawn, since the image and the spectrum
  // share one size.
  IEFftFilter(expected, false, cleared);
  EXPECT_TRUE(samePixels(host.view.Bitmap, expected));
  EXPECT_LE(rowRipple(host.view.Bitmap), 3);
  // One undo step for the whole filter.
  EXPECT_EQ(host.proc.UndoCount(), 1);
}

}  // namespace
}  // namespace pictaro
