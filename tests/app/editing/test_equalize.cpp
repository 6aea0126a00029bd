// The preview dialog's "Equalization" page: what its values do to a bitmap, the rules of its
// rulers and channel list, the ruler driven by keys and mouse, and the page in the dialog over a
// window-less preview.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <vector>

#include "app/ModalTesting.h"
#include "app/editing/PreviewTesting.h"
#include "app/editing/WindowlessEditHost.h"
#include "editing/EqualizeHistogram.h"
#include "editing/EqualizeRanges.h"
#include "editing/EqualizeRuler.h"
#include "editing/FormPreviews.h"
#include "editing/PreviewCommands.h"
#include "editing/PreviewPageEqualize.h"
#include "editing/PreviewPages.h"
#include "imaging/ops/ColorAdjust.h"
#include "imaging/ops/Tone.h"
#include "widgets/ImageView.h"

namespace pictaro {
namespace {

using test::samePixels;

// One pixel per entry, given as (R, G, B).
TIEBitmap row(const std::vector<TRGB>& colors) {
  // Builds a one-row 24-bit bitmap whose scanline holds each pixel's bytes as blue, green, red,
  // which is the order that pixel() reads back.
  TIEBitmap b(int(colors.size()), 1, ie24RGB);
  for (std::size_t i = 0; i < colors.size(); ++i) {
    std::uint8_t* p = b.Scanline(0) + 3 * i;
    p[0] = colors[i].b, p[1] = colors[i].g, p[2] = colors[i].r;
  }
  return b;
}

// TRGB is initialised with blue first, then green, then red, so the arguments are passed in
// reverse; rgb(10, 200, 90) has red 10 and blue 90.
TRGB rgb(int r, int g, int b) { return TRGB{std::uint8_t(b), std::uint8_t(g), std::uint8_t(r)}; }
TRGB grayOf(int v) { return rgb(v, v, v); }

// Reads the three bytes in memory order straight into TRGB, so the result matches what row() and
// rgb() built.
TRGB pixel(const TIEBitmap& b, int x, int y = 0) {
  const std::uint8_t* p = b.Scanline(y) + 3 * x;
  return TRGB{p[0], p[1], p[2]};
}

// Smooth with grain, so that the automatic equalisation has ranges and neighbourhoods to work on.
TIEBitmap photo(int width, int height) {
  TIEBitmap b(width, height, ie24RGB);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = b.Scanline(y) + 3 * x;
      // The grain is 0 to 16, and each channel stays below 256 before the cast (at most 205, 225
      // and 195), so no value wraps around.
      const int grain = (x * 37 + y * 91) % 17;
      p[0] = std::uint8_t(40 + x * 150 / width + grain);
      p[1] = std::uint8_t(30 + y * 180 / height + grain);
      p[2] = std::uint8_t(60 + (x + y) * 120 / (width + height) + grain);
    }
  return b;
}

// Renders a colour as "(r,g,b)", so a failed EXPECT_EQ shows readable numbers instead of raw
// struct bytes.
std::string str(TRGB c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// ---- What the values do ----------------------------------------------------------------------

struct ValueCase {
  const char* what;
  std::function<void(TPreviewValues&)> set;
  std::vector<TRGB> in, out;
};

TEST(EqualizePage, ValuesThroughTheThresholdThenTheStretch) {
  // With Low 50, the second case maps 152 to 127 and 20 to 0. With High 200, the third case maps
  // 100 to 128 and 230 to 255. The expected outputs are the page's own results, checked one pixel
  // at a time.
  const ValueCase cases[] = {
      {"start values change nothing",
       [](TPreviewValues&) {},
       {grayOf(0), grayOf(1), grayOf(128), grayOf(254), grayOf(255), rgb(10, 200, 90)},
       {grayOf(0), grayOf(1), grayOf(128), grayOf(254), grayOf(255), rgb(10, 200, 90)}},
      {"Low 50, High 255",
       [](TPreviewValues& v) { v.equalizeLow = grayOf(50); },
       {grayOf(50), grayOf(152), grayOf(255), grayOf(20)},
       {grayOf(0), grayOf(127), grayOf(255), grayOf(0)}},
      {"Low 0, High 200",
       [](TPreviewValues& v) { v.equalizeHigh = grayOf(200); },
       {grayOf(100), grayOf(200), grayOf(230)},
       {grayOf(128), grayOf(255), grayOf(255)}},
      {"Low 50, High 200",
       [](TPreviewValues& v) {
         v.equalizeLow = grayOf(50);
         v.equalizeHigh = grayOf(200);
       },
       {grayOf(152)},
       {grayOf(162)}},
      {"the limits are per channel: red alone stretched",
       [](TPreviewValues& v) { v.equalizeLow = rgb(50, 0, 0); },
       {grayOf(152)},
       {rgb(127, 152, 152)}},
      {"threshold: at or below Down black, above Up white",
       [](TPreviewValues& v) {
         // With Down 60, a value of 60 goes black and 61 is kept. With Up 200, a value of 200 is
         // kept and 201 goes white. Each channel is judged on its own, so (30, 100, 250) becomes
         // (0, 100, 255).
         v.equalizeDown = grayOf(60);
         v.equalizeUp = grayOf(200);
       },
       {grayOf(60), grayOf(61), grayOf(200), grayOf(201), rgb(30, 100, 250)},
       {grayOf(0), grayOf(61), grayOf(200), grayOf(255), rgb(0, 100, 255)}},
      {"the threshold comes first: what it made black the stretch keeps black",
       [](TPreviewValues& v) {
         // The threshold turns 100 black, and the stretch with Low 50 leaves that 0 at 0. The
         // value 152 is above Down, so it passes through and stretches to 127, the same as in the
         // Low 50 case.
         v.equalizeDown = grayOf(100);
         v.equalizeLow = grayOf(50);
       },
       {grayOf(100), grayOf(152)},
       {grayOf(0), grayOf(127)}},
  };
  // Each case starts from default TPreviewValues, so only the fields its setter touches differ
  // from the identity values of the first case.
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.what);
    TPreviewValues values;
    c.set(values);
    TIEBitmap b = row(c.in);
    IEApplyPreviewPage(peEqualize, values, b);
    // The loop only checks the expected pixels, so a case may list fewer outputs than inputs.
    for (std::size_t i = 0; i < c.out.size(); ++i)
      EXPECT_EQ(str(pixel(b, int(i))), str(c.out[i])) << "pixel " << i << " from " << str(c.in[i]);
  }
}

