// The image view: selection clamping and regions, fit, zoom by mouse, coordinate mapping, the
// bridge to Qt images, what the view paints, and a processing object working on its selection.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <cmath>

#include "imaging/ImageProc.h"
#include "imaging/PixelConvert.h"
#include "widgets/ImageView.h"
#include "widgets/QImageBridge.h"

namespace pictaro {
namespace {

// A 24-bit image whose every pixel tells its position: red = x * 7, green = y * 11, blue = 99.
TIEBitmap positionImage(int w, int h) {
  TIEBitmap b(w, h, ie24RGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = b.Scanline(y) + 3 * x;
      // Bytes in each 24-bit scanline run blue, green, red, so p[0] takes the constant 99 and p[2]
      // the x term; the uint8_t casts wrap at 256, so x = 40 stores red 280 - 256 = 24.
      p[0] = 99, p[1] = static_cast<std::uint8_t>(y * 11), p[2] = static_cast<std::uint8_t>(x * 7);
    }
  return b;
}

// The & 255 wraps the same way as the casts in positionImage, so x = 37 expects red 259 & 255 = 3,
// matching the stored byte.
QRgb expectedPixel(int x, int y) { return qRgb((x * 7) & 255, (y * 11) & 255, 99); }

// A view whose viewport is exactly w x h (no frame, no scroll bars taking room), shown offscreen.
struct ViewFixture {
  TImageView view;
  // With no frame and both scroll bars off, the viewport is exactly viewW x viewH, so tests can
  // use view pixels directly.
  ViewFixture(int imageW, int imageH, int viewW, int viewH) {
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(viewW, viewH);
    view.AssignBitmap(positionImage(imageW, imageH));
    view.show();
    // show() and processEvents() let the resize and layout happen before a test reads geometry or
    // scroll ranges, or grabs the viewport.
    QCoreApplication::processEvents();
  }
  QWidget* vp() { return view.viewport(); }
  void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers mods = {}) {
    // This follows Qt's convention: a move names no triggering button but lists the held one in
    // buttons, and a release lists none held.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(pos), vp()->mapToGlobal(QPointF(pos)),
                  type == QEvent::MouseMove ? Qt::NoButton : button, buttons, mods);
    // The event goes synchronously to the viewport, not to the view, because a QAbstractScrollArea
    // receives its mouse input there.
    QApplication::sendEvent(vp(), &e);
  }
  void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
    // Press, a move to the midpoint, a move to the end, then release, so the view sees moves
    // between press and release as in a real drag.
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, mods);
    mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton, mods);
    mouse(QEvent::MouseMove, to, Qt::LeftButton, mods);
    mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, mods);
  }
  void click(QPoint at, Qt::MouseButton button) {
    // No move comes between press and release, so the view gets a click and not a drag.
    mouse(QEvent::MouseButtonPress, at, button);
    mouse(QEvent::MouseButtonRelease, at, button);
  }
};

// ---- selection -------------------------------------------------------------------------------

TEST(ImageViewSelect, ClampsAndReportsInclusiveBounds) {
  struct Case {
    int x1, y1, x2, y2;  // as given to Select, right and bottom exclusive
    bool selected;
    int l, t, r, b;  // the getters
  };
  // On a 20 x 10 image.
  const Case cases[] = {
      {0, 0, 20, 10, true, 0, 0, 19, 9},     // the whole image
      {5, 2, 8, 4, true, 5, 2, 7, 3},        // 3 x 2 pixels
      {-5, -3, 25, 15, true, 0, 0, 19, 9},   // a frame larger than the image covers all of it
      {8, 4, 5, 2, true, 5, 2, 7, 3},        // corners given the other way round
      {25, 12, 30, 20, true, 19, 9, 19, 9},  // left and top stop at size - 1, right and bottom at size
      {-10, -10, -2, -2, false, 0, 0, -1, -1}, {3, 3, 3, 5, false, 0, 0, -1, -1},  // no width
  };
  // A 100 x 100 viewport holds the 20 x 10 image; each case replaces the previous selection, so
  // the cases do not depend on each other.
  ViewFixture f(20, 10, 100, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2);
    // Worked case {25, 12, 30, 20}: left 25 and top 12 clamp to 19 and 9, right 30 and bottom 20
    // clamp to 20 and 10, and those exclusive values read back inclusive as 19 and 9, a single
    // pixel.
    f.view.Select(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(f.view.Selected(), c.selected);
    EXPECT_EQ(f.view.GetSelX1(), c.l);
    EXPECT_EQ(f.view.GetSelY1(), c.t);
    // With nothing selected, left and top read 0 and right and bottom read -1, so right - left + 1
    // gives a width of 0.
    EXPECT_EQ(f.view.GetSelX2(), c.r);
    EXPECT_EQ(f.view.GetSelY2(), c.b);
    // The mask and Selected() must agree: the mask is empty exactly when nothing is selected.
    EXPECT_EQ(f.view.SelectionMask()->IsEmpty(), !c.selected);
  }
}

