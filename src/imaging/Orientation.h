#pragma once
// Turning a bitmap upright by its EXIF orientation.

#include "imaging/IEBitmap.h"

namespace pictaro {

// Rotates or mirrors the bitmap (any pixel format, alpha too) so that an image stored with
// EXIF orientation `orientation` (1..8) shows upright. 1 and values out of range do nothing.
void IEApplyOrientation(TIEBitmap& bitmap, int orientation);

}  // namespace pictaro