TEST(EqualizePage, EqualizeAddsTheAutomaticEqualisationAfterTheTwo) {
  // Left half (50, 50, 50), right half (100, 100, 100): the automatic equalisation's own example.
  TIEBitmap halves(4, 4, ie24RGB);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) std::fill_n(halves.Scanline(y) + 3 * x, 3, std::uint8_t(x < 2 ? 50 : 100));
  TPreviewValues values;
  values.equalizeAuto = true;
  IEApplyPreviewPage(peEqualize, values, halves);
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(str(pixel(halves, 0, y)), str(grayOf(50)));
    EXPECT_EQ(str(pixel(halves, 1, y)), str(grayOf(66)));
    EXPECT_EQ(str(pixel(halves, 2, y)), str(grayOf(127)));
    EXPECT_EQ(str(pixel(halves, 3, y)), str(grayOf(127)));
  }

  // With all three at work, the page is the engine's three operations in their order.
  const TIEBitmap source = photo(61, 43);
  values.equalizeDown = rgb(50, 45, 60);
  values.equalizeUp = rgb(230, 240, 200);
  values.equalizeLow = rgb(70, 40, 65);
  values.equalizeHigh = rgb(200, 220, 180);
  TIEBitmap page = source.copy(), engine = source.copy();
  IEApplyPreviewPage(peEqualize, values, page);
  // Black and white are the replacement colours for values at or below Down and above Up, matching
  // the page's threshold.
  IEApplyThreshold(engine, values.equalizeDown, values.equalizeUp, grayOf(0), grayOf(255));
  IEHistEqualize(engine, values.equalizeLow, values.equalizeHigh);
  TIEBitmap withoutAuto = engine.copy();
  histAutoEqualize(engine);
  EXPECT_TRUE(samePixels(page, engine));
  // Shows that the automatic step really changed this picture, so the equality above cannot come
  // from the first two steps alone.
  EXPECT_FALSE(samePixels(page, withoutAuto));
}

