/*
 * TImageView shows a bitmap at a chosen zoom inside a scroll area, draws the selection over it
 * (the unselected pixels dimmed, an animated dashed outline, an optional grid and sizing handles
 * on the last region), and turns mouse input into zooming, scrolling or selection edits. Every
 * view computation goes through viewGeometry, which is rebuilt from the zoom, the viewport size
 * and the scroll bar values on each call, so nothing about the layout is stored. Two caches hang
 * off that state: m_reduced, the downscaled image, cleared on every zoom or image change, and
 * m_overlay, the dimming layer, keyed on the geometry and on m_selectionRevision. Each selection
 * edit goes through selectionEdited, which bumps that revision, starts or stops the animation,
 * repaints and emits SelectionChanged. A press only records where it happened; the first moves
 * decide whether it becomes a new region, a move, a resize or a scroll, and a release that never
 * became a drag counts as a click.
 */
#include "widgets/ImageView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "widgets/QImageBridge.h"
#include "widgets/ViewReduce.h"

namespace pictaro {

namespace {
// A press that moves less than this is a click (zoom), not a drag.
constexpr int kDragThreshold = 3;
// Half the side of a sizing handle, and how near the pointer must be to catch one.
constexpr int kHandleRadius = 4;
constexpr QRgb kDimColor = 0x70000000;  // premultiplied black at 44 %
}  // namespace

TImageView::TImageView(QWidget* parent) : QAbstractScrollArea(parent) {
  // Move events must arrive with no button held, or the cursor could not change over handles and
  // regions.
  viewport()->setMouseTracking(true);
  // paintEvent fills the exposed rectangle with the background itself.
  viewport()->setAutoFillBackground(false);
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setSingleStep(20);
  m_selection.setImageSize(0, 0);
  m_antsTimer.setInterval(120);
  // One step every 120 ms through offsets 0 to 7 matches the period of the 4-on, 4-off dash
  // pattern; only the selection's bounds are repainted.
  connect(&m_antsTimer, &QTimer::timeout, this, [this] {
    m_antsOffset = (m_antsOffset + 1) % 8;
    viewport()->update(selectionViewRect());
  });
}

TImageView::~TImageView() = default;

// ---- image ---------------------------------------------------------------------------------

void TImageView::Update() {
  // setImageSize can alter the regions when the size changes, so they are compared before and
  // after to emit SelectionChanged only when they did.
  const auto before = m_selection.regions();
  m_selection.setImageSize(m_bitmap.Width(), m_bitmap.Height());
  const bool selectionMoved = before != m_selection.regions();
  imageReplaced();
  emit ImageChanged();
  if (selectionMoved) emit SelectionChanged();
}

void TImageView::imageReplaced() {
  m_reduced = QImage();
  // Bumping the revision makes dimOverlay rebuild against the new mask.
  ++m_selectionRevision;  // the mask may have been resized
  updateScrollBars();
  updateAnimation();
  viewport()->update();
}

void TImageView::SetBackground(TRGB color) {
  m_background = color;
  viewport()->update();
}

void TImageView::SetBackground(const QColor& color) {
  // The channels go in TRGB's own order: blue, green, red.
  SetBackground(TRGB{static_cast<std::uint8_t>(color.blue()), static_cast<std::uint8_t>(color.green()),
                     static_cast<std::uint8_t>(color.red())});
}

QColor TImageView::BackgroundColor() const { return QColor(m_background.r, m_background.g, m_background.b); }

void TImageView::Assign(const TImageView& other) {
  // The zoom and the selection are kept; Update then fits the selection to the copied bitmap's
  // size.
  m_bitmap = other.m_bitmap.copy();
  m_background = other.m_background;
  m_dpiX = other.m_dpiX;
  m_dpiY = other.m_dpiY;
  Update();
}

void TImageView::AssignBitmap(const TIEBitmap& bitmap) {
  m_bitmap = bitmap.copy();
  Update();
}

void TImageView::Clear() {
  m_bitmap.clear();
  // Read before the clear, so SelectionChanged is emitted only when a selection was actually
  // dropped.
  const bool hadSelection = Selected();
  m_selection.clear();
  m_selection.setImageSize(0, 0);
  imageReplaced();
  emit ImageChanged();
  if (hadSelection) emit SelectionChanged();
}

// ---- zoom and geometry -----------------------------------------------------------------------

TViewGeometry TImageView::viewGeometry() const {
  TViewGeometry g;
  // An empty bitmap gives a geometry of size zero whatever Width and Height report.
  g.imageWidth = m_bitmap.empty() ? 0 : m_bitmap.Width();
  g.imageHeight = m_bitmap.empty() ? 0 : m_bitmap.Height();
  g.zoom = m_zoom;
  g.viewportWidth = viewport()->width();
  g.viewportHeight = viewport()->height();
  g.scrollX = horizontalScrollBar()->value();
  g.scrollY = verticalScrollBar()->value();
  return g;
}

// floor sends a position that falls between view pixels to the lower one, negatives included.
int TImageView::XBmp2Scr(int imageX) const { return static_cast<int>(std::floor(viewGeometry().imageToViewX(imageX))); }
int TImageView::YBmp2Scr(int imageY) const { return static_cast<int>(std::floor(viewGeometry().imageToViewY(imageY))); }

void TImageView::updateScrollBars() {
  const TViewGeometry g = viewGeometry();
  // Content that fits the whole area needs no bars; measured against the viewport with bars
  // showing, each bar would keep the other one alive.
  const QSize area = maximumViewportSize();
  if (g.contentWidth() <= area.width() && g.contentHeight() <= area.height()) {
    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setRange(0, 0);
    return;
  }
  horizontalScrollBar()->setRange(0, g.maxScrollX());
  // A page step of at least 1 even while the viewport has no size.
  horizontalScrollBar()->setPageStep(std::max(1, g.viewportWidth));
  verticalScrollBar()->setRange(0, g.maxScrollY());
  verticalScrollBar()->setPageStep(std::max(1, g.viewportHeight));
}

void TImageView::SetZoom(double zoomPercent) {
  // Rejects zero, negatives, infinity and NaN, which fails the comparison; the image point at the
  // viewport's centre stays where it is.
  if (!(zoomPercent > 0) || !std::isfinite(zoomPercent)) return;
  const TViewGeometry g = viewGeometry();
  const int cx = g.viewportWidth / 2, cy = g.viewportHeight / 2;
  setZoomKeeping(zoomPercent, g.viewToImageX(cx), g.viewToImageY(cy), cx, cy);
}

// The order matters: the new zoom first, then the bar ranges, then a fresh geometry, because
// showing or hiding a bar resizes the viewport and moves the scroll that puts imageX at viewX.
void TImageView::setZoomKeeping(double zoom, double imageX, double imageY, int viewX, int viewY) {
  m_zoom = zoom;
  m_reduced = QImage();
  updateScrollBars();
  const TViewGeometry g = viewGeometry();  // the scroll bars may have changed the viewport
  horizontalScrollBar()->setValue(g.scrollXFor(imageX, viewX));
  verticalScrollBar()->setValue(g.scrollYFor(imageY, viewY));
  viewport()->update();
}

double TImageView::GetIdealZoom() const {
  // The size without scroll bars: a fitted image needs none.
  const QSize area = maximumViewportSize();
  return IEFitZoom(m_bitmap.Width(), m_bitmap.Height(), area.width(), area.height());
}

void TImageView::Fit() { SetZoom(GetIdealZoom()); }

void TImageView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
}