TEST(ImageViewSelect, AddJoinsRegionsAndDeSelectEmpties) {
  ViewFixture f(30, 20, 100, 100);
  // The spy exists before the first Select, so it counts four changes: the two Select calls, the
  // replacing Select and DeSelect.
  QSignalSpy changed(&f.view, &TImageView::SelectionChanged);
  f.view.Select(2, 3, 6, 8);
  f.view.Select(20, 10, 25, 12, iespAdd);
  const TIEMask& mask = *f.view.SelectionMask();
  EXPECT_TRUE(mask.GetPixel(2, 3));
  EXPECT_TRUE(mask.GetPixel(24, 11));
  // (10, 9) lies inside the bounding box of both regions but outside each of them, so the mask
  // holds the regions' shapes and not their box.
  EXPECT_FALSE(mask.GetPixel(10, 9)) << "between the regions";
  // The getters report one bounding box over all regions: 2..24 by 3..11, from the exclusive
  // corners (2, 3, 6, 8) and (20, 10, 25, 12).
  EXPECT_EQ(f.view.GetSelX1(), 2);
  EXPECT_EQ(f.view.GetSelY1(), 3);
  EXPECT_EQ(f.view.GetSelX2(), 24);
  EXPECT_EQ(f.view.GetSelY2(), 11);

  f.view.Select(0, 0, 1, 1);  // replace drops both
  EXPECT_FALSE(f.view.SelectionMask()->GetPixel(2, 3));

  f.view.DeSelect();
  EXPECT_FALSE(f.view.Selected());
  EXPECT_TRUE(f.view.SelectionMask()->IsEmpty());
  EXPECT_EQ(f.view.GetSelX2(), -1);
  EXPECT_EQ(changed.count(), 4);
}

TEST(ImageViewSelect, EllipseFollowsThePixelCentreRule) {
  ViewFixture f(12, 12, 100, 100);
  f.view.SelectEllipse(1, 2, 11, 8);  // cx 6, cy 5, rx 5, ry 3
  const TIEMask& mask = *f.view.SelectionMask();
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      // A pixel is inside when its centre falls in the ellipse inscribed in the exclusive box. For
      // (1, 5), dx = -0.9 and dy ≈ 0.17, so the sum ≈ 0.84 and the pixel is inside; (0, 5) gives
      // dx = -1.1 and lies outside.
      const double dx = (x + 0.5 - 6) / 5, dy = (y + 0.5 - 5) / 3;
      EXPECT_EQ(mask.GetPixel(x, y), dx * dx + dy * dy <= 1) << x << "," << y;
    }
}

TEST(ImageViewSelect, ImageOfAnotherSizeKeepsTheClampedSelection) {
  ViewFixture f(40, 30, 100, 100);
  f.view.Select(10, 10, 35, 25);
  // The spies start after Select, so the counts cover only AssignBitmap: one image change and one
  // selection change caused by the clamping.
  QSignalSpy changed(&f.view, &TImageView::SelectionChanged);
  QSignalSpy image(&f.view, &TImageView::ImageChanged);
  f.view.AssignBitmap(positionImage(20, 20));
  EXPECT_EQ(image.count(), 1);
  EXPECT_EQ(changed.count(), 1);
  // The selection 10..34 by 10..24 on the 40 x 30 image clamps to 10..19 on both axes of the 20 x
  // 20 image; the left and top edges stay at 10.
  EXPECT_EQ(f.view.GetSelX1(), 10);
  EXPECT_EQ(f.view.GetSelX2(), 19);
  EXPECT_EQ(f.view.GetSelY2(), 19);
  // The mask is rebuilt at the new image's size.
  EXPECT_EQ(f.view.SelectionMask()->Width(), 20);
}

// ---- selection with the mouse ------------------------------------------------------------------

