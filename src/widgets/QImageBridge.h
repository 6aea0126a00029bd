#pragma once
// The one place where the engine's bitmaps and Qt's images meet. Everything that shows or takes
// an image through Qt goes through these two functions, so pixel-order and palette rules live
// here only.

#include <QImage>

#include "imaging/IEBitmap.h"

namespace pictaro {

// Any pixel format as a QImage: QImage::Format_ARGB32 when the bitmap has an alpha channel,
// otherwise QImage::Format_RGB888. Formats other than 24-bit, gray, 1-bit and palette go
// through the engine's own conversion to ie24RGB. An empty bitmap gives a null QImage.
QImage IEBitmapToQImage(const TIEBitmap& bitmap);
// The same for the part x, y, width, height of the bitmap (clipped to it): what a view needs
// to draw the visible pixels without converting the whole image.
QImage IEBitmapToQImage(const TIEBitmap& bitmap, int x, int y, int width, int height);

// A QImage as an ie24RGB bitmap; its alpha, when it has any, becomes the alpha channel.
// A null image gives an empty bitmap. Throws IEError when the size passes the engine's limits.
TIEBitmap QImageToIEBitmap(const QImage& image);

}  // namespace pictaro