// paintEvent draws everything from the scroll bar values, so a repaint is all that scrolling
// needs.
void TImageView::scrollContentsBy(int, int) { viewport()->update(); }

// ---- selection -------------------------------------------------------------------------------

void TImageView::Select(int x1, int y1, int x2, int y2, TIESelectOp op) {
  // The selection is sized to the current bitmap before the shape is applied to it.
  m_selection.setImageSize(m_bitmap.Width(), m_bitmap.Height());
  m_selection.select({TSelectionShape::Rectangle, x1, y1, x2, y2}, op);
  selectionEdited();
}

void TImageView::SelectEllipse(int x1, int y1, int x2, int y2, TIESelectOp op) {
  m_selection.setImageSize(m_bitmap.Width(), m_bitmap.Height());
  m_selection.select({TSelectionShape::Ellipse, x1, y1, x2, y2}, op);
  selectionEdited();
}

void TImageView::DeSelect() {
  m_selection.clear();
  selectionEdited();
}

void TImageView::SetSelectionGridCount(int n) {
  // Counts below 1 become 1, which draws no grid; 3 draws two lines each way, cutting the region
  // into thirds.
  m_gridCount = std::max(1, n);
  viewport()->update();
}

void TImageView::selectionEdited() {
  ++m_selectionRevision;
  updateAnimation();
  viewport()->update();
  emit SelectionChanged();
}

