/*
 * Copies pixels between engine bitmaps and QImages, and makes paint images for views to fill.
 * IEBitmapToQImage draws ie24RGB, ie8g, ie1g and ie8p rows straight into RGB888 and sends every
 * other format through IEConvertPixelFormat first. When the bitmap has alpha, it builds ARGB32
 * from one reused RGB888 row and that row's alpha. The rectangle overload copies the clipped part
 * into a new bitmap and then takes the whole-bitmap path. QImageToIEBitmap goes the other way into
 * ie24RGB, and IENewPaintImage with IEWritePaintRow make and fill RGB32 or premultiplied images,
 * putting large ones on huge pages.
 */
#include "widgets/QImageBridge.h"

#include <algorithm>
#include <new>

#include "base/Memory.h"
#include "imaging/PixelConvert.h"

namespace pictaro {

namespace {

// Fills one RGB888 row (r, g, b bytes) from a row of the bitmap in one of the formats drawn
// directly; everything else has been converted to ie24RGB beforehand.
void rowToRgb(const TIEBitmap& bitmap, int y, uchar* out) {
  const int w = bitmap.Width();
  const std::uint8_t* in = bitmap.Scanline(y);
  switch (bitmap.PixelFormat()) {
    case ie24RGB:
      // ie24RGB rows hold blue, green, red, so bytes 0 and 2 swap on the way out.
      for (int x = 0; x < w; ++x, in += 3, out += 3) out[0] = in[2], out[1] = in[1], out[2] = in[0];
      break;
    case ie8g:
      for (int x = 0; x < w; ++x, out += 3) out[0] = out[1] = out[2] = in[x];
      break;
    case ie1g:
      // One bit a pixel, most significant bit first: x = 9 reads bit 6 of byte 1, and a set bit
      // becomes white.
      for (int x = 0; x < w; ++x, out += 3) out[0] = out[1] = out[2] = ((in[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
      break;
    case ie8p: {
      const auto& pal = bitmap.Palette();
      for (int x = 0; x < w; ++x, out += 3) {
        // Each pixel byte indexes the bitmap's palette.
        const TRGB c = pal[in[x]];
        out[0] = c.r, out[1] = c.g, out[2] = c.b;
      }
      break;
    }
    // Not reached from IEBitmapToQImage: drawnDirectly screens the format first, and other formats
    // arrive already converted to ie24RGB.
    default: break;
  }
}

bool drawnDirectly(TIEPixelFormat f) { return f == ie24RGB || f == ie8g || f == ie1g || f == ie8p; }

}  // namespace

QImage IEBitmapToQImage(const TIEBitmap& bitmap, int x, int y, int width, int height) {
  if (bitmap.empty() || !bitmap.bits()) return {};
  // Clips the rectangle to the bitmap: x = -10, width = 50 on a 30-pixel-wide bitmap gives columns
  // 0 to 30.
  const int x1 = std::max(x, 0), y1 = std::max(y, 0);
  const int x2 = std::min(x + width, bitmap.Width()), y2 = std::min(y + height, bitmap.Height());
  if (x2 <= x1 || y2 <= y1) return {};
  // A rectangle covering the whole bitmap skips the copy.
  if (x1 == 0 && y1 == 0 && x2 == bitmap.Width() && y2 == bitmap.Height()) return IEBitmapToQImage(bitmap);
  TIEBitmap part(x2 - x1, y2 - y1, bitmap.PixelFormat());
  // The palette travels with the pixels, so an ie8p part still looks up the right colours.
  part.Palette() = bitmap.Palette();
  part.copyRect(bitmap, x1, y1, x2 - x1, y2 - y1, 0, 0);
  // The alpha channel is cut the same way, so its rows line up with the part's.
  if (const TIEBitmap* alpha = bitmap.AlphaChannelOrNull())
    part.AlphaChannel().copyRect(*alpha, x1, y1, x2 - x1, y2 - y1, 0, 0);
  return IEBitmapToQImage(part);
}

QImage IEBitmapToQImage(const TIEBitmap& bitmap) {
  if (bitmap.empty() || !bitmap.bits()) return {};
  TIEBitmap converted;
  const TIEBitmap* source = &bitmap;
  if (!drawnDirectly(bitmap.PixelFormat())) {
    // The copy is converted, and the caller's bitmap keeps its format.
    converted = bitmap.copy();
    IEConvertPixelFormat(converted, ie24RGB);
    source = &converted;
  }
  const int w = source->Width(), h = source->Height();
  const TIEBitmap* alpha = bitmap.AlphaChannelOrNull();
  if (!alpha) {
    QImage image(w, h, QImage::Format_RGB888);
    // A failed allocation gives a null QImage, which is returned as it is.
    if (image.isNull()) return {};
    for (int y = 0; y < h; ++y) rowToRgb(*source, y, image.scanLine(y));
    return image;
  }
  QImage image(w, h, QImage::Format_ARGB32);
  if (image.isNull()) return {};
  // One RGB888 row buffer serves every row and is merged with that row's alpha into straight (not
  // premultiplied) ARGB32.
  std::vector<uchar> rgb(static_cast<std::size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    rowToRgb(*source, y, rgb.data());
    const std::uint8_t* a = alpha->Scanline(y);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) out[x] = qRgba(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2], a[x]);
  }
  return image;
}

TIEBitmap QImageToIEBitmap(const QImage& image) {
  TIEBitmap bitmap;
  if (image.isNull()) return bitmap;
  // Checks the size before anything is allocated.
  TIEBitmap::checkSize(image.width(), image.height(), ie24RGB);
  const bool withAlpha = image.hasAlphaChannel();
  // Every input format is reduced to one of two layouts, so two copy loops cover them all; ARGB32
  // keeps alpha unpremultiplied.
  const QImage source = image.convertToFormat(withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
  const int w = source.width(), h = source.height();
  bitmap.allocate(w, h, ie24RGB);
  TIEBitmap* alpha = withAlpha ? &bitmap.AlphaChannel() : nullptr;
  for (int y = 0; y < h; ++y) {
    std::uint8_t* out = bitmap.Scanline(y);
    if (withAlpha) {
      const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
      std::uint8_t* a = alpha->Scanline(y);
      for (int x = 0; x < w; ++x, out += 3) {
        out[0] = static_cast<std::uint8_t>(qBlue(in[x]));
        out[1] = static_cast<std::uint8_t>(qGreen(in[x]));
        out[2] = static_cast<std::uint8_t>(qRed(in[x]));
        a[x] = static_cast<std::uint8_t>(qAlpha(in[x]));
      }
    } else {
      const uchar* in = source.constScanLine(y);
      // RGB888 r, g, b become the bitmap's b, g, r.
      for (int x = 0; x < w; ++x, in += 3, out += 3) out[0] = in[2], out[1] = in[1], out[2] = in[0];
    }
  }
  return bitmap;
}

QImage IENewPaintImage(int width, int height, bool alpha) {
  const QImage::Format format = alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  // A width or height below 1 gives a null image.
  if (width < 1 || height < 1) return {};
  const qsizetype bytesPerLine = qsizetype(width) * 4;
  const std::size_t bytes = static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(height);
  // Four bytes a pixel: 1000 × 1000 pixels need 4,000,000 bytes, and that total is compared with
  // kHugePageBytes.
  if (bytes < base::kHugePageBytes) return QImage(width, height, format);
  base::MemoryBlock block;
  try {
    block = base::AllocateHugePageBlock(bytes);
  } catch (const std::bad_alloc&) {
    return QImage(width, height, format);  // the huge-page mapping is an optimisation only
  }
  // The block moves to the heap so the image can own it: Qt calls the cleanup function with owner
  // once no image uses the buffer any more, and that call deletes the block.
  auto* owner = new base::MemoryBlock(std::move(block));
  return QImage(
      owner->get(), width, height, bytesPerLine, format,
      [](void* info) { delete static_cast<base::MemoryBlock*>(info); }, owner);
}

void IEWritePaintRow(QImage& image, int y, const std::uint8_t* bgr, const std::uint8_t* alpha) {
  auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
  const int w = image.width();
  // Alpha is written only when the caller gives it and the image can hold it; otherwise every
  // pixel is opaque.
  if (alpha && image.hasAlphaChannel()) {
    // qPremultiply scales colour by alpha to suit Format_ARGB32_Premultiplied: (200, 100, 0) at
    // alpha 128 becomes about (100, 50, 0).
    for (int x = 0; x < w; ++x, bgr += 3) out[x] = qPremultiply(qRgba(bgr[2], bgr[1], bgr[0], alpha[x]));
  } else {
    for (int x = 0; x < w; ++x, bgr += 3) out[x] = qRgb(bgr[2], bgr[1], bgr[0]);
  }
}

}  // namespace pictaro
