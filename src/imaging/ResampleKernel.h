#pragma once
// The separable kernel filters of resampling. The core needs them for thumbnails and the EXIF
// thumbnail (IEResizeTriangle); the resampling operation builds every kernel filter on them.

#include <cstdint>

#include "imaging/IEBitmap.h"

namespace pictaro {

enum TResampleFilter : std::uint8_t {
  rfNone = 0,
  rfTriangle = 1,
  rfHermite = 2,
  rfBell = 3,
  rfBSpline = 4,
  rfLanczos3 = 5,
  rfMitchell = 6,
  rfNearest = 7,
  rfLinear = 8,
  rfFastLinear = 9,
  rfBilinear = 10,
  rfBicubic = 11,
  rfProjectBW = 12,
  rfProjectWB = 13,
};

constexpr int kResampleFilterCount = 14;

// Filters `src` into `dst`, which the caller has allocated in the same pixel format at the new
// size: a separable filter, horizontal pass first, whose support widens by the reduction
// factor, weights normalised over the pixels inside the image. ie8g, ie24RGB, ieCIELab (as
// plain bytes), ieCMYK and ie32RGB go per byte channel with 14-bit fixed-point weights; ie16g
// and ie48RGB per 16-bit channel; ie32f in single precision. Other formats leave `dst` alone.
// rfTriangle, rfLinear and rfBilinear are the triangle kernel, rfBicubic the Catmull-Rom
// cubic; the filters that are not kernels (rfNone, rfFastLinear, the projections) must not be
// passed. The alpha channel is not touched.
void IEKernelFilter(const TIEBitmap& src, TIEBitmap& dst, TResampleFilter filter);

}  // namespace pictaro
