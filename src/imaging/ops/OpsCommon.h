#pragma once
// Arithmetic shared by the pixel operations.
//
// "round" is to the nearest integer with halves to the even neighbour (the default
// floating-point rounding mode; nothing in the engine changes it), "trunc" cuts toward zero,
// integer division truncates, "limit" brings a value into 0 .. 255.

#include <cmath>
#include <cstdint>

#include "imaging/PixelConvert.h"

namespace pictaro {

inline int IERound(double v) { return static_cast<int>(std::nearbyint(v)); }
inline int IETrunc(double v) { return static_cast<int>(v); }
inline std::uint8_t IELimit(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }
inline std::uint8_t IELimitRound(double v) { return IELimit(IERound(v)); }

}  // namespace pictaro