void TImageView::updateAnimation() {
  // The timer runs only while something is selected and the widget is shown; showEvent and
  // hideEvent check again.
  if (Selected() && isVisible()) {
    if (!m_antsTimer.isActive()) m_antsTimer.start();
  } else {
    m_antsTimer.stop();
  }
}

void TImageView::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  updateAnimation();
}

void TImageView::hideEvent(QHideEvent* event) {
  QAbstractScrollArea::hideEvent(event);
  updateAnimation();
}

// right and bottom are edges past the region's last pixel (regionAt tests x < right), so the width
// is the view distance between the two edges.
QRectF TImageView::regionRect(const TViewGeometry& g, const TSelectionRegion& r) const {
  const double x1 = g.imageToViewX(r.left), y1 = g.imageToViewY(r.top);
  return QRectF(x1, y1, g.imageToViewX(r.right) - x1, g.imageToViewY(r.bottom) - y1);
}

QRect TImageView::selectionViewRect() const {
  const TViewGeometry g = viewGeometry();
  QRectF all;
  for (const auto& r : m_selection.regions()) all |= regionRect(g, r);
  // Grown by the handle radius and two pixels more, so handles and outline fall inside the
  // repainted area.
  return all.toAlignedRect().adjusted(-kHandleRadius - 2, -kHandleRadius - 2, kHandleRadius + 2, kHandleRadius + 2);
}

// ---- painting --------------------------------------------------------------------------------

const QImage& TImageView::reducedImage(int width, int height) {
  // Made on the interface thread while the window waits: the fast reduction, not the engine's
  // exact triangle filter.
  if (m_reduced.width() != width || m_reduced.height() != height)
    m_reduced = IEReducedViewImage(m_bitmap, width, height);
  // The cache is keyed on size only, so every change of bitmap or zoom must clear m_reduced, as
  // imageReplaced and setZoomKeeping do.
  return m_reduced;
}

void TImageView::SetSmoothZoom(bool on) {
  m_smoothZoom = on;
  viewport()->update();
}

void TImageView::paintEvent(QPaintEvent* event) {
  QPainter p(viewport());
  p.fillRect(event->rect(), BackgroundColor());
  if (m_bitmap.empty()) return;
  const TViewGeometry g = viewGeometry();
  const QRect content(g.originX(), g.originY(), g.contentWidth(), g.contentHeight());
  // Only the part of the image inside the exposed rectangle is drawn; the rest was filled with the
  // background.
  const QRect visible = content & event->rect();
  if (visible.isEmpty()) return;

  // The reduced path is taken when the image is shown no larger in either direction and smaller in
  // at least one: a 4000 by 3000 bitmap at 25 % becomes a 1000 by 750 image, copied one to one
  // from the content's origin.
  if (g.contentWidth() <= m_bitmap.Width() && g.contentHeight() <= m_bitmap.Height() &&
      (g.contentWidth() < m_bitmap.Width() || g.contentHeight() < m_bitmap.Height())) {
    const QImage& reduced = reducedImage(g.contentWidth(), g.contentHeight());
    p.drawImage(visible.topLeft(), reduced, visible.translated(-content.topLeft()));
  } else {
    // At 100 % and above: the source pixels under the visible part, stretched.
    const int sx1 = std::max(0, static_cast<int>(std::floor(g.viewToImageX(visible.left()))));
    const int sy1 = std::max(0, static_cast<int>(std::floor(g.viewToImageY(visible.top()))));
    // QRect's right and bottom are inclusive, hence the +1; floor and ceil widen the part to whole
    // source pixels, clamped to the bitmap.
    const int sx2 = std::min(m_bitmap.Width(), static_cast<int>(std::ceil(g.viewToImageX(visible.right() + 1))));
    const int sy2 = std::min(m_bitmap.Height(), static_cast<int>(std::ceil(g.viewToImageY(visible.bottom() + 1))));
    const QImage part = IEBitmapToQImage(m_bitmap, sx1, sy1, sx2 - sx1, sy2 - sy1);
    // Whole source pixels can reach past the visible part by a fraction of a pixel, so the clip
    // keeps the drawing inside it.
    const QRectF target(g.imageToViewX(sx1), g.imageToViewY(sy1), (sx2 - sx1) * g.scaleX(), (sy2 - sy1) * g.scaleY());
    p.setClipRect(visible);
    p.setRenderHint(QPainter::SmoothPixmapTransform, m_smoothZoom);
    p.drawImage(target, part);
    p.setClipping(false);
  }
  if (Selected()) {
    // The overlay covers the whole viewport, so the same rectangle serves as both target and
    // source.
    p.drawImage(visible.topLeft(), dimOverlay(g), visible);
    paintSelection(p, g);
  }
}

