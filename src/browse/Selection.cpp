/*
 * Works out where the crop frame sits on a bitmap. The sums run in 64 bits and are narrowed to int
 * only at the end. centredCropRect narrows the raw centred frame. clampToImage clamps an existing
 * rectangle. placeCropFrame centres, clamps and then turns the result into the inclusive
 * convention.
 */
#include "browse/Selection.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace pictaro {

namespace {

// Saturates instead of wrapping: a 64-bit 3000000000 becomes INT_MAX.
int toInt(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX)); }

// Settings sizes are taken unchecked, so the arithmetic runs wide and is narrowed once placed.
struct WideFrame {
  std::int64_t x1, y1, x2, y2;
};

// Example: a 400 × 300 bitmap with a 200 × 100 crop is landscape, so the frame is 200 × 100 at
// (100, 100) to (300, 200). On a 300 × 400 bitmap the frame turns to 100 wide and 200 tall.
WideFrame centredWide(int bitmapWidth, int bitmapHeight, int cropWidth, int cropHeight) {
  const bool landscape = bitmapWidth > bitmapHeight;
  const std::int64_t frameWidth = landscape ? cropWidth : cropHeight;
  const std::int64_t frameHeight = landscape ? cropHeight : cropWidth;
  const std::int64_t x1 = (bitmapWidth - frameWidth) / 2;
  const std::int64_t y1 = (bitmapHeight - frameHeight) / 2;
  return {x1, y1, x1 + frameWidth, y1 + frameHeight};
}

// A negative high, as a zero-sized bitmap gives, yields 0.
std::int64_t within(std::int64_t value, std::int64_t high) { return std::max<std::int64_t>(0, std::min(value, high)); }

// Left and top stop at size − 1, right and bottom at size, so a frame larger than the image covers
// all of it.
TSelectRect clampWide(const WideFrame& f, int bitmapWidth, int bitmapHeight) {
  return {toInt(within(f.x1, std::int64_t{bitmapWidth} - 1)), toInt(within(f.y1, std::int64_t{bitmapHeight} - 1)),
          toInt(within(f.x2, bitmapWidth)), toInt(within(f.y2, bitmapHeight))};
}

}  // namespace

TSelectRect centredCropRect(int bitmapWidth, int bitmapHeight, int cropWidth, int cropHeight) {
  const WideFrame f = centredWide(bitmapWidth, bitmapHeight, cropWidth, cropHeight);
  return {toInt(f.x1), toInt(f.y1), toInt(f.x2), toInt(f.y2)};
}

TSelectRect clampToImage(const TSelectRect& rect, int bitmapWidth, int bitmapHeight) {
  return clampWide({rect.X1, rect.Y1, rect.X2, rect.Y2}, bitmapWidth, bitmapHeight);
}

// In the 400 × 300 example the preview then reports (100, 100, 299, 199).
TCropFrame placeCropFrame(int bitmapWidth, int bitmapHeight, int cropWidth, int cropHeight) {
  return toCropFrame(
      clampWide(centredWide(bitmapWidth, bitmapHeight, cropWidth, cropHeight), bitmapWidth, bitmapHeight));
}

}  // namespace pictaro
