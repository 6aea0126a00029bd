/*
 * Converts an image's colour mode: to gray, to 24-bit, to black and white by threshold, ordered
 * dither or error diffusion, to its negative, or into three gray channel images. The kernels work
 * on a bare bitmap, and the operations hand them to the processing frame with an accepted format
 * set and an undo caption. The three black-and-white kernels get ie24RGB through fromRgb and build
 * a new ie1g bitmap one row at a time, using packRow for threshold and ordered dither.
 * replaceKeepingAlpha then puts that bitmap in the image's place. negative switches on the pixel
 * format and takes CMYK and CIE Lab through ie24RGB and back.
 */
#include "imaging/ops/ColorModes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/PixelConvert.h"

namespace pictaro {

namespace {

// Handed to the processing frame so that the kernels below receive ie24RGB.
const TIEPixelFormatSet k24Only{ie24RGB};

// Indexed [x mod 8][y mod 8].
constexpr int kBWOrderPattern[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},    {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
};

// Bytes lie in blue, green, red order, so p[2] is red.
inline unsigned grayAt(const std::uint8_t* p) { return IEGray(p[2], p[1], p[0]); }

// Packs one row of ie24RGB pixels into ie1g bits; white(x, pixel) decides each bit. The bits
// past the width stay clear.
template <class White>
void packRow(const std::uint8_t* s, std::uint8_t* d, int w, White white) {
  int x = 0;
  // Whole output bytes first; s moves 24 bytes, eight pixels of three bytes each.
  for (; x + 8 <= w; x += 8, s += 24) {
    unsigned byte = 0;
    // The first pixel of each group ends in the most significant bit, and a true white() gives a
    // 1.
    for (int i = 0; i < 8; ++i) byte = byte << 1 | static_cast<unsigned>(white(x + i, s + 3 * i));
    *d++ = static_cast<std::uint8_t>(byte);
  }
  // Tail of fewer than eight pixels: with w = 13, x = 8 and n = 5, so five bits shift left by 3
  // and the low three stay clear.
  if (x < w) {
    const int n = w - x;
    unsigned byte = 0;
    for (int i = 0; i < n; ++i) byte = byte << 1 | static_cast<unsigned>(white(x + i, s + 3 * i));
    *d = static_cast<std::uint8_t>(byte << (8 - n));
  }
}

// The kernels take any format by converting a copy; the operations always hand them ie24RGB.
template <class Make>
TIEBitmap fromRgb(const TIEBitmap& image, Make make) {
  // Only a non-empty image in another format is converted, and on a copy, so the caller's image
  // keeps its format.
  if (image.PixelFormat() == ie24RGB || image.empty()) return make(image);
  TIEBitmap rgb = image.copy();
  IEConvertPixelFormat(rgb, ie24RGB);
  return make(rgb);
}

// The black-and-white result takes the image's place; the alpha channel stays with the image,
// as it does through a format conversion.
void replaceKeepingAlpha(TIEBitmap& image, TIEBitmap&& replacement) {
  // The alpha must move out before the assignment below replaces the image and its channel.
  if (image.HasAlphaChannel()) replacement.AlphaChannel() = std::move(image.AlphaChannel());
  image = std::move(replacement);
}

void invertBytes(std::uint8_t* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(~p[i]);
}

}  // namespace

// ---- Kernels -------------------------------------------------------------------------------

void convertToGray(TIEBitmap& rgb) {
  // Any other format is left unchanged, with no error.
  if (rgb.PixelFormat() != ie24RGB) return;
  const int w = rgb.Width();
  for (int y = 0; y < rgb.Height(); ++y) {
    std::uint8_t* p = rgb.Scanline(y);
    for (int x = 0; x < w; ++x, p += 3) p[0] = p[1] = p[2] = static_cast<std::uint8_t>(grayAt(p));
  }
}

TIEBitmap bwThreshold(const TIEBitmap& image, int threshold) {
  return fromRgb(image, [threshold](const TIEBitmap& rgb) {
    TIEBitmap bw(rgb.Width(), rgb.Height(), ie1g);
    // A threshold below 0 makes everything white and one above 255 everything black, as the
    // comparison itself would.
    for (int y = 0; y < rgb.Height(); ++y)
      packRow(rgb.Scanline(y), bw.Scanline(y), rgb.Width(),
              [threshold](int, const std::uint8_t* p) { return static_cast<int>(grayAt(p)) >= threshold; });
    return bw;
  });
}

TIEBitmap bwOrdered(const TIEBitmap& image) {
  return fromRgb(image, [](const TIEBitmap& rgb) {
    TIEBitmap bw(rgb.Width(), rgb.Height(), ie1g);
    for (int y = 0; y < rgb.Height(); ++y) {
      unsigned column[8];
      // The table is indexed [x mod 8][y mod 8], so this fixes y for the row and leaves x & 7 to
      // pick an entry per pixel.
      for (int i = 0; i < 8; ++i) column[i] = static_cast<unsigned>(kBWOrderPattern[i][y & 7]);
      packRow(rgb.Scanline(y), bw.Scanline(y), rgb.Width(), [&column](int x, const std::uint8_t* p) {
        // gray >> 2 maps 0..255 onto 0..63, and near-white gets 64, above every entry, so it is
        // always white. Gray 128 gives 32, which is white against the 32 entries below 32, half
        // the cells.
        const unsigned w = (p[0] > 250 && p[1] > 250 && p[2] > 250) ? 64u : grayAt(p) >> 2;
        return w > column[x & 7];
      });
    }
    return bw;
  });
}

TIEBitmap bwFloydSteinberg(const TIEBitmap& image) {
  return fromRgb(image, [](const TIEBitmap& rgb) {
    const int w = rgb.Width(), h = rgb.Height();
    TIEBitmap bw(w, h, ie1g);
    // current holds the error carried into this row, and next the error for the row below. They
    // swap after each row.
    std::vector<double> current(static_cast<std::size_t>(w), 0.0), next(static_cast<std::size_t>(w), 0.0);
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* s = rgb.Scanline(y);
      std::uint8_t* d = bw.Scanline(y);
      // After the swap, next holds the previous row's spent errors, so it must be cleared.
      std::fill(next.begin(), next.end(), 0.0);
      // Even rows run left to right and odd rows right to left. ahead and behind follow that
      // direction.
      const bool leftToRight = (y & 1) == 0;
      const int dir = leftToRight ? 1 : -1;
      for (int i = 0; i < w; ++i) {
        const int c = leftToRight ? i : w - 1 - i;
        const int m = static_cast<int>(grayAt(s + 3 * c));
        const double level = m + current[c];
        // floor(level + 0.5) >= 128 exactly when level + 0.5 >= 128, 128 being whole.
        const int v = level + 0.5 >= 128.0 ? 255 : 0;
        // Bit c & 7 of byte c >> 3, most significant first, as packRow lays them out.
        if (v) d[c >> 3] |= static_cast<std::uint8_t>(0x80 >> (c & 7));
        // e may be negative. Level 200 becomes white with e = -55, and level 100 black with e =
        // 100, of which 43.75 goes ahead.
        const double e = level - v;
        next[c] += e * 5 / 16;
        const int ahead = c + dir, behind = c - dir;
        if (ahead >= 0 && ahead < w) {
          current[ahead] += e * 7 / 16;
          next[ahead] += e * 1 / 16;
        }
        if (behind >= 0 && behind < w) next[behind] += e * 3 / 16;
      }
      std::swap(current, next);
    }
    return bw;
  });
}

