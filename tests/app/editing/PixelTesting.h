#pragma once
// Comparing bitmaps in the editing tests: the same size, pixel format and pixels (the padding at
// the end of a row is not compared).

#include <algorithm>
#include <cstddef>

#include "imaging/IEBitmap.h"

namespace pictaro::test {

inline bool samePixels(const TIEBitmap& a, const TIEBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) return false;
  const std::size_t used = (static_cast<std::size_t>(a.Width()) * a.BitsPerPixel() + 7) / 8;
  for (int y = 0; y < a.Height(); ++y)
    if (!std::equal(a.Scanline(y), a.Scanline(y) + used, b.Scanline(y))) return false;
  return true;
}

}  // namespace pictaro::test