TEST(ImageViewMouseSelect, DrawAddWithShiftMoveAndKeepAspect) {
  ViewFixture f(100, 50, 100, 50);  // at 100 % the image fills the viewport: view = image pixels
  f.view.SetSelectionMode(TImageView::smRectangle);
  // A drag from (10, 5) to (29, 14) includes the end pixel, giving inclusive bounds 10..29 by
  // 5..14.
  f.drag({10, 5}, {29, 14});
  EXPECT_EQ(f.view.GetSelX1(), 10);
  EXPECT_EQ(f.view.GetSelY1(), 5);
  EXPECT_EQ(f.view.GetSelX2(), 29);
  EXPECT_EQ(f.view.GetSelY2(), 14);

  // SHIFT adds a second region instead of replacing the first.
  f.drag({60, 30}, {69, 39}, Qt::ShiftModifier);
  ASSERT_EQ(f.view.Selection().regions().size(), 2u);
  EXPECT_TRUE(f.view.SelectionMask()->GetPixel(12, 7));
  EXPECT_TRUE(f.view.SelectionMask()->GetPixel(65, 35));
  EXPECT_FALSE(f.view.SelectionMask()->GetPixel(40, 20));

  // Dragging inside the first region moves it; the second stays.
  f.drag({15, 10}, {20, 12});
  // The press at (15, 10) fell inside the first region, so the drag moved that region by (5, 2).
  // Its bounds 10..29 by 5..14 become 15..34 by 7..16, which takes in (34, 16) and leaves (10, 5).
  EXPECT_TRUE(f.view.SelectionMask()->GetPixel(34, 16));
  EXPECT_FALSE(f.view.SelectionMask()->GetPixel(10, 5));
  EXPECT_TRUE(f.view.SelectionMask()->GetPixel(65, 35));

  // Without SHIFT a new drag replaces everything; ALT keeps the image's 2:1.
  f.drag({0, 0}, {39, 5}, Qt::AltModifier);
  ASSERT_EQ(f.view.Selection().regions().size(), 1u);
  // A drag 40 wide and 6 tall with ALT gets a height of 40 / 2 = 20, matching the 100 x 50 image;
  // the width sets the height.
  EXPECT_EQ(f.view.GetSelX2() - f.view.GetSelX1() + 1, 40);
  EXPECT_EQ(f.view.GetSelY2() - f.view.GetSelY1() + 1, 20);
}

// The button may come up where no move was delivered before it: the selection ends there.
TEST(ImageViewMouseSelect, TheDragEndsWhereTheButtonComesUp) {
  ViewFixture f(100, 50, 100, 50);
  f.view.SetSelectionMode(TImageView::smRectangle);
  f.mouse(QEvent::MouseButtonPress, {10, 5}, Qt::LeftButton);
  f.mouse(QEvent::MouseMove, {20, 10}, Qt::LeftButton);
  // The release lands at (29, 14) with no move delivered there first, so the end point comes from
  // the release itself.
  f.mouse(QEvent::MouseButtonRelease, {29, 14}, Qt::LeftButton);
  EXPECT_EQ(f.view.GetSelX2(), 29);
  EXPECT_EQ(f.view.GetSelY2(), 14);
}

TEST(ImageViewMouseSelect, HandlesSizeTheSelectionAndAClickBesideDropsIt) {
  ViewFixture f(100, 50, 100, 50);
  f.view.SetSelectionMode(TImageView::smRectangle);
  // The exclusive corners (30, 15) make inclusive bounds 10..29 by 5..14; the drag below starts on
  // the corner point just past them.
  f.view.Select(10, 5, 30, 15);
  QSignalSpy changed(&f.view, &TImageView::SelectionChanged);
  f.drag({30, 15}, {40, 25});  // the bottom-right corner to the pixel (40, 25)
  EXPECT_EQ(f.view.GetSelX1(), 10);
  EXPECT_EQ(f.view.GetSelY1(), 5);
  EXPECT_EQ(f.view.GetSelX2(), 40);
  EXPECT_EQ(f.view.GetSelY2(), 25);
  f.drag({20, 5}, {20, 60});  // the top edge past the bottom: at least one row stays
  // The top edge was dragged to y = 60, past the bottom at 25 and past the image's 50 rows, and it
  // ends level with the bottom.
  EXPECT_EQ(f.view.GetSelY2() - f.view.GetSelY1(), 0);
  EXPECT_GT(changed.count(), 0);

  // A plain click outside the selection clears it.
  f.click({80, 40}, Qt::LeftButton);
  EXPECT_FALSE(f.view.Selected());
}

TEST(ImageViewMouseSelect, CircleModeDrawsRoundRegions) {
  ViewFixture f(60, 60, 60, 60);
  f.view.SetSelectionMode(TImageView::smCircle);
  // The drag spans 20 columns (10..29) but only 6 rows, yet the region comes out 20 by 20: in
  // circle mode the wider extent sets both axes.
  f.drag({10, 10}, {29, 15});
  const auto& regions = f.view.Selection().regions();
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].shape, TSelectionShape::Ellipse);
  // right - left is 20 for the 20 pixels 10..29, so the region's right and bottom are exclusive.
  EXPECT_EQ(regions[0].right - regions[0].left, 20);
  EXPECT_EQ(regions[0].bottom - regions[0].top, 20);
  // The corner of the bounding square lies outside the circle, while (20, 20), at its centre, lies
  // inside.
  EXPECT_FALSE(f.view.SelectionMask()->GetPixel(10, 10)) << "corner of the bounding square";
  EXPECT_TRUE(f.view.SelectionMask()->GetPixel(20, 20));
}