void negative(TIEBitmap& bitmap) {
  if (bitmap.empty()) return;
  const int w = bitmap.Width(), h = bitmap.Height();
  const TIEPixelFormat format = bitmap.PixelFormat();
  switch (format) {
    case ie1g: {
      // Only the image's bits: the row padding stays as it was.
      const int full = w / 8, rest = w % 8;
      // With w = 13, full = 1 and rest = 5. 0xFF00 >> 5 is 0x7F8, and its low byte 0xF8 flips just
      // the top five bits.
      const std::uint8_t restMask = static_cast<std::uint8_t>(0xFF00 >> rest);
      for (int y = 0; y < h; ++y) {
        std::uint8_t* p = bitmap.Scanline(y);
        invertBytes(p, static_cast<std::size_t>(full));
        if (rest) p[full] ^= restMask;
      }
      break;
    }
    case ie8p:
      // Only the palette changes. The indices stay, so every pixel using an entry changes with it.
      for (TRGB& c : bitmap.Palette())
        c = TRGB{static_cast<std::uint8_t>(255 - c.b), static_cast<std::uint8_t>(255 - c.g),
                 static_cast<std::uint8_t>(255 - c.r)};
      break;
    case ie8g:
    case ie16g:
    case ie24RGB:
    case ie48RGB: {
      // Complementing every byte is 255 - v for 8-bit samples and 65535 - v for 16-bit ones.
      const std::size_t n = static_cast<std::size_t>(w) * bitmap.BitsPerPixel() / 8;
      for (int y = 0; y < h; ++y) invertBytes(bitmap.Scanline(y), n);
      break;
    }
    case ie32f:
      for (int y = 0; y < h; ++y) {
        std::uint8_t* p = bitmap.Scanline(y);
        for (int x = 0; x < w; ++x, p += 4) {
          float v;
          // memcpy reads the float from the byte row without depending on its alignment; 1 - v
          // maps 0..1 onto 1..0.
          std::memcpy(&v, p, 4);
          v = 1.0f - v;
          std::memcpy(p, &v, 4);
        }
      }
      break;
    case ie32RGB:
      for (int y = 0; y < h; ++y) {
        std::uint8_t* p = bitmap.Scanline(y);
        // On little-endian machines the first three bytes are the low 24 bits, so the mask
        // complements them and keeps the fourth byte.
        if constexpr (std::endian::native == std::endian::little) {
          for (int x = 0; x < w; ++x, p += 4) {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            v ^= 0x00FFFFFFu;
            std::memcpy(p, &v, 4);
          }
        } else {
          for (int x = 0; x < w; ++x, p += 4) invertBytes(p, 3);
        }
      }
      break;
    case ieCMYK:
    case ieCIELab:
      // The recursive call lands in the ie24RGB case, so it ends there.
      IEConvertPixelFormat(bitmap, ie24RGB);
      negative(bitmap);
      IEConvertPixelFormat(bitmap, format);
      break;
    // Any other format is left unchanged.
    default: break;
  }
}

