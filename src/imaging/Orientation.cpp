/*
 * Puts a bitmap upright by its EXIF orientation and does arithmetic on orientation steps.
 * IEApplyOrientation sends values 2 to 4 to in-place mirrors of rows or row order. Values 5 to 8
 * build a transposed copy with width and height swapped, choosing which source axes run backwards,
 * and move the alpha channel into it. TIEOrientationOp keeps each step as a 2 x 2 integer matrix
 * taken from kOrientationMatrix: then multiplies two matrices, inverse transposes one, and exif
 * looks the result up again in the table.
 */
#include "imaging/Orientation.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

namespace pictaro {

namespace {

// P is the byte size of one pixel. The two pointers meet in the middle, so a one-pixel row, or the
// middle pixel of an odd width, stays where it is.
template <std::size_t P>
void mirrorRowBytes(TIEBitmap& b) {
  std::uint8_t t[P];
  for (int y = 0; y < b.Height(); ++y) {
    std::uint8_t* l = b.Scanline(y);
    std::uint8_t* r = l + static_cast<std::size_t>(b.Width() - 1) * P;
    for (; l < r; l += P, r -= P) {
      std::memcpy(t, l, P);
      std::memcpy(l, r, P);
      std::memcpy(r, t, P);
    }
  }
}

// Mirrors every row in place (orientation 2, and half of 3).
void mirrorRows(TIEBitmap& b) {
  const int w = b.Width();
  if (b.PixelFormat() == ie1g) {
    // Mirrored bits are ORed into a zeroed row and copied back whole. For example, with w = 10,
    // bit x = 0 goes to position 9, which is byte 1 under mask 0x40.
    std::vector<std::uint8_t> tmp(b.rowBytes());
    for (int y = 0; y < b.Height(); ++y) {
      std::uint8_t* row = b.Scanline(y);
      std::fill(tmp.begin(), tmp.end(), 0);
      for (int x = 0; x < w; ++x)
        if ((row[x >> 3] >> (7 - (x & 7))) & 1)
          tmp[(w - 1 - x) >> 3] |= static_cast<std::uint8_t>(0x80 >> ((w - 1 - x) & 7));
      std::memcpy(row, tmp.data(), tmp.size());
    }
    return;
  }
  // Formats of any other bit depth are left unchanged.
  switch (b.BitsPerPixel()) {
    case 8: mirrorRowBytes<1>(b); break;
    case 16: mirrorRowBytes<2>(b); break;
    case 24: mirrorRowBytes<3>(b); break;
    case 32: mirrorRowBytes<4>(b); break;
    case 48: mirrorRowBytes<6>(b); break;
    default: break;
  }
}

// Swaps row y with row h - 1 - y (orientation 4, and half of 3).
void mirrorColumns(TIEBitmap& b) {
  std::vector<std::uint8_t> tmp(b.rowBytes());
  // Stops when y and z meet, so the middle row of an odd height stays in place.
  for (int y = 0, z = b.Height() - 1; y < z; ++y, --z) {
    std::memcpy(tmp.data(), b.Scanline(y), tmp.size());
    std::memcpy(b.Scanline(y), b.Scanline(z), tmp.size());
    std::memcpy(b.Scanline(z), tmp.data(), tmp.size());
  }
}

// Quarter turns and the two diagonal mirrors: destination pixel (dx, dy) takes source pixel
// (flipX ? w - 1 - dy : dy, flipY ? h - 1 - dx : dx). Worked in square tiles so that both the
// reads down the source columns and the writes along destination rows stay in cache.
constexpr int kTile = 64;

template <std::size_t P>
void transposeBytes(const TIEBitmap& s, TIEBitmap& d, bool flipX, bool flipY) {
  const int sw = s.Width(), sh = s.Height();
  const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(s.rowBytes());
  // Walking dx forward moves through source rows forward or backward.
  const std::ptrdiff_t step = flipY ? -stride : stride;
  // With flipY, destination column 0 reads the last source row. With sh = 4, dx = 0 reads row 3
  // and dx = 3 reads row 0.
  const std::uint8_t* origin = s.Scanline(flipY ? sh - 1 : 0);
  for (int ty = 0; ty < sw; ty += kTile) {
    const int ey = std::min(ty + kTile, sw);
    for (int tx = 0; tx < sh; tx += kTile) {
      const int ex = std::min(tx + kTile, sh);
      for (int dy = ty; dy < ey; ++dy) {
        const int sx = flipX ? sw - 1 - dy : dy;
        const std::uint8_t* src = origin + tx * step + static_cast<std::ptrdiff_t>(sx) * P;
        std::uint8_t* dst = d.Scanline(dy) + static_cast<std::size_t>(tx) * P;
        for (int dx = tx; dx < ex; ++dx, src += step, dst += P) std::memcpy(dst, src, P);
      }
    }
  }
}

// One-bit pixels can't be copied as bytes, so each source bit is read with getBit and its
// destination bit is set.
void transposeBits(const TIEBitmap& s, TIEBitmap& d, bool flipX, bool flipY) {
  const int sw = s.Width(), sh = s.Height();
  for (int ty = 0; ty < sw; ty += kTile)
    for (int tx = 0; tx < sh; tx += kTile)
      for (int dy = ty; dy < std::min(ty + kTile, sw); ++dy) {
        const int sx = flipX ? sw - 1 - dy : dy;
        std::uint8_t* dst = d.Scanline(dy);
        for (int dx = tx; dx < std::min(tx + kTile, sh); ++dx)
          if (s.getBit(sx, flipY ? sh - 1 - dx : dx)) dst[dx >> 3] |= static_cast<std::uint8_t>(0x80 >> (dx & 7));
      }
}

TIEBitmap transposed(const TIEBitmap& s, bool flipX, bool flipY) {
  TIEBitmap d(s.Height(), s.Width(), s.PixelFormat());
  // The palette is copied so that ie8p indices keep their colours.
  d.Palette() = s.Palette();
  switch (s.BitsPerPixel()) {
    case 1: transposeBits(s, d, flipX, flipY); break;
    case 8: transposeBytes<1>(s, d, flipX, flipY); break;
    case 16: transposeBytes<2>(s, d, flipX, flipY); break;
    case 24: transposeBytes<3>(s, d, flipX, flipY); break;
    case 32: transposeBytes<4>(s, d, flipX, flipY); break;
    case 48: transposeBytes<6>(s, d, flipX, flipY); break;
    default: break;
  }
  return d;
}

void applyTo(TIEBitmap& b, int orientation) {
  switch (orientation) {
    case 2: mirrorRows(b); return;
    case 3:
      mirrorRows(b);
      mirrorColumns(b);
      return;
    case 4: mirrorColumns(b); return;
    default: break;
  }
  // Orientation 5 reads both axes forward. 6 flips only the rows read, 8 only the columns, and 7
  // both.
  const bool flipX = orientation == 7 || orientation == 8;
  const bool flipY = orientation == 6 || orientation == 7;
  TIEBitmap turned = transposed(b, flipX, flipY);
  if (b.HasAlphaChannel()) {
    TIEBitmap& alpha = b.AlphaChannel();
    // The alpha channel is turned the same way and then moved into the new bitmap, so it matches
    // the swapped size.
    applyTo(alpha, orientation);
    turned.AlphaChannel() = std::move(alpha);
  }
  b = std::move(turned);
}

}  // namespace

void IEApplyOrientation(TIEBitmap& bitmap, int orientation) {
  if (bitmap.empty() || orientation < 2 || orientation > 8) return;
  applyTo(bitmap, orientation);
  // Mirrors work in place; the alpha channel follows the same way.
  if (orientation <= 4 && bitmap.HasAlphaChannel()) applyTo(bitmap.AlphaChannel(), orientation);
}

}  // namespace pictaro

