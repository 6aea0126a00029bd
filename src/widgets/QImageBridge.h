#pragma once
// The one place where the engine's bitmaps and Qt's images meet. Everything that shows or takes
// an image through Qt goes through these functions, so pixel-order and palette rules live here
// only. Any thread may call them on images it owns.

#include <QImage>
#include <cstdint>

#include "imaging/IEBitmap.h"

namespace pictaro {

// Any pixel format as a QImage: QImage::Format_ARGB32 when the bitmap has an alpha channel,
// otherwise QImage::Format_RGB888. Formats other than 24-bit, gray, 1-bit and palette go
// through the engine's own conversion to ie24RGB. An empty bitmap gives a null QImage.
QImage IEBitmapToQImage(const TIEBitmap& bitmap);
// The same for the part x, y, width, height of the bitmap (clipped to it): what a view needs
// to draw the visible pixels without converting the whole image.
QImage IEBitmapToQImage(const TIEBitmap& bitmap, int x, int y, int width, int height);

// An image in the formats the painter blends fastest, for a view to fill row by row:
// QImage::Format_ARGB32_Premultiplied with `alpha`, otherwise QImage::Format_RGB32. Large ones
// lie on huge pages (the first touch of fresh memory costs more than filling it). Contents are
// undefined; null when the memory cannot be had.
QImage IENewPaintImage(int width, int height, bool alpha);
// Writes `width` ie24RGB pixels (blue, green, red bytes) into row y of an IENewPaintImage
// image, with `alpha` (one byte a pixel, 255 opaque) premultiplied in when the image has alpha.
void IEWritePaintRow(QImage& image, int y, const std::uint8_t* bgr, const std::uint8_t* alpha = nullptr);

// A QImage as an ie24RGB bitmap; its alpha, when it has any, becomes the alpha channel.
// A null image gives an empty bitmap. Throws IEError when the size passes the engine's limits.
TIEBitmap QImageToIEBitmap(const QImage& image);

}  // namespace pictaro
