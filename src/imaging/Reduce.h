#pragma once
// Separable triangle-filter resizing used by thumbnails and the EXIF thumbnail.

#include "imaging/IEBitmap.h"

namespace pictaro {

// Resizes an ie24RGB or ie8g bitmap (alpha too) to width x height with a triangle (tent)
// filter whose support widens with the reduction, so a large reduction averages every source
// pixel. Other formats are converted to ie24RGB first.
TIEBitmap IEResizeTriangle(const TIEBitmap& source, int width, int height);

}  // namespace pictaro