namespace pictaro {

namespace {

constexpr int kOrientationMatrix[8][4] = {
    {1, 0, 0, 1},    // 1
    {-1, 0, 0, 1},   // 2
    {-1, 0, 0, -1},  // 3
    {1, 0, 0, -1},   // 4
    {0, 1, 1, 0},    // 5
    {0, -1, 1, 0},   // 6
    {0, -1, -1, 0},  // 7
    {0, 1, -1, 0},   // 8
};

}  // namespace

TIEOrientationOp TIEOrientationOp::fromExif(int orientation) {
  TIEOrientationOp op;
  if (orientation >= 1 && orientation <= 8) std::copy_n(kOrientationMatrix[orientation - 1], 4, op.m_m);
  return op;
}

TIEOrientationOp TIEOrientationOp::turn(int quarters) {
  // Folds any count into 0..3, so -1 gives 3, which is orientation 6, one clockwise quarter.
  const int q = ((quarters % 4) + 4) % 4;
  static constexpr int kCounterClockwise[4] = {1, 8, 3, 6};
  return fromExif(kCounterClockwise[q]);
}

TIEOrientationOp TIEOrientationOp::flip(bool horizontal) { return fromExif(horizontal ? 2 : 4); }

// Applies this op first and then next: the result is next's matrix times this one. For example,
// two quarter turns of 8, {0,1,-1,0}, give {-1,0,0,-1}, which is orientation 3.
TIEOrientationOp TIEOrientationOp::then(TIEOrientationOp next) const {
  const int* a = m_m;
  const int* b = next.m_m;
  TIEOrientationOp r;
  r.m_m[0] = b[0] * a[0] + b[1] * a[2];
  r.m_m[1] = b[0] * a[1] + b[1] * a[3];
  r.m_m[2] = b[2] * a[0] + b[3] * a[2];
  r.m_m[3] = b[2] * a[1] + b[3] * a[3];
  return r;
}

// For example, orientation 6 {0,-1,1,0} becomes {0,1,-1,0}, which is 8.
TIEOrientationOp TIEOrientationOp::inverse() const {
  // The matrices are orthogonal: the inverse is the transpose.
  TIEOrientationOp r;
  r.m_m[0] = m_m[0];
  r.m_m[1] = m_m[2];
  r.m_m[2] = m_m[1];
  r.m_m[3] = m_m[3];
  return r;
}

// The eight matrices stay among themselves under then and inverse, so ops built by these functions
// always find their entry.
int TIEOrientationOp::exif() const {
  for (int i = 0; i < 8; ++i)
    if (std::equal(m_m, m_m + 4, kOrientationMatrix[i])) return i + 1;
  return 1;
}

}  // namespace pictaro
