/*
 * Implements the view arithmetic: every origin, scale and scroll helper derives from the rounded
 * content size, so view and image coordinates agree with what is painted. Each region entering
 * TViewSelection is clamped and the whole mask is redrawn from the kept regions. The drag, move
 * and resize helpers build regions from pointer positions in image coordinates.
 */
#include "widgets/ImageViewGeometry.h"

#include <algorithm>
#include <cmath>

namespace pictaro {

namespace {
// Beyond this a zoomed image would overflow the scroll bars' int ranges.
constexpr double kMaxContent = 1 << 29;

// Rounds the zoomed size and keeps it at least 1: 3000 pixels at 33.3 % give 999.
int contentSize(int imageSize, double zoom) {
  if (imageSize <= 0) return 0;
  const double size = std::round(imageSize * zoom / 100.0);
  return static_cast<int>(std::clamp(size, 1.0, kMaxContent));
}

int floorToInt(double v) { return static_cast<int>(std::floor(std::clamp(v, -kMaxContent, kMaxContent))); }
}  // namespace

double IEFitZoom(int imageWidth, int imageHeight, int areaWidth, int areaHeight) {
  if (imageWidth <= 0 || imageHeight <= 0 || areaWidth <= 0 || areaHeight <= 0) return 100.0;
  // A 4000 x 3000 image in 800 x 600 gives 20; a 400 x 300 image would give 200, cut to 100.
  const double zoom = std::min(100.0 * areaWidth / imageWidth, 100.0 * areaHeight / imageHeight);
  return std::min(zoom, 100.0);
}

int TViewGeometry::contentWidth() const { return contentSize(imageWidth, zoom); }
int TViewGeometry::contentHeight() const { return contentSize(imageHeight, zoom); }
int TViewGeometry::maxScrollX() const { return std::max(0, contentWidth() - viewportWidth); }
int TViewGeometry::maxScrollY() const { return std::max(0, contentHeight() - viewportHeight); }

int TViewGeometry::originX() const {
  const int content = contentWidth();
  // Content 600 wide in an 800 viewport starts at 100; content larger than the viewport uses the
  // clamped scroll instead.
  if (content <= viewportWidth) return (viewportWidth - content) / 2;
  return -std::clamp(scrollX, 0, maxScrollX());
}

int TViewGeometry::originY() const {
  const int content = contentHeight();
  if (content <= viewportHeight) return (viewportHeight - content) / 2;
  return -std::clamp(scrollY, 0, maxScrollY());
}

// The scale comes from the rounded content size, so the image's edge lands exactly on the
// content's edge: 3 pixels at 50 % give content 2 and scale 2 / 3.
double TViewGeometry::scaleX() const { return imageWidth > 0 ? double(contentWidth()) / imageWidth : zoom / 100.0; }
double TViewGeometry::scaleY() const { return imageHeight > 0 ? double(contentHeight()) / imageHeight : zoom / 100.0; }

// The 0.5 samples the view pixel's centre: at 200 % with origin 0, view pixel 3 maps to 1.75,
// which is image pixel 1.
int TViewGeometry::viewPixelToImageX(int viewX) const { return floorToInt(viewToImageX(viewX + 0.5)); }
int TViewGeometry::viewPixelToImageY(int viewY) const { return floorToInt(viewToImageY(viewY + 0.5)); }

int TViewGeometry::scrollXFor(double imageX, int viewX) const {
  return std::clamp(static_cast<int>(std::lround(imageX * scaleX() - viewX)), 0, maxScrollX());
}

int TViewGeometry::scrollYFor(double imageY, int viewY) const {
  return std::clamp(static_cast<int>(std::lround(imageY * scaleY() - viewY)), 0, maxScrollY());
}

// Edges clamp separately, so in a 100-wide image a region from 120 to 130 becomes a one-pixel
// strip from 99 to 100.
TSelectionRegion IEClampSelection(TSelectionRegion r, int width, int height) {
  if (r.right < r.left) std::swap(r.left, r.right);
  if (r.bottom < r.top) std::swap(r.top, r.bottom);
  r.left = std::clamp(r.left, 0, std::max(0, width - 1));
  r.top = std::clamp(r.top, 0, std::max(0, height - 1));
  r.right = std::clamp(r.right, 0, std::max(0, width));
  r.bottom = std::clamp(r.bottom, 0, std::max(0, height));
  return r;
}

void TViewSelection::setImageSize(int width, int height) {
  // A 0 x 0 size clamps every right and bottom to 0, which drops every region.
  if (width == m_width && height == m_height) return;
  m_width = width;
  m_height = height;
  std::vector<TSelectionRegion> kept;
  for (const auto& r : m_regions) {
    const TSelectionRegion c = IEClampSelection(r, width, height);
    if (!c.isEmpty()) kept.push_back(c);
  }
  m_regions = std::move(kept);
  rebuild();
}

void TViewSelection::select(TSelectionRegion region, TIESelectOp op) {
  if (op == iespReplace) m_regions.clear();
  region = IEClampSelection(region, m_width, m_height);
  if (!region.isEmpty()) m_regions.push_back(region);
  rebuild();
}

void TViewSelection::setRegions(std::vector<TSelectionRegion> regions) {
  m_regions.clear();
  for (auto& r : regions) {
    r = IEClampSelection(r, m_width, m_height);
    if (!r.isEmpty()) m_regions.push_back(r);
  }
  rebuild();
}

void TViewSelection::clear() {
  m_regions.clear();
  rebuild();
}

void TViewSelection::rebuild() {
  // No selection needs no memory: a 12-megapixel image would otherwise carry 12 MB of zeros.
  if (m_regions.empty()) {
    m_mask = TIEMask();
    return;
  }
  // The mask is reallocated only on a size change and emptied otherwise, before each region is
  // drawn into it.
  if (m_mask.Width() != m_width || m_mask.Height() != m_height)
    m_mask.allocate(m_width, m_height);
  else
    m_mask.Empty();
  for (const auto& r : m_regions) {
    if (r.shape == TSelectionShape::Ellipse)
      m_mask.AddEllipse(r.left, r.top, r.right, r.bottom);
    else
      m_mask.AddRect(r.left, r.top, r.right, r.bottom);
  }
}

TSelectionRegion IEDragRegion(double anchorX, double anchorY, double pointerX, double pointerY, TSelectionShape shape,
                              bool square, double aspect) {
  // Anchor (10.3, 5) and pointer (4.9, 8) give pixels 10 and 4 across, so w = 7 and h = 4.
  const int ax = floorToInt(anchorX), ay = floorToInt(anchorY);
  const int px = floorToInt(pointerX), py = floorToInt(pointerY);
  int w = std::abs(px - ax) + 1, h = std::abs(py - ay) + 1;
  if (square) aspect = 1.0;
  if (aspect > 0) {
    // The pointer's larger excursion decides; the other side follows.
    if (w >= h * aspect)
      h = std::max(1, static_cast<int>(std::lround(w / aspect)));
    else
      w = std::max(1, static_cast<int>(std::lround(h * aspect)));
  }
  TSelectionRegion r{shape};
  // A leftward drag ends at the anchor pixel's right edge: left 4 and right 11 cover pixels 4 to
  // 10.
  if (px >= ax)
    r.left = ax, r.right = ax + w;
  else
    r.right = ax + 1, r.left = ax + 1 - w;
  if (py >= ay)
    r.top = ay, r.bottom = ay + h;
  else
    r.bottom = ay + 1, r.top = ay + 1 - h;
  return r;
}

TSelectionRegion IEMoveRegion(TSelectionRegion r, int dx, int dy, int width, int height) {
  // In a 100-wide image, a region from 60 to 90 moved by 20 stops at 70 to 100, and its size is
  // kept.
  const int w = r.right - r.left, h = r.bottom - r.top;
  r.left = std::clamp(r.left + dx, 0, std::max(0, width - w));
  r.top = std::clamp(r.top + dy, 0, std::max(0, height - h));
  r.right = r.left + w;
  r.bottom = r.top + h;
  return r;
}

TSelectionRegion IEResizeRegion(TSelectionRegion r, int edges, double pointerX, double pointerY, int width, int height,
                                double aspect) {
  // The pointer rounds to the nearest pixel boundary, since edges lie between pixels; the min and
  // max below keep one pixel when the pointer crosses the opposite edge.
  const int x = static_cast<int>(std::lround(std::clamp(pointerX, 0.0, double(width))));
  const int y = static_cast<int>(std::lround(std::clamp(pointerY, 0.0, double(height))));
  if (edges & seLeft) r.left = std::min(x, r.right - 1);
  if (edges & seRight) r.right = std::max(x, r.left + 1);
  if (edges & seTop) r.top = std::min(y, r.bottom - 1);
  if (edges & seBottom) r.bottom = std::max(y, r.top + 1);
  if (aspect > 0) {
    // Dragging the left or right edge sets the height, moving the top if it is dragged and the
    // bottom otherwise; dragging top or bottom alone sets the width by moving the right edge. A
    // width of 40 at aspect 2 gives a height of 20.
    if (edges & (seLeft | seRight)) {
      const int h = std::max(1, static_cast<int>(std::lround((r.right - r.left) / aspect)));
      if (edges & seTop)
        r.top = r.bottom - h;
      else
        r.bottom = r.top + h;
    } else if (edges & (seTop | seBottom)) {
      const int w = std::max(1, static_cast<int>(std::lround((r.bottom - r.top) * aspect)));
      r.right = r.left + w;
    }
  }
  // This clamp can cut back a region that the ratio pushed past the image.
  return IEClampSelection(r, width, height);
}

}  // namespace pictaro