// ---- zoom ------------------------------------------------------------------------------------

TEST(ImageViewZoom, FitZoomTable) {
  struct Case {
    int iw, ih, aw, ah;
    double zoom;
  };
  // Fit zoom is 100 times the smaller of aw / iw and ah / ih, and never above 100. For 4000 x 3000
  // in 471 x 353, 471 / 4000 = 0.11775 and 353 / 3000 ≈ 0.11767, so the height decides and gives
  // 353 / 30 ≈ 11.77.
  const Case cases[] = {
      {400, 300, 200, 150, 50.0},          // both sides halve
      {1000, 100, 500, 500, 50.0},         // the width decides
      {300, 600, 300, 200, 100.0 / 3.0},   // the height decides
      {100, 100, 400, 400, 100.0},         // small images are not enlarged
      {0, 0, 400, 400, 100.0},             // no image
      {4000, 3000, 471, 353, 353 / 30.0},  // 12 megapixels into a small preview
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.iw << "x" << c.ih << " in " << c.aw << "x" << c.ah);
    EXPECT_NEAR(IEFitZoom(c.iw, c.ih, c.aw, c.ah), c.zoom, 1e-9);
    // The zoomed content must fit the area given, so rounding in the content size must not push it
    // one pixel over.
    TViewGeometry g{c.iw, c.ih, IEFitZoom(c.iw, c.ih, c.aw, c.ah), c.aw, c.ah};
    EXPECT_LE(g.contentWidth(), c.aw);
    EXPECT_LE(g.contentHeight(), c.ah);
  }
}

TEST(ImageViewZoom, FitLeavesNoScrollBars) {
  // This view keeps its frame and the default scroll bar policy, unlike the fixture, so scroll
  // bars appear only when the content is larger than the viewport.
  TImageView view;
  view.resize(220, 170);
  view.AssignBitmap(positionImage(900, 500));
  view.show();
  QCoreApplication::processEvents();
  view.SetZoom(300);
  // At 300 % the 900-wide image overflows the viewport, which gives a horizontal scroll range.
  EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);
  view.Fit();
  QCoreApplication::processEvents();
  EXPECT_LT(view.Zoom(), 100);
  // Fit must choose a zoom at which neither scroll bar is needed, leaving both ranges empty.
  EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
}

TEST(ImageViewZoom, SetZoomIgnoresValuesNotAboveZero) {
  ViewFixture f(10, 10, 50, 50);
  // The zero, negative and NaN values that follow all leave 800 in place.
  f.view.SetZoom(800);
  f.view.SetZoom(0);
  f.view.SetZoom(-5);
  f.view.SetZoom(std::nan(""));
  EXPECT_EQ(f.view.Zoom(), 800);
}

