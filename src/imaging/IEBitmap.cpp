/*
 * Holds the engine's in-memory image. Sizes are checked against the limits before any memory is
 * taken, and pixels come zeroed from the shared block allocator. The constructor and copy both go
 * through allocate, which sets up the padded rows that every other operation works on. The alpha
 * channel is itself an ie8g TIEBitmap, so copy and operator== handle it by calling themselves on
 * it.
 */
#include "imaging/IEBitmap.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "base/Memory.h"
#include "imaging/IEError.h"

namespace pictaro {

const char* IEPixelFormatName(TIEPixelFormat f) {
  static const char* const names[] = {"ienull", "ie1g",   "ie8p",    "ie8g",     "ie16g",  "ie24RGB",
                                      "ie32f",  "ieCMYK", "ie48RGB", "ieCIELab", "ie32RGB"};
  // Values at or past kPixelFormatCount give "?" instead of reading past the table.
  return f < kPixelFormatCount ? names[f] : "?";
}

void TIEBitmap::checkSize(std::int64_t width, std::int64_t height, TIEPixelFormat format) {
  if (width <= 0 || height <= 0 || width > kIEMaxDimension || height > kIEMaxDimension)
    throw IEError("image size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range");
  // The product is taken in 64 bits, and the width fits an int after the check above. For 1048576
  // x 1048576 at 24 bits per pixel, a row is 3145728 bytes and the image about 3.3e12 bytes, far
  // over 3 << 30.
  const std::int64_t bytes = static_cast<std::int64_t>(rowBytesFor(static_cast<int>(width), format)) * height;
  if (bytes > kIEMaxImageBytes)
    throw IEError("image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large");
}

namespace detail {

// The memory itself comes from the shared block allocator; the deleter only remembers its kind.
void PixelDeleter::operator()(std::uint8_t* p) const { base::MemoryBlockDeleter{mappedBytes}(p); }

std::unique_ptr<std::uint8_t[], PixelDeleter> allocatePixels(std::size_t bytes) {
  base::MemoryBlock block = base::AllocateZeroed(bytes);
  // The mapped size is read before release, so the returned pointer is freed the same way the
  // block would have been.
  const std::size_t mapped = block.get_deleter().mappedBytes;
  return {block.release(), PixelDeleter{mapped}};
}

}  // namespace detail

TIEBitmap::TIEBitmap(int width, int height, TIEPixelFormat format) { allocate(width, height, format); }

void TIEBitmap::allocate(int width, int height, TIEPixelFormat format) {
  if (format == ienull || width <= 0 || height <= 0) {
    clear();
    return;
  }
  checkSize(width, height, format);
  const std::size_t rowBytes = rowBytesFor(width, format);
  m_pixels = detail::allocatePixels(rowBytes * static_cast<std::size_t>(height));  // may throw: nothing changed yet
  m_width = width;
  m_height = height;
  m_format = format;
  m_rowBytes = rowBytes;
  // A fresh image starts with a black palette and no alpha, whatever the old one had.
  m_palette.fill(TRGB{});
  m_alpha.reset();
}

void TIEBitmap::clear() {
  m_width = m_height = 0;
  m_format = ienull;
  m_rowBytes = 0;
  m_pixels.reset();
  m_palette.fill(TRGB{});
  m_alpha.reset();
}

TIEBitmap TIEBitmap::copy() const {
  TIEBitmap c;
  if (!empty()) {
    c.allocate(m_width, m_height, m_format);
    // Both bitmaps share size and format, so their row lengths match and one memcpy takes every
    // row, padding included.
    std::memcpy(c.bits(), bits(), byteCount());
  }
  c.m_palette = m_palette;
  if (m_alpha) c.m_alpha = std::make_unique<TIEBitmap>(m_alpha->copy());
  return c;
}

TIEBitmap& TIEBitmap::AlphaChannel() {
  if (!m_alpha) {
    m_alpha = std::make_unique<TIEBitmap>(m_width, m_height, ie8g);
    std::memset(m_alpha->bits(), 255, m_alpha->byteCount());
  }
  return *m_alpha;
}

void TIEBitmap::copyRect(const TIEBitmap& src, int sx, int sy, int w, int h, int dx, int dy) {
  if (w <= 0 || h <= 0) return;
  const int bpp = BitsPerPixel();
  // Byte-aligned formats copy each row span at once. At 24 bits, w = 10 gives 30 bytes, and dx = 3
  // starts 9 bytes in. Other depths go pixel by pixel through the 1-bit helpers.
  if (bpp % 8 == 0) {
    const std::size_t n = static_cast<std::size_t>(w) * bpp / 8;
    for (int y = 0; y < h; ++y)
      std::memcpy(Scanline(dy + y) + static_cast<std::size_t>(dx) * bpp / 8,
                  src.Scanline(sy + y) + static_cast<std::size_t>(sx) * bpp / 8, n);
    return;
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) setBit(dx + x, dy + y, src.getBit(sx + x, sy + y));
}

bool operator==(const TIEBitmap& a, const TIEBitmap& b) {
  if (a.m_width != b.m_width || a.m_height != b.m_height || a.m_format != b.m_format) return false;
  if (a.m_format == ie8p && a.m_palette != b.m_palette) return false;
  // Compare only the meaningful bits of each row, not the padding.
  const std::size_t fullBytes = static_cast<std::size_t>(a.m_width) * a.BitsPerPixel() / 8;
  const int restBits = static_cast<int>(static_cast<std::size_t>(a.m_width) * a.BitsPerPixel() % 8);
  for (int y = 0; y < a.m_height; ++y) {
    const std::uint8_t* ra = a.Scanline(y);
    const std::uint8_t* rb = b.Scanline(y);
    if (std::memcmp(ra, rb, fullBytes) != 0) return false;
    if (restBits) {
      // At one bit per pixel and width 13, there is one full byte and restBits is 5. 0xFF00 >> 5
      // is 0x7F8, whose low byte 0xF8 keeps the five high bits, which are the first five pixels as
      // getBit numbers them.
      const std::uint8_t m = static_cast<std::uint8_t>(0xFF00 >> restBits);
      if ((ra[fullBytes] & m) != (rb[fullBytes] & m)) return false;
    }
  }
  const bool aa = a.m_alpha != nullptr, ba = b.m_alpha != nullptr;
  if (aa != ba) return false;
  return !aa || *a.m_alpha == *b.m_alpha;
}

}  // namespace pictaro