TEST(EqualizePage, AGrayImageIsLeftAsItIs) {
  // ie8g holds one byte per pixel. The values x * 30 + y reach at most 215, well inside a byte.
  TIEBitmap gray(8, 6, ie8g);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) gray.Scanline(y)[x] = std::uint8_t(x * 30 + y);
  const TIEBitmap before = gray.copy();
  TPreviewValues values;
  values.equalizeDown = grayOf(40);
  values.equalizeLow = grayOf(50);
  values.equalizeAuto = true;
  IEApplyPreviewPage(peEqualize, values, gray);
  // Compares the 8 bytes of each row against the copy, which proves that the threshold, stretch
  // and automatic step all left the gray picture alone.
  for (int y = 0; y < 6; ++y) EXPECT_TRUE(std::equal(gray.Scanline(y), gray.Scanline(y) + 8, before.Scanline(y)));
}

// ---- The rulers' and the list's rules ---------------------------------------------------------

TEST(EqualizeGrips, GripsStayInOrderAndOnTheRuler) {
  struct Case {
    TIEGripPair from;
    int grip;
    double to;
    TIEGripPair expected;
  };
  // Moves keep fractions (50.7) and are clamped to 0..255. A grip moved across the other one drags
  // it to the same place, and a move onto the other grip's value just meets it.
  const Case cases[] = {
      {{0, 255}, 0, 50.7, {50.7, 255}}, {{0, 255}, 1, 200, {0, 200}},
      {{40, 100}, 0, 180, {180, 180}},  // the low grip pushes the high one along
      {{40, 100}, 1, 10, {10, 10}},     // and the other way round
      {{40, 100}, 0, -8, {0, 100}},     {{40, 100}, 1, 300, {40, 255}},
      {{40, 100}, 0, 100, {100, 100}},
  };
  for (const Case& c : cases) {
    const TIEGripPair moved = IEMoveGrip(c.from, c.grip, c.to);
    EXPECT_DOUBLE_EQ(moved.low, c.expected.low) << c.grip << " to " << c.to;
    EXPECT_DOUBLE_EQ(moved.high, c.expected.high) << c.grip << " to " << c.to;
  }
}

TEST(EqualizeGrips, AGripSetsTheCheckedChannelsCutToAnInteger) {
  struct Case {
    const char* what;
    TIEEqualizeChannels channels;
    TRGB expected;
  };
  const TRGB start = rgb(1, 2, 3);
  const Case cases[] = {
      {"red, green, blue", {true, true, true, false}, rgb(49, 49, 49)},
      {"green alone", {false, true, false, false}, rgb(1, 49, 3)},
      {"red and blue", {true, false, true, false}, rgb(49, 2, 49)},
      {"gray sets all three", {false, false, false, true}, rgb(49, 49, 49)},
      {"nothing checked", {false, false, false, false}, start},
  };
  for (const Case& c : cases) {
    TRGB limit = start;
    // 49.99 becomes 49, cut rather than rounded. Gray sets all three channels whatever else is
    // checked, and no checked box leaves the limit unchanged.
    IESetChannelLimit(limit, 49.99, c.channels);
    EXPECT_EQ(str(limit), str(c.expected)) << c.what;
  }

  // Only a grip that moved sets its limit; the one dragged along counts as moved.
  TRGB low = rgb(10, 20, 30), high = rgb(200, 210, 220);
  // Only the low grip moved (10 to 60), so only the low limit's red changes. The high limit stays
  // as it was.
  IEApplyGripMove({10, 200}, {60, 200}, {true, false, false, false}, low, high);
  EXPECT_EQ(str(low), str(rgb(60, 20, 30)));
  EXPECT_EQ(str(high), str(rgb(200, 210, 220)));
  // Both grips end at 230: the high one moved from 200 and the low one from 60. So blue becomes
  // 230 in both limits, and the earlier red 60 stays.
  IEApplyGripMove({60, 200}, {230, 230}, {false, false, true, false}, low, high);
  EXPECT_EQ(str(low), str(rgb(60, 20, 230)));
  EXPECT_EQ(str(high), str(rgb(200, 210, 230)));
}