// ---- Operations ----------------------------------------------------------------------------

void ConvertToGray(TImageProc& proc) { proc.RegionOperation(k24Only, "ConvertToGray", convertToGray); }

void ConvertTo24Bit(TImageProc& proc) {
  const TIEBitmap* image = proc.Bitmap();
  if (!image || image->empty() || image->PixelFormat() != ie1g) return;
  // The early return means a non-ie1g image gets no undo entry, and the conversion runs in place
  // inside the frame.
  proc.WholeImageOperation({ie1g}, "ConvertTo24Bit", [](TIEBitmap& bw) { IEConvertPixelFormat(bw, ie24RGB); });
}

void ConvertToBWThreshold(TImageProc& proc, int threshold) {
  // The threshold is part of the undo caption.
  proc.WholeImageOperation(k24Only, "ConvertToBWThreshold " + std::to_string(threshold), [threshold](TIEBitmap& image) {
    replaceKeepingAlpha(image, bwThreshold(image, threshold));
  });
}

void ConvertToBWOrdered(TImageProc& proc) {
  proc.WholeImageOperation(k24Only, "ConvertToBWOrdered",
                           [](TIEBitmap& image) { replaceKeepingAlpha(image, bwOrdered(image)); });
}

void ConvertToBW_FloydSteinberg(TImageProc& proc) {
  // The caption's spelling is what the program has always shown in its undo entry.
  proc.WholeImageOperation(k24Only, "ConvertToBW_FloyedSteinberg",
                           [](TIEBitmap& image) { replaceKeepingAlpha(image, bwFloydSteinberg(image)); });
}

void Negative(TImageProc& proc) {
  // A palette belongs to the whole image, so inverting it cannot follow a selection: with one,
  // a palette image becomes 24-bit first and only its selected pixels are inverted.
  TIEPixelFormatSet accepted;  // empty: any format as it is
  int x1, y1, x2, y2;
  const TIEMask* mask = nullptr;
  // A non-null mask marks a selection.
  proc.GetReSel(x1, y1, x2, y2, mask);
  const TIEBitmap* image = proc.Bitmap();
  if (mask && image && image->PixelFormat() == ie8p)
    accepted = {ie1g, ie8g, ie16g, ie24RGB, ie32f, ieCMYK, ie48RGB, ieCIELab, ie32RGB};
  proc.RegionOperation(accepted, "Negative", negative);
}

void GetRGBChannelAll(TImageProc& proc, TIEBitmap& red, TIEBitmap& green, TIEBitmap& blue) {
  if (!proc.MakeConsistentBitmap(k24Only)) return;
  const TIEBitmap& image = *proc.Bitmap();
  // allocate would replace an output that is the source itself before it is read, so nothing is
  // filled then.
  if (&image == &red || &image == &green || &image == &blue) return;
  const int w = image.Width(), h = image.Height();
  red.allocate(w, h, ie24RGB);
  green.allocate(w, h, ie24RGB);
  blue.allocate(w, h, ie24RGB);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* s = image.Scanline(y);
    std::uint8_t* r = red.Scanline(y);
    std::uint8_t* g = green.Scanline(y);
    std::uint8_t* b = blue.Scanline(y);
    for (int x = 0; x < w; ++x, s += 3, r += 3, g += 3, b += 3) {
      // s[2] is red, s[1] green and s[0] blue, each copied into all three bytes.
      r[0] = r[1] = r[2] = s[2];
      g[0] = g[1] = g[2] = s[1];
      b[0] = b[1] = b[2] = s[0];
    }
  }
  proc.DoFinishWork();
}

}  // namespace pictaro