const QImage& TImageView::dimOverlay(const TViewGeometry& g) {
  // Sampled per view pixel from the mask itself, so the dimmed area is exactly the unselected
  // pixels whatever the shapes.
  std::vector<int> key{g.originX(),     g.originY(),      g.contentWidth(),   g.contentHeight(),
                       g.viewportWidth, g.viewportHeight, m_selectionRevision};
  // Any change of origin, content size, viewport size or selection revision rebuilds the overlay;
  // scrolling moves the origin and so rebuilds it as well.
  if (key == m_overlayKey) return m_overlay;
  m_overlayKey = std::move(key);
  const QRect visible = QRect(g.originX(), g.originY(), g.contentWidth(), g.contentHeight()) &
                        QRect(0, 0, g.viewportWidth, g.viewportHeight);
  m_overlay = QImage(std::max(1, g.viewportWidth), std::max(1, g.viewportHeight), QImage::Format_ARGB32_Premultiplied);
  // Pixels outside the image stay transparent, so only the image is dimmed.
  m_overlay.fill(Qt::transparent);
  const TIEMask& mask = m_selection.mask();
  if (visible.isEmpty() || mask.Width() <= 0 || mask.Height() <= 0) return m_overlay;
  // The view-to-mask column mapping is worked out once and reused for every row.
  std::vector<int> columns(static_cast<std::size_t>(visible.width()));
  for (int i = 0; i < visible.width(); ++i)
    columns[i] = std::clamp(g.viewPixelToImageX(visible.left() + i), 0, mask.Width() - 1);
  for (int vy = visible.top(); vy <= visible.bottom(); ++vy) {
    QRgb* out = reinterpret_cast<QRgb*>(m_overlay.scanLine(vy)) + visible.left();
    const int y = g.viewPixelToImageY(vy);
    // Rows outside the mask or outside its Y1 to Y2 span are dimmed whole, without reading the
    // mask.
    if (y < 0 || y >= mask.Height() || y < mask.Y1() || y > mask.Y2()) {
      std::fill(out, out + visible.width(), kDimColor);
      continue;
    }
    const std::uint8_t* row = mask.Row(y);
    // A nonzero mask byte leaves the pixel clear; a zero byte dims it.
    for (int i = 0; i < visible.width(); ++i) out[i] = row[columns[i]] ? 0u : kDimColor;
  }
  return m_overlay;
}

