#pragma once
// The image view's arithmetic, kept apart from painting so that it can be checked without a
// window: zoom steps and fit, the mapping between view and image coordinates, and the
// selection as a list of regions kept in step with a TIEMask. No Qt here.
//
// Coordinates: image pixels have their top-left corner at integer positions; view positions
// are widget pixels of the viewport. Zoom is in percent (100 = one image pixel per view pixel).

#include <vector>

#include "imaging/IEMask.h"

namespace pictaro {

// Step of the view's own mouse zoom: two clicks double or halve the zoom.
inline constexpr double kViewZoomStep = 1.4142135623730951;

// The zoom at which a whole image fits an area, in percent; never above 100 (a small image is
// shown at its own size, not blown up). 100 for an empty image or area.
double IEFitZoom(int imageWidth, int imageHeight, int areaWidth, int areaHeight);

// Where the image lies in the viewport for a zoom and scroll position. An image smaller than
// the viewport is centred there and the scroll position plays no part on that axis.
struct TViewGeometry {
  int imageWidth = 0, imageHeight = 0;
  double zoom = 100.0;
  int viewportWidth = 0, viewportHeight = 0;
  int scrollX = 0, scrollY = 0;

  // Size of the zoomed image in view pixels, at least 1 for a non-empty image; capped so that
  // scroll ranges stay within int.
  int contentWidth() const;
  int contentHeight() const;
  int maxScrollX() const;
  int maxScrollY() const;
  // View position of the image's top-left corner.
  int originX() const;
  int originY() const;
  // View pixels per image pixel along each axis (the content size over the image size).
  double scaleX() const;
  double scaleY() const;

  double viewToImageX(double viewX) const { return (viewX - originX()) / scaleX(); }
  double viewToImageY(double viewY) const { return (viewY - originY()) / scaleY(); }
  double imageToViewX(double imageX) const { return imageX * scaleX() + originX(); }
  double imageToViewY(double imageY) const { return imageY * scaleY() + originY(); }
  // The image pixel under the centre of a view pixel (may lie outside the image).
  int viewPixelToImageX(int viewX) const;
  int viewPixelToImageY(int viewY) const;
  // The scroll position that puts image point (imageX, imageY) at view position (viewX, viewY),
  // limited to the scroll range.
  int scrollXFor(double imageX, int viewX) const;
  int scrollYFor(double imageY, int viewY) const;
};

// Selection operation of Select: replace the selection, or add a region to it (SHIFT).
enum TIESelectOp { iespReplace = 0, iespAdd = 1 };

enum class TSelectionShape { Rectangle, Ellipse };

// One selected region, right and bottom exclusive, in image pixels.
struct TSelectionRegion {
  TSelectionShape shape = TSelectionShape::Rectangle;
  int left = 0, top = 0, right = 0, bottom = 0;
  bool isEmpty() const { return right <= left || bottom <= top; }
  friend bool operator==(const TSelectionRegion&, const TSelectionRegion&) = default;
};

// Puts the corners in order and keeps the region inside a width x height image: left and top
// in 0 .. size - 1, right and bottom in 0 .. size. The result may be empty.
TSelectionRegion IEClampSelection(TSelectionRegion region, int width, int height);

// The regions of a view's selection and the mask built from them. Ellipses fill by the mask's
// rule (the pixel centre inside the inscribed ellipse).
class TViewSelection {
 public:
  // Sizes to an image; kept regions are clamped to it and the mask rebuilt.
  void setImageSize(int width, int height);
  // Clamps and adds (or replaces the selection with) a region. An empty region after clamping
  // adds nothing; with iespReplace it leaves nothing selected.
  void select(TSelectionRegion region, TIESelectOp op = iespReplace);
  // Replaces every region at once (the mouse's drafts); each is clamped, empty ones dropped.
  void setRegions(std::vector<TSelectionRegion> regions);
  void clear();

  bool hasSelection() const { return !m_mask.IsEmpty(); }
  // Sized to the image while something is selected; empty (and 0 x 0) otherwise.
  const TIEMask& mask() const { return m_mask; }
  const std::vector<TSelectionRegion>& regions() const { return m_regions; }
  // Bounds of the selected pixels, inclusive; 0, 0, -1, -1 when nothing is selected.
  int x1() const { return hasSelection() ? m_mask.X1() : 0; }
  int y1() const { return hasSelection() ? m_mask.Y1() : 0; }
  int x2() const { return hasSelection() ? m_mask.X2() : -1; }
  int y2() const { return hasSelection() ? m_mask.Y2() : -1; }

 private:
  void rebuild();

  int m_width = 0, m_height = 0;
  std::vector<TSelectionRegion> m_regions;
  TIEMask m_mask;
};

// A region being drawn from an anchor to the pointer, both in image coordinates. `square`
// forces equal sides (circles); `aspect` > 0 keeps width / height at that ratio (ALT). The
// anchor's pixel and the pointer's pixel are both inside the result.
TSelectionRegion IEDragRegion(double anchorX, double anchorY, double pointerX, double pointerY, TSelectionShape shape,
                              bool square, double aspect);

// Shifts a region by (dx, dy) image pixels, stopping at the image's edges; its size is kept.
TSelectionRegion IEMoveRegion(TSelectionRegion region, int dx, int dy, int width, int height);

// Edges a handle drags: bit 0 left, 1 top, 2 right, 3 bottom. 0 means no handle.
enum TSelectionEdges { seNone = 0, seLeft = 1, seTop = 2, seRight = 4, seBottom = 8 };

// Moves the dragged edges of `start` to the pointer (image coordinates), keeps the region at
// least one pixel wide and high and inside the image; `aspect` > 0 keeps width / height.
TSelectionRegion IEResizeRegion(TSelectionRegion start, int edges, double pointerX, double pointerY, int width,
                                int height, double aspect);

}  // namespace pictaro