TEST(EqualizeGrips, HistogramCountsEachChannelAndTheGrayValue) {
  const TIEChannelHistogram h = IEChannelHistogram(row({rgb(200, 100, 50), rgb(200, 0, 255), rgb(0, 100, 50)}));
  EXPECT_EQ(h.pixels, 3);
  EXPECT_EQ(h.red[200], 2);
  EXPECT_EQ(h.red[0], 1);
  EXPECT_EQ(h.green[100], 2);
  EXPECT_EQ(h.blue[50], 2);
  EXPECT_EQ(h.blue[255], 1);
  // Gray is (21r + 71g + 8b) / 100 in integer division. The first pixel gives (4200 + 7100 + 400)
  // / 100 = 117, and the second gives 6240 / 100 = 62.
  EXPECT_EQ(h.gray[(21 * 200 + 71 * 100 + 8 * 50) / 100], 1);
  EXPECT_EQ(h.gray[(21 * 200 + 8 * 255) / 100], 1);
  // A gray picture counts its level in every channel.
  TIEBitmap gray(2, 1, ie8g);
  gray.Scanline(0)[0] = 7, gray.Scanline(0)[1] = 7;
  const TIEChannelHistogram g = IEChannelHistogram(gray);
  EXPECT_EQ(g.red[7], 2);
  EXPECT_EQ(g.gray[7], 2);
  // An empty bitmap yields a histogram that counts no pixels.
  EXPECT_EQ(IEChannelHistogram(TIEBitmap()).pixels, 0);

  // A large picture is sampled: every step-th pixel of every step-th row.
  TIEBitmap stripes(5, 3, ie24RGB);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) std::fill_n(stripes.Scanline(y) + 3 * x, 3, std::uint8_t(x * 10 + y));
  // A step of 2 on 5 by 3 takes columns 0, 2, 4 of rows 0 and 2, which is 6 pixels. Their red
  // levels are x * 10 + y: 0, 20, 40, 2, 22, 42.
  const TIEChannelHistogram sampled = IEChannelHistogram(stripes, 2);
  EXPECT_EQ(sampled.pixels, 6);
  for (int level : {0, 20, 40, 2, 22, 42}) EXPECT_EQ(sampled.red[level], 1) << level;
  EXPECT_EQ(IEHistogramStep(640, 480), 1);
  // With a step of 5, 4000 by 3000 is sampled as 800 by 600 = 480000 pixels, which stays under 1
  // << 19 = 524288.
  EXPECT_EQ(IEHistogramStep(4000, 3000), 5);
  EXPECT_LE(4000.0 / 5 * 3000 / 5, 1 << 19);
}

// ---- The ruler under keys and mouse ----------------------------------------------------------

