#pragma once
// Embedded ICC profiles: pixels are converted to sRGB on load.

#include <cstdint>
#include <vector>

#include "imaging/IEBitmap.h"

namespace pictaro::icc {

// Converts the pixels of an ie24RGB, ie8g, ieCMYK or ie48RGB bitmap from the given profile to
// sRGB (gray stays gray in the sRGB tone curve); CMYK pixels become ie24RGB. A profile that
// Little CMS cannot use, or one that does not fit the pixel format, leaves the bitmap alone.
// Answers whether the pixels were converted.
bool toSRGB(TIEBitmap& bitmap, const std::vector<std::uint8_t>& profile);

// The profile of the pixels toSRGB makes: sRGB, or for gray the gray profile with the sRGB tone
// curve. Empty if Little CMS cannot build it.
std::vector<std::uint8_t> srgbProfile(bool gray);

}  // namespace pictaro::icc