TEST(ImageViewZoom, MouseClicksZoomAroundThePointerAndReportTheNewZoom) {
  ViewFixture f(400, 300, 200, 150);
  f.view.SetMouseZoom(true);
  QSignalSpy in(&f.view, &TImageView::ZoomIn);
  QSignalSpy out(&f.view, &TImageView::ZoomOut);
  const QPoint at(50, 40);
  // These are the image pixels under the pointer before zooming; they are checked again
  // afterwards.
  const int imageX = f.view.XScr2Bmp(at.x()), imageY = f.view.YScr2Bmp(at.y());

  f.click(at, Qt::LeftButton);
  ASSERT_EQ(in.count(), 1);
  // One step multiplies the zoom by the square root of 2, so 100 becomes 141.42...; the signal
  // carries the new zoom, and Zoom() reports the same value.
  EXPECT_NEAR(in.at(0).at(0).toDouble(), 141.42135623730951, 1e-9);
  EXPECT_EQ(f.view.Zoom(), in.at(0).at(0).toDouble());
  // The view scrolls so that the same image pixel stays under the pointer, within one pixel of
  // rounding.
  EXPECT_NEAR(f.view.XScr2Bmp(at.x()), imageX, 1);
  EXPECT_NEAR(f.view.YScr2Bmp(at.y()), imageY, 1);

  f.click(at, Qt::RightButton);
  ASSERT_EQ(out.count(), 1);
  // A right click divides by the same factor, back to 100.
  EXPECT_NEAR(out.at(0).at(0).toDouble(), 100.0, 1e-9);

  // Ctrl and the wheel zoom the same way; the wheel alone does not zoom.
  QWheelEvent up(QPointF(at), f.vp()->mapToGlobal(QPointF(at)), {}, {0, 120}, Qt::NoButton, Qt::ControlModifier,
                 Qt::NoScrollPhase, false);
  // An angle delta of (0, 120) is one wheel notch up; with Ctrl held it zooms in like a left
  // click.
  QApplication::sendEvent(f.vp(), &up);
  ASSERT_EQ(in.count(), 2);
  QWheelEvent plain(QPointF(at), f.vp()->mapToGlobal(QPointF(at)), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(f.vp(), &plain);
  // The wheel notch down without a modifier did not zoom out, so the count stays at the one right
  // click.
  EXPECT_EQ(out.count(), 1);

  f.view.SetMouseZoom(false);
  f.click(at, Qt::LeftButton);
  // With mouse zoom off, a left click no longer emits ZoomIn.
  EXPECT_EQ(in.count(), 2);
}

TEST(ImageViewZoom, DraggingScrollsWhenNothingIsSelectedByTheMouse) {
  ViewFixture f(100, 80, 50, 40);
  f.view.SetMouseScroll(true);
  // At 200 % the 100 x 80 image becomes 200 x 160 in the 50 x 40 viewport, so the scroll ranges
  // are 0..150 and 0..120 and both values of 50 fit.
  f.view.SetZoom(200);
  f.view.horizontalScrollBar()->setValue(50);
  f.view.verticalScrollBar()->setValue(50);
  f.drag({30, 30}, {20, 35});
  // The pointer moved by (-10, +5) and the scroll values by (+10, -5), so the content follows the
  // pointer.
  EXPECT_EQ(f.view.horizontalScrollBar()->value(), 60);
  EXPECT_EQ(f.view.verticalScrollBar()->value(), 45);
  // No selection mode is set, so the drag only scrolled.
  EXPECT_FALSE(f.view.Selected());
}

// ---- coordinates -------------------------------------------------------------------------------

TEST(ImageViewGeometry, ViewToImageMapping) {
  struct Case {
    double zoom;
    int scrollX, scrollY;
    int viewX, viewY;
    int imageX, imageY;
  };
  // A 100 x 80 image in a 50 x 40 viewport.
  const Case cases[] = {
      {100, 0, 0, 10, 7, 10, 7},      {100, 30, 25, 10, 7, 40, 32},  // scrolled by 30, 25
      {100, 500, 500, 0, 0, 50, 40},                                 // scroll limited to the range (50, 40)
      {200, 30, 20, 0, 0, 15, 10},    {200, 30, 20, 5, 3, 17, 11},
      {50, 0, 0, 10, 10, 21, 21},  // 50 x 40: exactly fills the viewport
      {25, 9, 9, 12, 10, 2, 2},    // 25 x 20, centred at (12, 10): scroll plays no part
      {25, 0, 0, 11, 9, -2, -2},   // beside the image
      {400, 100, 40, 49, 39, 37, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " scroll " << c.scrollX << "," << c.scrollY << " at "
                                    << c.viewX << "," << c.viewY);
    // The image is 100 x 80, the viewport 50 x 40, and scroll is in view pixels. When the content
    // is larger than the viewport, a view pixel maps through its centre: at 200 % with scroll 30,
    // view x 5 gives (5 + 0.5 + 30) / 2 = 17.75, which is image x 17.
    TViewGeometry g{100, 80, c.zoom, 50, 40, c.scrollX, c.scrollY};
    // Scroll past its range is limited first: at 100 % the range is 0..50, so 500 acts as 50.
    // Smaller content is centred instead: at 25 % it starts at view (12, 10), and view x 11 gives
    // (11.5 - 12) / 0.25 = -2, beside the image.
    EXPECT_EQ(g.viewPixelToImageX(c.viewX), c.imageX);
    EXPECT_EQ(g.viewPixelToImageY(c.viewY), c.imageY);
    // Back: the image pixel's left edge is at or left of the view pixel.
    EXPECT_LE(g.imageToViewX(c.imageX), c.viewX + 0.5);
    // The next image pixel's left edge lies past the view pixel's centre, so that centre falls
    // inside image pixel imageX.
    EXPECT_GT(g.imageToViewX(c.imageX + 1), c.viewX + 0.5);
  }
}

TEST(ImageViewGeometry, WidgetMapsThroughItsScrollBars) {
  ViewFixture f(100, 80, 50, 40);
  f.view.SetZoom(200);
  f.view.horizontalScrollBar()->setValue(30);
  f.view.verticalScrollBar()->setValue(20);
  // At 200 % the content is 200 wide in a 50-wide viewport, so the maximum is 200 - 50 = 150.
  EXPECT_EQ(f.view.horizontalScrollBar()->maximum(), 150);
  // The mapping matches TViewGeometry: (5 + 0.5 + 30) / 2 = 17.75 gives 17, and (3 + 0.5 + 20) / 2
  // = 11.75 gives 11; back the other way, 17 * 2 - 30 = 4.
  EXPECT_EQ(f.view.XScr2Bmp(5), 17);
  EXPECT_EQ(f.view.YScr2Bmp(3), 11);
  EXPECT_EQ(f.view.XBmp2Scr(17), 4);
}

// ---- the bridge to Qt images ---------------------------------------------------------------------

TEST(QImageBridge, TwentyFourBitRoundTripIsExact) {
  const TIEBitmap source = positionImage(7, 5);
  const QImage image = IEBitmapToQImage(source);
  // A 24-bit image maps straight to RGB888, so the round trip back to ie24RGB compares equal with
  // the source.
  ASSERT_EQ(image.format(), QImage::Format_RGB888);
  EXPECT_EQ(image.pixel(3, 4), expectedPixel(3, 4));
  const TIEBitmap back = QImageToIEBitmap(image);
  EXPECT_EQ(back.PixelFormat(), ie24RGB);
  EXPECT_TRUE(back == source);
}

TEST(QImageBridge, GrayOneBitPaletteAndConvertedFormats) {
  TIEBitmap gray(5, 3, ie8g);
  // Only pixel (4, 2) is set; the (3, 2) check below expects the other pixels of a new bitmap to
  // read 0.
  gray.Scanline(2)[4] = 200;
  TIEBitmap bits(13, 2, ie1g);
  bits.setBit(0, 0, true);
  bits.setBit(9, 1, true);
  TIEBitmap pal(3, 3, ie8p);
  // Palette entry 7, given as TRGB{1, 2, 3}, reads back as red 3, green 2, blue 1, so TRGB keeps
  // blue first, like the 24-bit scanlines.
  pal.Palette()[7] = TRGB{1, 2, 3};
  pal.Scanline(1)[2] = 7;
  TIEBitmap deep(4, 3, ie48RGB);
  // Each pixel of a 48-bit row takes three 16-bit words, so word 3 is the first channel of pixel 1
  // in row 1.
  reinterpret_cast<std::uint16_t*>(deep.Scanline(1))[3] = 0xffff;  // red of pixel 1

  EXPECT_EQ(IEBitmapToQImage(gray).pixel(4, 2), qRgb(200, 200, 200));
  EXPECT_EQ(IEBitmapToQImage(gray).pixel(3, 2), qRgb(0, 0, 0));
  const QImage b = IEBitmapToQImage(bits);
  // Set bits show white and clear bits black; (9, 1) lies in the second byte of its row.
  EXPECT_EQ(b.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(b.pixel(1, 0), qRgb(0, 0, 0));
  EXPECT_EQ(b.pixel(9, 1), qRgb(255, 255, 255));
  EXPECT_EQ(b.pixel(8, 1), qRgb(0, 0, 0));
  EXPECT_EQ(IEBitmapToQImage(pal).pixel(2, 1), qRgb(3, 2, 1));

  // Other formats take the engine's own conversion.
  TIEBitmap expected = deep.copy();
  IEConvertPixelFormat(expected, ie24RGB);
  // 48-bit pixels reach 24 bits through IEConvertPixelFormat, so the bridge's result equals that
  // conversion, and full red 0xffff becomes 255.
  EXPECT_TRUE(QImageToIEBitmap(IEBitmapToQImage(deep)) == expected);
  EXPECT_EQ(IEBitmapToQImage(deep).pixel(1, 1), qRgb(255, 0, 0));

  // An empty bitmap gives a null QImage, and a null QImage gives an empty bitmap.
  EXPECT_TRUE(IEBitmapToQImage(TIEBitmap()).isNull());
  EXPECT_TRUE(QImageToIEBitmap(QImage()).empty());
}

TEST(QImageBridge, AlphaTravelsBothWays) {
  TIEBitmap source = positionImage(6, 4);
  TIEBitmap& alpha = source.AlphaChannel();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) alpha.Scanline(y)[x] = static_cast<std::uint8_t>(x * 40 + y);
  const QImage image = IEBitmapToQImage(source);
  // With alpha present the bridge picks ARGB32, which Qt stores unpremultiplied, so colours
  // survive even at (0, 0), where alpha is 0.
  ASSERT_EQ(image.format(), QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(image.pixel(5, 3)), 203);
  // Red at (5, 3) is 5 * 7 = 35, unchanged by the alpha stored with it.
  EXPECT_EQ(qRed(image.pixel(5, 3)), 35);
  const TIEBitmap back = QImageToIEBitmap(image);
  ASSERT_TRUE(back.HasAlphaChannel());
  EXPECT_TRUE(back == source);
  EXPECT_TRUE(*back.AlphaChannelOrNull() == alpha);
}

TEST(QImageBridge, PartEqualsTheSameRectangleOfTheWhole) {
  // The view converts only what it shows; a part must match the whole image cut the same way,
  // also where 1-bit rows start inside a byte.
  TIEBitmap bits(19, 4, ie1g);
  TIEBitmap pal(9, 4, ie8p);
  TIEBitmap deep(9, 4, ie48RGB);
  TIEBitmap withAlpha = positionImage(9, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 19; ++x) {
      // The pattern (x * 3 + y) % 5 < 2 is irregular, so a bit shifted by one place within a byte
      // would show up.
      bits.setBit(x, y, (x * 3 + y) % 5 < 2);
      if (x >= 9) continue;
      pal.Scanline(y)[x] = static_cast<std::uint8_t>(x + y);
      pal.Palette()[x + y] = TRGB{static_cast<std::uint8_t>(x * 20), static_cast<std::uint8_t>(y * 50), 7};
      // Word 3 * x + 1 is the second channel of pixel x; x * 5000 + y stays below 65536 for x up
      // to 8.
      reinterpret_cast<std::uint16_t*>(deep.Scanline(y))[3 * x + 1] = static_cast<std::uint16_t>(x * 5000 + y);
      withAlpha.AlphaChannel().Scanline(y)[x] = static_cast<std::uint8_t>(x * 30);
    }
  const TIEBitmap* images[] = {&bits, &pal, &deep, &withAlpha};
  for (const TIEBitmap* image : images) {
    SCOPED_TRACE(IEPixelFormatName(image->PixelFormat()));
    const QImage whole = IEBitmapToQImage(*image);
    // This takes columns 3..7 of rows 1..2; in the 19-wide 1-bit image, x = 3 starts in the middle
    // of a byte.
    EXPECT_EQ(IEBitmapToQImage(*image, 3, 1, 5, 2), whole.copy(3, 1, 5, 2));
    // The rectangle (-2, 2, 6, 9) meets the image in columns 0..3 and rows 2..3, the 4 x 2 part
    // copied from the whole.
    EXPECT_EQ(IEBitmapToQImage(*image, -2, 2, 6, 9), whole.copy(0, 2, 4, 2)) << "clipped to the image";
    // A rectangle lying entirely right of the image yields a null image.
    EXPECT_TRUE(IEBitmapToQImage(*image, 30, 0, 5, 2).isNull());
  }
}

// ---- painting --------------------------------------------------------------------------------

TEST(ImageViewPaint, GrabAtOneHundredPercentShowsPixelsInPlace) {
  ViewFixture f(20, 10, 60, 50);
  f.view.SetBackground(QColor(1, 2, 3));
  // grab() renders the viewport, and converting to RGB32 makes pixel() comparable with qRgb
  // values.
  const QImage shot = f.vp()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shot.size(), QSize(60, 50));
  const int ox = 20, oy = 20;  // centred
  // At 100 % each image pixel is one view pixel, offset by (60 - 20) / 2 = 20 and (50 - 10) / 2 =
  // 20.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(shot.pixel(ox + x, oy + y), expectedPixel(x, y)) << x << "," << y;
  // The background colour shows just left of the image, just right of it and far from it.
  EXPECT_EQ(shot.pixel(ox - 1, oy), qRgb(1, 2, 3));
  EXPECT_EQ(shot.pixel(ox + 20, oy + 9), qRgb(1, 2, 3));
  EXPECT_EQ(shot.pixel(0, 0), qRgb(1, 2, 3));
}