void mouse(QWidget* target, QEvent::Type type, double x) {
  const QPointF at(x, target->height() / 2.0);
  // A move carries no button of its own, but the held mask keeps the left button down until the
  // release, which holds none.
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

TEST(EqualizeRuler, KeysMoveTheLowGripAndWithShiftTheHighOne) {
  TEqualizeRuler ruler;
  ruler.resize(270, 24);
  QSignalSpy moved(&ruler, &TEqualizeRuler::moved);
  EXPECT_EQ(ruler.property("value").toString(), "0,255");
  QTest::keyClick(&ruler, Qt::Key_Right);
  QTest::keyClick(&ruler, Qt::Key_PageUp);
  // Right moves the low grip by 1 (see the 15 steps below), so PageUp adds 16, which gives 17.
  EXPECT_EQ(ruler.probeValue(), "17,255");
  QTest::keyClick(&ruler, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(&ruler, Qt::Key_PageDown, Qt::ShiftModifier);
  EXPECT_EQ(ruler.probeValue(), "17,238");
  // At the end of the ruler a key moves nothing and tells nothing.
  QTest::keyClick(&ruler, Qt::Key_Right, Qt::ShiftModifier);
  // Twenty shifted PageUps are more than enough to bring the high grip to 255, where it is
  // clamped.
  for (int i = 0; i < 20; ++i) QTest::keyClick(&ruler, Qt::Key_PageUp, Qt::ShiftModifier);
  EXPECT_EQ(ruler.probeValue(), "17,255");
  const int before = int(moved.count());
  QTest::keyClick(&ruler, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(moved.count(), before);
  // The low grip pushed past the high one takes it along.
  ruler.setGrips({100, 110});
  for (int i = 0; i < 15; ++i) QTest::keyClick(&ruler, Qt::Key_Right);
  EXPECT_EQ(ruler.probeValue(), "115,115");
  // After 15 steps of 1, both grips are at 115. The last signal's first argument holds the grips
  // before that step, so its low is 114.
  EXPECT_DOUBLE_EQ(moved.last().at(0).value<TIEGripPair>().low, 114);
}

TEST(EqualizeRuler, TakingAGripKeepsItWhereItIsAndDraggingMovesIt) {
  TEqualizeRuler ruler;
  // Makes xOf map one level to one pixel, so pixel offsets below read directly as level changes.
  ruler.resize(255 + 2 * TEqualizeRuler::kMargin + 1, 24);  // one pixel a level
  const double highX = TEqualizeRuler::xOf(255, ruler.width());
  // Pressing 2 pixels left of the high grip takes it without moving it. The later drag of 55
  // pixels then lands it at 255 - 55 = 200.
  mouse(&ruler, QEvent::MouseButtonPress, highX - 2);
  EXPECT_EQ(ruler.probeValue(), "0,255");
  mouse(&ruler, QEvent::MouseMove, highX - 57);
  mouse(&ruler, QEvent::MouseButtonRelease, highX - 57);
  EXPECT_EQ(ruler.probeValue(), "0,200");
  // A press away from both grips brings the nearer one there.
  mouse(&ruler, QEvent::MouseButtonPress, TEqualizeRuler::xOf(60, ruler.width()));
  mouse(&ruler, QEvent::MouseButtonRelease, TEqualizeRuler::xOf(60, ruler.width()));
  EXPECT_EQ(ruler.probeValue(), "60,200");
  // Dragged past the high grip, the low one takes it along and stops at the end.
  mouse(&ruler, QEvent::MouseButtonPress, TEqualizeRuler::xOf(60, ruler.width()));
  // x for level 400 lies past the ruler's end, so the low grip is clamped at 255 and pushes the
  // high grip to 255 too.
  mouse(&ruler, QEvent::MouseMove, TEqualizeRuler::xOf(400, ruler.width()));
  mouse(&ruler, QEvent::MouseButtonRelease, TEqualizeRuler::xOf(400, ruler.width()));
  EXPECT_EQ(ruler.probeValue(), "255,255");
}

// ---- The page in the dialog -------------------------------------------------------------------

using test::waitForResult;
using test::whileOpen;

// Each test gets a fresh window-less host and a command object bound to it, so the view bitmap and
// undo count start clean.
class EqualizeDialog : public testing::Test {
 protected:
  WindowlessEditHost host;
  TPreviewCommands commands{host};
};

TEST_F(EqualizeDialog, GripsMovedByHandChangeTheResultAndOkAppliesTheirLimits) {
  host.view.Bitmap = photo(700, 500);
  const TIEBitmap before = host.view.Bitmap.copy();
  whileOpen<TFormPreviews>(
      [&] { commands.DoPreviews({peEqualize}); },
      [&](TFormPreviews& d) {
        TPreviewPageEqualize& page = *d.PageEqualize;
        ASSERT_EQ(d.PageControl1->count(), 1);
        EXPECT_EQ(d.PageControl1->tabText(0), "Equalization");
        EXPECT_EQ(page.RulerThreshold->probeValue(), "0,255");
        EXPECT_EQ(page.RulerEqualize->probeValue(), "0,255");
        EXPECT_TRUE(page.BtnEqualize->isCheckable());
        EXPECT_FALSE(page.BtnEqualize->isChecked());
        // The first three '|' sections hold the checked channels, the threshold grips and the
        // equalisation grips.
        EXPECT_EQ(page.HistogramEqualize->probeValue().section('|', 0, 2), "Red,Green,Blue|0,255|0,255");
        const TIEBitmap shown = d.ImageViewResult->Bitmap().copy();

        // Blue left out: the equalisation's low grip to 40 sets red and green.
        page.CheckBoxEqualizeBlue->click();
        EXPECT_EQ(page.HistogramEqualize->probeValue().section('|', 0, 0), "Red,Green");
        // Each Right moves the low grip by 1, so the low grip reaches 40. Only red and green are
        // checked, so blue's label stays at 0 - 255.
        for (int i = 0; i < 40; ++i) QTest::keyClick(page.RulerEqualize, Qt::Key_Right);
        EXPECT_EQ(page.LabelEqualizeRed->text(), "40 - 255");
        EXPECT_EQ(page.LabelEqualizeBlue->text(), "0 - 255");
        d.BtnPreview->click();
        waitForResult(d);
        EXPECT_FALSE(samePixels(d.ImageViewResult->Bitmap(), shown));
        TIEBitmap expected = shown.copy();
        // The preview result equals the bitmap shown before, stretched with a low limit of (40,
        // 40, 0).
        IEHistEqualize(expected, rgb(40, 40, 0), grayOf(255));
        EXPECT_TRUE(samePixels(d.ImageViewResult->Bitmap(), expected));

        // "Gray" sets all three; the threshold's high grip to 250.
        page.CheckBoxEqualizeGray->click();
        // Five shifted Lefts bring the threshold's high grip from 255 to 250. Gray is now checked,
        // so that move sets all three channels.
        for (int i = 0; i < 5; ++i) QTest::keyClick(page.RulerThreshold, Qt::Key_Left, Qt::ShiftModifier);
        EXPECT_EQ(page.HistogramEqualize->probeValue().section('|', 0, 2), "Red,Green,Gray|0,250|40,255");
        page.BtnEqualize->click();
        d.BitBtnOk->click();
      });
  TIEBitmap expected = before.copy();
  // The applied result runs threshold, then stretch, then the automatic step. Checking Gray moved
  // no equalisation grip, so blue's low limit stays 0.
  IEApplyThreshold(expected, grayOf(0), grayOf(250), grayOf(0), grayOf(255));
  IEHistEqualize(expected, rgb(40, 40, 0), grayOf(255));
  histAutoEqualize(expected);
  EXPECT_TRUE(samePixels(host.view.Bitmap, expected));
  // Ok applies all the steps as a single undoable step.
  EXPECT_EQ(host.proc.UndoCount(), 1);
}

TEST_F(EqualizeDialog, TheHistogramFollowsTheSourceAndResetTakesTheRulersBack) {
  host.view.Bitmap = photo(120, 90);
  whileOpen<TFormPreviews>([&] { commands.DoPreviews(IEAllColorAdjustPages()); },
                           [](TFormPreviews& d) {
                             TPreviewPageEqualize& page = *d.PageEqualize;
                             // Brings the Equalization page to the front among all the colour
                             // pages, so the key presses below act on its ruler.
                             d.PageControl1->setCurrentWidget(&page);
                             const QString opened = page.HistogramEqualize->probeValue();
                             // Ninety Rights move the threshold's low grip to 90, changing the
                             // result before it is copied.
                             for (int i = 0; i < 90; ++i) QTest::keyClick(page.RulerThreshold, Qt::Key_Right);
                             page.BtnEqualize->click();
                             // "<<": the source is the result now, and the page starts again.
                             d.BtnCopyResult->click();
                             EXPECT_EQ(page.RulerThreshold->probeValue(), "0,255");
                             EXPECT_FALSE(page.BtnEqualize->isChecked());
                             EXPECT_EQ(page.LabelThresholdGreen->text(), "0 - 255");
                             // After the copy, the histogram is taken from the new source, so it
                             // differs from the one shown when the dialog opened.
                             EXPECT_NE(page.HistogramEqualize->probeValue(), opened);
                             d.BtnReset->click();
                             // Reset brings back the histogram of the original source.
                             EXPECT_EQ(page.HistogramEqualize->probeValue(), opened);
                             d.BitBtnCancel->click();
                           });
  // Cancel leaves the view untouched, with no undo step recorded.
  EXPECT_FALSE(host.proc.CanUndo());
}

}  // namespace
}  // namespace pictaro