void TImageView::paintSelection(QPainter& p, const TViewGeometry& g) {
  // Width 0 gives cosmetic pens, one device pixel wide at every zoom.
  QPen white(Qt::white, 0);
  QPen ants(Qt::black, 0, Qt::CustomDashLine);
  ants.setDashPattern({4, 4});
  ants.setDashOffset(m_antsOffset);
  QPen grid(QColor(255, 255, 255, 150), 0, Qt::DotLine);
  const auto& regions = m_selection.regions();
  for (const auto& r : regions) {
    // The outline runs along the rule's boundary; for ellipses that is the inscribed ellipse.
    const QRectF rect = regionRect(g, r);
    if (m_gridCount > 1) {
      p.setPen(grid);
      for (int i = 1; i < m_gridCount; ++i) {
        // Line i sits at i / m_gridCount of the region's width and height.
        const double x = rect.left() + rect.width() * i / m_gridCount;
        const double y = rect.top() + rect.height() * i / m_gridCount;
        p.drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom()));
        p.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
      }
    }
    // White first, then the dashed black on top, so the outline shows on light and dark images;
    // the dash offset is what moves.
    for (const QPen& pen : {white, ants}) {
      p.setPen(pen);
      if (r.shape == TSelectionShape::Ellipse)
        p.drawEllipse(rect);
      else
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    }
  }
  // Handles belong only to the last region: the corners and the edge midpoints, the centre
  // skipped.
  if (m_selectionMode != smNone && !regions.empty()) {
    const QRectF rect = regionRect(g, regions.back());
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::white);
    for (double fx : {0.0, 0.5, 1.0})
      for (double fy : {0.0, 0.5, 1.0}) {
        if (fx == 0.5 && fy == 0.5) continue;
        const QPointF c(rect.left() + rect.width() * fx, rect.top() + rect.height() * fy);
        p.drawRect(QRectF(c.x() - kHandleRadius, c.y() - kHandleRadius, 2 * kHandleRadius, 2 * kHandleRadius));
      }
    p.setBrush(Qt::NoBrush);
  }
}

// ---- mouse -----------------------------------------------------------------------------------

int TImageView::handleAt(QPoint pos) const {
  const auto& regions = m_selection.regions();
  if (regions.empty()) return seNone;
  const QRectF rect = regionRect(viewGeometry(), regions.back());
  const auto near = [](double a, double b) { return std::abs(a - b) <= kHandleRadius; };
  int edges = seNone;
  const bool inX = pos.x() >= rect.left() - kHandleRadius && pos.x() <= rect.right() + kHandleRadius;
  const bool inY = pos.y() >= rect.top() - kHandleRadius && pos.y() <= rect.bottom() + kHandleRadius;
  if (inY && near(pos.x(), rect.left())) edges |= seLeft;
  if (inY && near(pos.x(), rect.right())) edges |= seRight;
  if (inX && near(pos.y(), rect.top())) edges |= seTop;
  if (inX && near(pos.y(), rect.bottom())) edges |= seBottom;
  // A region narrower than two radii matches both sides; the right and bottom are kept, so
  // dragging makes it larger.
  if ((edges & seLeft) && (edges & seRight)) edges &= ~seLeft;  // a tiny region: grow it
  if ((edges & seTop) && (edges & seBottom)) edges &= ~seTop;
  return edges;
}

int TImageView::regionAt(QPoint pos) const {
  const TViewGeometry g = viewGeometry();
  const int x = g.viewPixelToImageX(pos.x()), y = g.viewPixelToImageY(pos.y());
  // The mask is tested first, so a point inside a region's bounds but not selected (an ellipse's
  // corner, say) finds no region.
  if (!m_selection.mask().GetPixel(x, y)) return -1;
  const auto& regions = m_selection.regions();
  // From the last region back, so the one drawn on top wins.
  for (int i = static_cast<int>(regions.size()) - 1; i >= 0; --i) {
    const auto& r = regions[i];
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return i;
  }
  return -1;
}

