#pragma once
// TIEBitmap: the image in memory. Owns its rows; move-only, with an explicit copy().
//
// Rows are addressed from the top (row 0 is the top row) and each row takes
// (width * bits per pixel + 31) / 32 * 4 bytes. Pixel layouts are those of TIEPixelFormat.
// An optional alpha channel is a second bitmap of the same size in ie8g (255 = opaque).
// Not thread-safe; one thread at a time may use a bitmap.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "imaging/PixelFormat.h"

namespace pictaro {

// One colour in the byte order of an ie24RGB pixel.
struct TRGB {
  std::uint8_t b = 0, g = 0, r = 0;
  friend bool operator==(const TRGB&, const TRGB&) = default;
};

// Limits every decoder checks before it allocates.
constexpr std::int64_t kIEMaxDimension = 1 << 20;                 // pixels a side
constexpr std::int64_t kIEMaxImageBytes = std::int64_t(3) << 30;  // bytes of pixel rows

namespace detail {
// Pixel memory comes zeroed from the system. Large blocks are mapped on their own with huge
// pages: touching a 12-megapixel image page by page costs more than decoding it.
struct PixelDeleter {
  std::size_t mappedBytes = 0;  // 0: from calloc
  void operator()(std::uint8_t* p) const;
};
std::unique_ptr<std::uint8_t[], PixelDeleter> allocatePixels(std::size_t bytes);
}  // namespace detail

class TIEBitmap {
 public:
  TIEBitmap() = default;
  // A bitmap of the given size and format, every byte zero (black; palette all black).
  TIEBitmap(int width, int height, TIEPixelFormat format);
  TIEBitmap(TIEBitmap&&) noexcept = default;
  TIEBitmap& operator=(TIEBitmap&&) noexcept = default;
  TIEBitmap(const TIEBitmap&) = delete;
  TIEBitmap& operator=(const TIEBitmap&) = delete;
  ~TIEBitmap() = default;

  // Row size in bytes for a width and format, padded to 4 bytes.
  static std::size_t rowBytesFor(int width, TIEPixelFormat format) {
    return (static_cast<std::size_t>(width) * IEBitsPerPixel(format) + 31) / 32 * 4;
  }
  // Throws IEError when a bitmap of this size would pass the engine's limits.
  static void checkSize(std::int64_t width, std::int64_t height, TIEPixelFormat format);

  // Replaces the contents with a zeroed image; alpha and palette are dropped.
  void allocate(int width, int height, TIEPixelFormat format);
  // Back to the empty ienull state.
  void clear();
  TIEBitmap copy() const;
  // Takes size, format, pixels, palette and alpha of another bitmap.
  void assign(const TIEBitmap& other) { *this = other.copy(); }

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  TIEPixelFormat PixelFormat() const { return m_format; }
  int BitsPerPixel() const { return IEBitsPerPixel(m_format); }
  bool empty() const { return m_format == ienull || m_width <= 0 || m_height <= 0; }
  std::size_t rowBytes() const { return m_rowBytes; }

  std::uint8_t* Scanline(int row) { return m_pixels.get() + static_cast<std::size_t>(row) * m_rowBytes; }
  const std::uint8_t* Scanline(int row) const { return m_pixels.get() + static_cast<std::size_t>(row) * m_rowBytes; }
  std::uint8_t* bits() { return m_pixels.get(); }
  const std::uint8_t* bits() const { return m_pixels.get(); }
  std::size_t byteCount() const { return m_rowBytes * static_cast<std::size_t>(m_height); }

  // The palette of ie8p images (256 entries; unused entries black).
  std::array<TRGB, 256>& Palette() { return m_palette; }
  const std::array<TRGB, 256>& Palette() const { return m_palette; }

  bool HasAlphaChannel() const { return m_alpha != nullptr; }
  // The alpha channel, created fully opaque when missing.
  TIEBitmap& AlphaChannel();
  const TIEBitmap* AlphaChannelOrNull() const { return m_alpha.get(); }
  void RemoveAlphaChannel() { m_alpha.reset(); }

  // 1-bit access helpers (a set bit is white).
  bool getBit(int x, int y) const { return (Scanline(y)[x >> 3] >> (7 - (x & 7))) & 1; }
  void setBit(int x, int y, bool white) {
    std::uint8_t& b = Scanline(y)[x >> 3];
    const std::uint8_t m = static_cast<std::uint8_t>(0x80 >> (x & 7));
    b = white ? (b | m) : (b & ~m);
  }

  // Copies a w x h rectangle of src at (sx, sy) to (dx, dy) of this bitmap. Both must share
  // a pixel format; the rectangle must lie inside both. Alpha is not touched.
  void copyRect(const TIEBitmap& src, int sx, int sy, int w, int h, int dx, int dy);

  friend bool operator==(const TIEBitmap& a, const TIEBitmap& b);

 private:
  int m_width = 0;
  int m_height = 0;
  TIEPixelFormat m_format = ienull;
  std::size_t m_rowBytes = 0;
  std::unique_ptr<std::uint8_t[], detail::PixelDeleter> m_pixels;
  std::array<TRGB, 256> m_palette{};
  std::unique_ptr<TIEBitmap> m_alpha;
};

}  // namespace pictaro
