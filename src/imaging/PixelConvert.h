#pragma once
// Conversions between pixel formats.

#include <cstdint>

#include "imaging/IEBitmap.h"

namespace pictaro {

// The gray value of a colour, used by every conversion and threshold.
constexpr std::uint8_t IEGray(int r, int g, int b) {
  return static_cast<std::uint8_t>((21 * r + 71 * g + 8 * b) / 100);
}

// The format CheckFormat converts a bitmap of `current` to when `accepted` does not hold it:
// the first member of the preference row of `current` found in `accepted`, else the highest
// member of `accepted`; ienull when `accepted` holds no real format.
TIEPixelFormat IEPreferredFormat(TIEPixelFormat current, TIEPixelFormatSet accepted);

// Converts the bitmap in place to `target`. The alpha channel is kept. Converting to the
// bitmap's own format, or an empty bitmap, does nothing.
void IEConvertPixelFormat(TIEBitmap& bitmap, TIEPixelFormat target);

}  // namespace pictaro