TEST(ImageViewPaint, EnlargedPixelsAndDimmedOutside) {
  ViewFixture f(20, 20, 40, 40);
  f.view.SetZoom(200);
  QImage shot = f.vp()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // At 200 % the 20 x 20 image fills the 40 x 40 viewport, so view pixels 6 and 7 both show image
  // pixel 3, and view pixel 8 shows image pixel 4.
  EXPECT_EQ(shot.pixel(6, 6), expectedPixel(3, 3));
  EXPECT_EQ(shot.pixel(7, 7), expectedPixel(3, 3));
  EXPECT_EQ(shot.pixel(8, 7), expectedPixel(4, 3));

  // This selects image pixels 5..14. View (20, 20) is image (10, 10), inside; view (2, 34) is
  // image (1, 17), below the selection; view (2, 20) is image (1, 10), left of it.
  f.view.Select(5, 5, 15, 15);
  shot = f.vp()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shot.pixel(20, 20), expectedPixel(10, 10)) << "inside stays as it is";
  EXPECT_LT(qGreen(shot.pixel(2, 34)), qGreen(expectedPixel(1, 17))) << "outside is darker";
  EXPECT_LT(qGreen(shot.pixel(2, 20)), qGreen(expectedPixel(1, 10))) << "beside it on the same rows too";
}