void TImageView::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  m_pressPos = pos;
  m_pressScroll = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
  m_dragButton = event->button();
  m_pressModifiers = event->modifiers();
  m_drag = Drag::Pending;
  const TViewGeometry g = viewGeometry();
  // The anchor is the centre of the pressed view pixel, in image coordinates.
  m_anchorX = g.viewToImageX(pos.x() + 0.5);
  m_anchorY = g.viewToImageY(pos.y() + 0.5);
  // Only a left press in a selection mode with something selected can grab a region; every other
  // press stays Pending until it moves or comes up.
  if (event->button() != Qt::LeftButton || m_selectionMode == smNone || !Selected()) return;
  auto regions = m_selection.regions();
  std::ptrdiff_t index = static_cast<std::ptrdiff_t>(regions.size()) - 1;
  if (const int edges = handleAt(pos)) {
    m_drag = Drag::ResizeRegion;
    m_resizeEdges = edges;
  } else if (const int inside = regionAt(pos); inside >= 0 && !(event->modifiers() & Qt::ShiftModifier)) {
    m_drag = Drag::MoveRegion;
    index = inside;
  } else {
    return;
  }
  // The grabbed region is taken out of the copy; setDraft adds its edited form back at the end,
  // after the untouched regions.
  m_dragStart = regions[index];
  regions.erase(regions.begin() + index);
  m_baseRegions = std::move(regions);
}

void TImageView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  // Emitted for every move, in view coordinates, before any drag handling.
  emit ImageMouseMove(event->modifiers(), pos.x(), pos.y());
  if (m_drag == Drag::None) {
    // With no drag under way, the cursor shows what a press here would do: resize along an edge or
    // a corner, or move a region.
    if (m_selectionMode == smNone || !Selected()) return viewport()->unsetCursor();
    const int edges = handleAt(pos);
    if (edges == (seLeft | seTop) || edges == (seRight | seBottom))
      viewport()->setCursor(Qt::SizeFDiagCursor);
    else if (edges == (seRight | seTop) || edges == (seLeft | seBottom))
      viewport()->setCursor(Qt::SizeBDiagCursor);
    else if (edges & (seLeft | seRight))
      viewport()->setCursor(Qt::SizeHorCursor);
    else if (edges)
      viewport()->setCursor(Qt::SizeVerCursor);
    else if (regionAt(pos) >= 0)
      viewport()->setCursor(Qt::SizeAllCursor);
    else
      viewport()->unsetCursor();
    return;
  }
  if (m_drag == Drag::Pending) {
    // Pending turns into a drag only after three pixels of travel, and only for the left button.
    if ((pos - m_pressPos).manhattanLength() < kDragThreshold || m_dragButton != Qt::LeftButton) return;
    if (m_selectionMode != smNone && !m_bitmap.empty()) {
      m_drag = Drag::NewRegion;
      // With Shift the existing regions stay and the new region is added to them; without it, it
      // replaces them.
      if (m_pressModifiers & Qt::ShiftModifier)
        m_baseRegions = m_selection.regions();
      else
        m_baseRegions.clear();
    } else if (m_mouseScroll) {
      m_drag = Drag::Scroll;
    } else {
      return;
    }
  }
  if (m_drag == Drag::Scroll) {
    // The image follows the pointer: dragging 30 pixels to the right lowers the horizontal value
    // by 30 from its value at the press.
    horizontalScrollBar()->setValue(m_pressScroll.x() - (pos.x() - m_pressPos.x()));
    verticalScrollBar()->setValue(m_pressScroll.y() - (pos.y() - m_pressPos.y()));
    return;
  }
  autoScroll(pos);
  dragTo(pos, event->modifiers());
}

void TImageView::autoScroll(QPoint pos) {
  // Dragging past the edge scrolls the image along, as far as the pointer went.
  const QRect area = viewport()->rect();
  // The scroll equals how far the pointer is past the edge: at x = -15 the view scrolls 15 pixels
  // left.
  if (pos.x() < area.left()) horizontalScrollBar()->setValue(horizontalScrollBar()->value() + pos.x() - area.left());
  if (pos.x() > area.right()) horizontalScrollBar()->setValue(horizontalScrollBar()->value() + pos.x() - area.right());
  if (pos.y() < area.top()) verticalScrollBar()->setValue(verticalScrollBar()->value() + pos.y() - area.top());
  if (pos.y() > area.bottom()) verticalScrollBar()->setValue(verticalScrollBar()->value() + pos.y() - area.bottom());
}