TEST(ImageViewPaint, ReducedImageIsFiltered) {
  // Alternating black and white columns, shown at 50 %, average to gray rather than alias.
  TIEBitmap stripes(40, 40, ie8g);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; x += 2) stripes.Scanline(y)[x] = 255;
  // The fixture's 1 x 1 image is replaced at once by the stripes.
  ViewFixture f(1, 1, 20, 20);
  f.view.AssignBitmap(stripes);
  // At 50 % the 40 x 40 image fills the 20 x 20 viewport, and each view pixel covers one white and
  // one black column; filtering gives about 128, while picking single pixels would give 0 or 255.
  f.view.SetZoom(50);
  const QImage shot = f.vp()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_NEAR(qGray(shot.pixel(10, 10)), 128, 20);
}

TEST(ImageViewPaint, SmoothZoomBlendsEnlargedPixels) {
  // A black and a white pixel side by side at 1000 %: sharp squares, or a ramp between them.
  TIEBitmap pair(2, 1, ie8g);
  pair.Scanline(0)[1] = 255;
  // The 2 x 1 image at 1000 % is 20 x 10, centred in 40 x 20: the black pixel covers view columns
  // 10..19 and the white one 20..29, on rows 5..14.
  ViewFixture f(1, 1, 40, 20);
  f.view.AssignBitmap(pair);
  f.view.SetZoom(1000);
  const auto grayBetween = [&] {
    const QImage shot = f.vp()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return qGray(shot.pixel(19, 10));  // just left of the border between the two
  };
  // Without smoothing, view column 19 is still pure black.
  EXPECT_EQ(grayBetween(), 0);
  f.view.SetSmoothZoom(true);
  const int blended = grayBetween();
  // Smoothing blends toward the white neighbour; the bounds 60..195 leave room for the exact
  // filter used.
  EXPECT_GT(blended, 60);
  EXPECT_LT(blended, 195);
}

// ---- processing through the view ---------------------------------------------------------------

TEST(ImageViewProcessing, RegionOperationRunsOnTheViewsSelection) {
  ViewFixture f(40, 20, 100, 100);
  // A circle of radius 8 centred at (8, 8) and one of radius 6 centred at (30, 10) are joined into
  // one selection.
  f.view.SelectEllipse(0, 0, 16, 16);
  f.view.SelectEllipse(24, 4, 36, 16, iespAdd);
  TImageProc proc;
  proc.AttachedView = &f.view;
  QSignalSpy changed(&f.view, &TImageView::ImageChanged);
  // The callback inverts every byte of the 24-bit work bitmap it receives; the checks below expect
  // only pixels inside the view's mask to change.
  const bool ran = proc.RegionOperation({ie24RGB}, "Invert", [](TIEBitmap& work) {
    for (int y = 0; y < work.Height(); ++y)
      for (std::size_t i = 0; i < std::size_t(work.Width()) * 3; ++i) work.Scanline(y)[i] ^= 0xff;
  });
  ASSERT_TRUE(ran);
  // The write-back emits ImageChanged exactly once.
  EXPECT_EQ(changed.count(), 1);
  const TIEBitmap original = positionImage(40, 20);
  const TIEBitmap& image = f.view.Bitmap();
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool inside = f.view.SelectionMask()->GetPixel(x, y);
      // Byte 3 * x + 2 is the red channel, which was x * 7 in the original.
      const std::uint8_t was = original.Scanline(y)[3 * x + 2];
      ASSERT_EQ(image.Scanline(y)[3 * x + 2], inside ? was ^ 0xff : was) << x << "," << y;
    }
  EXPECT_TRUE(f.view.SelectionMask()->GetPixel(8, 8));
  EXPECT_FALSE(f.view.SelectionMask()->GetPixel(0, 0)) << "corner of the circle's box";
  EXPECT_FALSE(f.view.SelectionMask()->GetPixel(20, 10)) << "between the circles";
  // What is painted follows the change.
  const QImage shown = IEBitmapToQImage(image);
  // Inverted (8, 8) gives red ~56 & 255 = 199, green ~88 & 255 = 167 and blue ~99 & 255 = 156.
  EXPECT_EQ(shown.pixel(8, 8), qRgb(~(8 * 7) & 255, ~(8 * 11) & 255, ~99 & 255));
}

}  // namespace
}  // namespace pictaro