void TImageView::dragTo(QPoint pos, Qt::KeyboardModifiers modifiers) {
  const TViewGeometry g = viewGeometry();
  const double x = g.viewToImageX(pos.x() + 0.5), y = g.viewToImageY(pos.y() + 0.5);
  // Alt keeps the bitmap's proportions for a new region and the grabbed region's proportions for a
  // resize; circle mode forces 1.
  const bool keepAspect = modifiers & Qt::AltModifier;
  const bool circle = m_selectionMode == smCircle;
  const int w = m_bitmap.Width(), h = m_bitmap.Height();
  switch (m_drag) {
    case Drag::NewRegion: {
      const auto shape = m_selectionMode == smRectangle ? TSelectionShape::Rectangle : TSelectionShape::Ellipse;
      const double aspect = keepAspect && h > 0 ? double(w) / h : 0.0;
      setDraft(IEDragRegion(m_anchorX, m_anchorY, x, y, shape, circle, aspect));
      break;
    }
    case Drag::MoveRegion: {
      // Both points are floored before subtracting, so a region moves in whole image pixels.
      const int dx = static_cast<int>(std::floor(x)) - static_cast<int>(std::floor(m_anchorX));
      const int dy = static_cast<int>(std::floor(y)) - static_cast<int>(std::floor(m_anchorY));
      setDraft(IEMoveRegion(m_dragStart, dx, dy, w, h));
      break;
    }
    case Drag::ResizeRegion: {
      const double startAspect = double(m_dragStart.right - m_dragStart.left) / (m_dragStart.bottom - m_dragStart.top);
      const double aspect = circle ? 1.0 : keepAspect ? startAspect : 0.0;
      setDraft(IEResizeRegion(m_dragStart, m_resizeEdges, x, y, w, h, aspect));
      break;
    }
    default: break;
  }
}

void TImageView::setDraft(const TSelectionRegion& region) {
  // The edited region goes last, so the handles follow it.
  std::vector<TSelectionRegion> regions = m_baseRegions;
  regions.push_back(region);
  m_selection.setRegions(std::move(regions));
  selectionEdited();
}

void TImageView::mouseZoom(bool in, QPoint pos) {
  const TViewGeometry g = viewGeometry();
  // The image point under the pointer stays under it while the zoom is multiplied or divided by
  // kViewZoomStep.
  setZoomKeeping(in ? m_zoom * kViewZoomStep : m_zoom / kViewZoomStep, g.viewToImageX(pos.x() + 0.5),
                 g.viewToImageY(pos.y() + 0.5), pos.x(), pos.y());
  if (in)
    emit ZoomIn(m_zoom);
  else
    emit ZoomOut(m_zoom);
}

void TImageView::wheelEvent(QWheelEvent* event) {
  // Only Ctrl with a vertical turn zooms, and only with mouse zoom on; everything else scrolls as
  // a scroll area normally does.
  if (!m_mouseZoom || !(event->modifiers() & Qt::ControlModifier) || event->angleDelta().y() == 0)
    return QAbstractScrollArea::wheelEvent(event);
  mouseZoom(event->angleDelta().y() > 0, event->position().toPoint());
  event->accept();
}

void TImageView::mouseReleaseEvent(QMouseEvent* event) {
  const Drag drag = m_drag;
  // A selection drag ends where the button comes up, even when the last move before it was
  // never delivered (a quick hand, or a busy machine).
  if ((drag == Drag::NewRegion || drag == Drag::MoveRegion || drag == Drag::ResizeRegion) &&
      event->button() == m_dragButton)
    dragTo(event->position().toPoint(), event->modifiers());
  // The drag ends before the click is handled, so nothing below sees a drag in progress.
  m_drag = Drag::None;
  // A click is a press of the same button that never left Pending.
  if (drag != Drag::Pending || event->button() != m_dragButton) return;
  const QPoint pos = event->position().toPoint();
  // With mouse zoom on, left clicks zoom in and right clicks zoom out, and the return means such a
  // click never drops the selection.
  if (m_mouseZoom && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton))
    return mouseZoom(event->button() == Qt::LeftButton, pos);
  // A plain click beside the selection drops it, as one expects of a drawing tool.
  if (event->button() == Qt::LeftButton && m_selectionMode != smNone && Selected() &&
      !(event->modifiers() & Qt::ShiftModifier) && regionAt(pos) < 0)
    DeSelect();
}

}  // namespace pictaro
