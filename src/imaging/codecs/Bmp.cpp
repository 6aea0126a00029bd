// Windows and OS/2 bitmaps (.bmp, .dib, .rle).
//
// Reading accepts a file with the "BM" file header or a bare DIB that starts with its info
// header. Info headers: 12 bytes (OS/2 1.x and Windows 2.x core header, 3-byte palette entries),
// 16..64 bytes (OS/2 2.x), 40/52/56/108/124 bytes (Windows 3.x and the V2..V5 extensions; they
// differ in masks, colour space and profile, not in how pixels are stored).
//
// Pixel formats produced:
//   1-bit with a black/white palette -> ie1g (index 1 may be black: then the bits are flipped)
//   other 1/2/4/8-bit, RLE4, RLE8    -> ie8p with the file's palette
//   16, 24, 32-bit                   -> ie24RGB, plus an alpha channel when the header declares
//                                       an alpha mask and at least one pixel's alpha is not 0
//                                       (writers that do not know alpha leave it all zero).
// BitsPerSample/SamplesPerPixel: n/1 for palette images, 5/3 for 16-bit (the precision the file
// holds, whatever its masks), 8/3 for 24-bit, 8/4 for 32-bit with an alpha mask, else 8/3. A
// parameters-only read reports the declared alpha mask; the full read reports 3 samples when
// every alpha byte turned out to be zero.
//
// Writing uses a 40-byte header: ie1g as 1-bit (black, white), ie8p as 8-bit with its palette,
// ie8g as 8-bit with a gray palette (both RLE8 when BMP_Compression is 1), ie24RGB as 24-bit.
// An image with an alpha channel is written as 32-bit BI_BITFIELDS with a 108-byte header that
// carries the alpha mask. Any other pixel format is converted on a copy to ie24RGB.

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "imaging/IEError.h"
#include "imaging/PixelConvert.h"
#include "imaging/codecs/ByteReader.h"
#include "imaging/codecs/Codecs.h"

namespace pictaro::codecs {

namespace {

enum : std::uint32_t {
  kBiRgb = 0,
  kBiRle8 = 1,
  kBiRle4 = 2,
  kBiBitfields = 3,
  kBiJpeg = 4,
  kBiPng = 5,
  kBiAlphaBitfields = 6,
};

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kV4HeaderSize = 108;
constexpr std::uint32_t kV5HeaderSize = 124;
constexpr std::uint32_t kProfileEmbedded = 0x4D424544;  // 'MBED'
constexpr std::uint32_t kColorSpaceSRGB = 0x73524742;   // 'sRGB'
constexpr double kMetresPerInch = 0.0254;

bool isWindowsHeaderSize(std::uint32_t n) {
  return n == kInfoHeaderSize || n == 52 || n == 56 || n == kV4HeaderSize || n == kV5HeaderSize;
}
// OS/2 2.x headers may stop after any field, so their size is any even number up to 64.
bool isOs2V2HeaderSize(std::uint32_t n) { return n >= 16 && n <= 64 && n % 2 == 0 && !isWindowsHeaderSize(n); }
bool isKnownHeaderSize(std::uint32_t n) {
  return n == kCoreHeaderSize || isWindowsHeaderSize(n) || isOs2V2HeaderSize(n);
}
bool isValidDepth(int bits) {
  return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// One colour channel of a 16 or 32-bit pixel, scaled from its mask's width to 8 bits: narrower
// channels by repeating their bits (31 -> 255 for 5 bits, as other readers do), wider ones by
// rounding.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int width = 0;
  std::uint32_t max = 0;  // mask >> shift

  explicit Channel(std::uint32_t m = 0) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1u)) ++shift;
    max = m >> shift;
    while (width < 32 && (max >> width)) ++width;
  }
  std::uint8_t operator()(std::uint32_t pixel) const {
    if (!max) return 0;
    const std::uint32_t v = std::min((pixel & mask) >> shift, max);
    if (width == 8) return static_cast<std::uint8_t>(v);
    if (width > 8) return static_cast<std::uint8_t>((std::uint64_t{v} * 255 + max / 2) / max);
    std::uint32_t out = 0;
    int at = 8 - width;
    for (; at > 0; at -= width) out |= v << at;
    out |= v >> -at;
    return static_cast<std::uint8_t>(out);
  }
};

struct Header {
  std::uint32_t infoSize = 0;
  int version = ioBMP_BM3;
  int width = 0;
  int height = 0;
  bool topDown = false;
  int bits = 0;
  std::uint32_t compression = kBiRgb;
  std::int32_t xppm = 0, yppm = 0;
  std::uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  std::size_t paletteOffset = 0;
  std::size_t paletteEntrySize = 4;
  int paletteCount = 0;  // entries to read (at most 1 << bits)
  std::size_t pixelOffset = 0;
  std::vector<std::uint8_t> icc;

  bool paletted() const { return bits <= 8; }
  bool rle() const { return compression == kBiRle8 || compression == kBiRle4; }
  bool alphaDeclared() const { return (bits == 16 || bits == 32) && masks[3] != 0; }
};

[[noreturn]] void fail(const std::string& why) { throw IEReadError(why); }

int dpiFromPixelsPerMetre(std::int32_t ppm) {
  if (ppm <= 0) return 72;
  return static_cast<int>(std::lround(ppm * kMetresPerInch));
}

std::int32_t pixelsPerMetreFromDpi(int dpi) {
  if (dpi <= 0) return 0;
  return static_cast<std::int32_t>(std::lround(dpi / kMetresPerInch));
}

Header parseHeader(const ByteReader& in) {
  Header h;
  const bool hasFileHeader = in.size() >= 2 && in.data()[0] == 'B' && in.data()[1] == 'M';
  const std::size_t info = hasFileHeader ? kFileHeaderSize : 0;
  std::uint32_t offBits = 0;
  if (hasFileHeader) {
    if (!in.hasAt(0, kFileHeaderSize + 4)) fail("the bitmap header is truncated");
    offBits = in.u32leAt(10);
  } else if (!in.hasAt(0, 4)) {
    fail("the bitmap header is truncated");
  }
  h.infoSize = in.u32leAt(info);
  if (!isKnownHeaderSize(h.infoSize)) fail("unknown bitmap header size " + std::to_string(h.infoSize));
  if (!in.hasAt(info, h.infoSize)) fail("the bitmap header is truncated");

  std::uint32_t clrUsed = 0;
  std::size_t maskBytes = 0;  // masks stored after a 40-byte header
  if (h.infoSize == kCoreHeaderSize) {
    h.version = ioBMP_BMOS2V1;
    h.width = in.u16leAt(info + 4);
    h.height = in.u16leAt(info + 6);
    h.bits = in.u16leAt(info + 10);
    h.paletteEntrySize = 3;
  } else {
    h.version = isOs2V2HeaderSize(h.infoSize) ? ioBMP_BMOS2V2 : ioBMP_BM3;
    const std::int32_t w = in.i32leAt(info + 4);
    const std::int32_t ht = in.i32leAt(info + 8);
    h.bits = in.u16leAt(info + 14);
    // Short OS/2 2.x headers end early; the missing fields are zero.
    auto field = [&](std::size_t at) -> std::uint32_t { return at + 4 <= h.infoSize ? in.u32leAt(info + at) : 0; };
    h.compression = field(16);
    h.xppm = static_cast<std::int32_t>(field(24));
    h.yppm = static_cast<std::int32_t>(field(28));
    clrUsed = field(32);
    if (w <= 0) fail("invalid bitmap width " + std::to_string(w));
    if (ht == 0 || ht == INT_MIN) fail("invalid bitmap height " + std::to_string(ht));
    h.width = w;
    h.topDown = ht < 0;
    h.height = h.topDown ? -ht : ht;
    if (h.version == ioBMP_BMOS2V2 && (h.compression == 3 || h.compression == 4))
      fail(h.compression == 3 ? "OS/2 Huffman-compressed bitmaps are not supported"
                              : "OS/2 RLE24-compressed bitmaps are not supported");
    if (h.version == ioBMP_BM3) {
      if (h.infoSize >= 52) {
        for (int i = 0; i < 3; ++i) h.masks[i] = in.u32leAt(info + 40 + 4 * i);
        if (h.infoSize >= 56) h.masks[3] = in.u32leAt(info + 52);
      } else if (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields) {
        const int n = h.compression == kBiBitfields ? 3 : 4;
        maskBytes = 4 * static_cast<std::size_t>(n);
        if (!in.hasAt(info + h.infoSize, maskBytes)) fail("the bitmap colour masks are truncated");
        for (int i = 0; i < n; ++i) h.masks[i] = in.u32leAt(info + h.infoSize + 4 * i);
      }
      if (h.infoSize == kV5HeaderSize && in.u32leAt(info + 56) == kProfileEmbedded) {
        // An unreadable embedded profile is dropped; the pixels are still good.
        const std::size_t at = info + std::size_t{in.u32leAt(info + 112)};
        const std::size_t n = in.u32leAt(info + 116);
        if (n > 0 && in.hasAt(at, n)) h.icc.assign(in.data() + at, in.data() + at + n);
      }
    }
  }
  if (h.width <= 0 || h.height <= 0) fail("the bitmap has no pixels");
  if (!isValidDepth(h.bits)) fail("unsupported bitmap depth of " + std::to_string(h.bits) + " bits");

  switch (h.compression) {
    case kBiRgb:
      if (h.bits == 16) {
        h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
      } else if (h.bits == 32) {
        h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF;
      }
      break;
    case kBiRle8:
      if (h.bits != 8) fail("RLE8 compression needs 8 bits per pixel");
      break;
    case kBiRle4:
      if (h.bits != 4) fail("RLE4 compression needs 4 bits per pixel");
      break;
    case kBiBitfields:
    case kBiAlphaBitfields:
      if (h.bits != 16 && h.bits != 32) fail("bit-field masks need 16 or 32 bits per pixel");
      break;
    case kBiJpeg:
    case kBiPng: fail("bitmaps holding JPEG or PNG data are not supported");
    default: fail("unknown bitmap compression " + std::to_string(h.compression));
  }
  if (h.bits < 32) {
    const std::uint32_t limit = (1u << h.bits) - 1;
    for (std::uint32_t& m : h.masks) m &= limit;
  }

  // The palette: clrUsed entries, or the full 1 << bits when it is 0. Only the first 1 << bits
  // entries can be addressed; a larger count is only legal as far as the stored entries go.
  if (clrUsed > 0x7FFFFFFFu) fail("negative palette size");
  std::size_t stored = 0;
  if (h.paletted()) {
    const std::uint32_t full = 1u << h.bits;
    if (clrUsed > 256) fail("palette of " + std::to_string(clrUsed) + " colours is out of range");
    stored = clrUsed ? clrUsed : full;
    if (h.infoSize == kCoreHeaderSize && hasFileHeader && offBits >= info + kCoreHeaderSize) {
      // Core headers have no colour count: a short palette shows only in where the pixels start.
      stored = std::min<std::size_t>(stored, (offBits - info - kCoreHeaderSize) / 3);
    }
    h.paletteCount = static_cast<int>(std::min<std::size_t>(stored, full));
  } else {
    stored = clrUsed;  // an optional palette for display on palette devices; skipped
  }
  h.paletteOffset = info + h.infoSize + maskBytes;
  if (h.paletted() && !in.hasAt(h.paletteOffset, h.paletteCount * h.paletteEntrySize))
    fail("the bitmap palette is truncated");

  const std::size_t computed = h.paletteOffset + stored * h.paletteEntrySize;
  // Some writers leave the pixel offset zero or point it into the headers; their data then
  // follows the palette.
  h.pixelOffset = hasFileHeader && offBits >= h.paletteOffset ? offBits : computed;
  if (h.pixelOffset > in.size()) fail("the bitmap's pixel data lies past the end of the file");
  return h;
}

TIEPixelFormat formatFor(const Header& h, const std::array<TRGB, 256>& palette, bool* invert) {
  *invert = false;
  if (h.bits > 8) return ie24RGB;
  if (h.bits == 1 && h.paletteCount == 2) {
    const TRGB black{0, 0, 0}, white{255, 255, 255};
    if (palette[0] == black && palette[1] == white) return ie1g;
    if (palette[0] == white && palette[1] == black) {
      *invert = true;
      return ie1g;
    }
  }
  return ie8p;
}

void readUncompressed(const ByteReader& in, const Header& h, bool invert, TIEBitmap& bitmap, TIEBitmap* alpha,
                      bool* alphaSeen, const std::function<void(int)>& progress) {
  const int w = h.width;
  const std::uint64_t used = (static_cast<std::uint64_t>(w) * h.bits + 7) / 8;
  const std::uint64_t stride = (static_cast<std::uint64_t>(w) * h.bits + 31) / 32 * 4;
  const Channel r(h.masks[0]), g(h.masks[1]), b(h.masks[2]), a(h.masks[3]);
  RowProgress report(progress, h.height);
  for (int y = 0; y < h.height; ++y) {
    const std::uint8_t* src = in.data() + h.pixelOffset + y * stride;
    const int row = h.topDown ? y : h.height - 1 - y;
    std::uint8_t* dst = bitmap.Scanline(row);
    switch (h.bits) {
      case 1:
        if (bitmap.PixelFormat() == ie1g) {
          for (std::uint64_t i = 0; i < used; ++i) dst[i] = invert ? static_cast<std::uint8_t>(~src[i]) : src[i];
          if (w % 8) dst[used - 1] &= static_cast<std::uint8_t>(0xFF00 >> (w % 8));
        } else {
          for (int x = 0; x < w; ++x) dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
        }
        break;
      case 2:
        for (int x = 0; x < w; ++x) dst[x] = (src[x >> 2] >> (6 - 2 * (x & 3))) & 3;
        break;
      case 4:
        for (int x = 0; x < w; ++x) dst[x] = (x & 1) ? src[x >> 1] & 15 : src[x >> 1] >> 4;
        break;
      case 8:
      case 24: std::memcpy(dst, src, used); break;
      case 16:
      case 32: {
        std::uint8_t* arow = alpha ? alpha->Scanline(row) : nullptr;
        for (int x = 0; x < w; ++x) {
          const std::uint32_t px = h.bits == 16 ? ByteReader::le16(src + 2 * x) : ByteReader::le32(src + 4 * x);
          dst[3 * x + 0] = b(px);
          dst[3 * x + 1] = g(px);
          dst[3 * x + 2] = r(px);
          if (arow) {
            arow[x] = a(px);
            if (arow[x]) *alphaSeen = true;
          }
        }
        break;
      }
    }
    report.row(y + 1);
  }
}

// RLE8 / RLE4 into an ie8p bitmap. Runs past the right edge are clipped; pixels after the last
// row, a delta past the image or data that stops before the image is complete are errors.
// Pixels that the data skips (deltas, early ends of line) keep index 0.
void readRle(const ByteReader& file, const Header& h, TIEBitmap& bitmap, const std::function<void(int)>& progress) {
  ByteReader in(file.data() + h.pixelOffset, file.size() - h.pixelOffset);
  const bool rle4 = h.compression == kBiRle4;
  const int w = h.width;
  int x = 0, y = 0;  // y counts stored rows, bottom first unless top-down
  RowProgress report(progress, h.height);
  auto row = [&]() { return bitmap.Scanline(h.topDown ? y : h.height - 1 - y); };
  auto needRow = [&]() {
    if (y >= h.height) fail("the RLE data runs past the last row");
  };
  for (;;) {
    if (in.remaining() < 2) {
      if (y >= h.height) break;  // the end-of-bitmap mark is missing, nothing else
      fail("the RLE data ends before the image is complete");
    }
    const int count = in.u8();
    const int value = in.u8();
    if (count > 0) {
      needRow();
      std::uint8_t* dst = row();
      const int end = std::min(w, x + count);
      for (int i = 0; x < end; ++i, ++x)
        dst[x] = static_cast<std::uint8_t>(rle4 ? ((i & 1) ? value & 15 : value >> 4) : value);
      x = end;
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      if (++y > h.height) fail("the RLE data runs past the last row");
      report.row(y);
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // delta
      const int dx = in.u8();
      const int dy = in.u8();
      x = std::min(w, x + dx);
      y += dy;
      if (y > h.height) fail("an RLE delta moves past the image");
    } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
      needRow();
      const std::size_t n = rle4 ? (value + 1) / 2 : value;
      const std::uint8_t* src = in.bytes(n);
      if (n & 1) in.skip(std::min<std::size_t>(1, in.remaining()));
      std::uint8_t* dst = row();
      for (int i = 0; i < value && x < w; ++i, ++x)
        dst[x] = static_cast<std::uint8_t>(rle4 ? ((i & 1) ? src[i >> 1] & 15 : src[i >> 1] >> 4) : src[i]);
    }
  }
}

}  // namespace

bool probeBmp(const std::uint8_t* data, std::size_t size) {
  if (size >= kFileHeaderSize + 4 && data[0] == 'B' && data[1] == 'M')
    return isKnownHeaderSize(ByteReader::le32(data + kFileHeaderSize));
  // A bare DIB: only the common 40-byte header, with one plane and a real depth.
  return size >= kInfoHeaderSize && ByteReader::le32(data) == kInfoHeaderSize && ByteReader::le16(data + 12) == 1 &&
         isValidDepth(ByteReader::le16(data + 14));
}

void readBmp(const TIEReadRequest& request, TIEBitmap& bitmap, TIOParams& params) {
  const ByteReader in(request.data, request.size);
  Header h = parseHeader(in);

  std::array<TRGB, 256> palette{};
  for (int i = 0; i < h.paletteCount; ++i) {
    const std::uint8_t* e = in.bytesAt(h.paletteOffset + i * h.paletteEntrySize, 3);
    palette[i] = TRGB{e[0], e[1], e[2]};
  }
  bool invert = false;
  const TIEPixelFormat format = formatFor(h, palette, &invert);

  params.Width = h.width;
  params.Height = h.height;
  params.DpiX = dpiFromPixelsPerMetre(h.xppm);
  params.DpiY = dpiFromPixelsPerMetre(h.yppm);
  params.BMP_Version = h.version;
  params.BMP_Compression = h.rle() ? 1 : 0;
  if (h.paletted()) {
    params.BitsPerSample = h.bits;
    params.SamplesPerPixel = 1;
  } else {
    params.BitsPerSample = h.bits == 16 ? 5 : 8;
    params.SamplesPerPixel = h.alphaDeclared() ? 4 : 3;
  }
  params.ICC_Profile = std::move(h.icc);
  checkReadSize(h.width, h.height, format);
  if (request.paramsOnly) return;

  if (!h.rle()) {
    // Everything but the last row's padding must be there; checked before allocating.
    const std::uint64_t stride = (static_cast<std::uint64_t>(h.width) * h.bits + 31) / 32 * 4;
    const std::uint64_t need =
        stride * static_cast<std::uint64_t>(h.height - 1) + (static_cast<std::uint64_t>(h.width) * h.bits + 7) / 8;
    if (need > in.size() - h.pixelOffset) fail("the bitmap's pixel data is truncated");
  } else if (in.size() - h.pixelOffset < 2) {
    fail("the bitmap's pixel data is missing");
  }

  TIEBitmap result;
  result.allocate(h.width, h.height, format);
  if (format == ie8p) result.Palette() = palette;
  TIEBitmap alpha;
  bool alphaSeen = false;
  if (h.alphaDeclared()) alpha.allocate(h.width, h.height, ie8g);

  if (h.rle())
    readRle(in, h, result, request.progress);
  else
    readUncompressed(in, h, invert, result, h.alphaDeclared() ? &alpha : nullptr, &alphaSeen, request.progress);

  if (alphaSeen) {
    result.AlphaChannel() = std::move(alpha);
  } else if (h.alphaDeclared()) {
    params.SamplesPerPixel = 3;
  }
  if (!request.nativeFormat) IEConvertPixelFormat(result, ie24RGB);
  bitmap = std::move(result);
}

// ---- writing ----

namespace {

void putFileHeader(std::vector<std::uint8_t>& out, std::uint32_t pixelOffset) {
  out.push_back('B');
  out.push_back('M');
  putU32le(out, 0);  // file size, set at the end
  putU32le(out, 0);
  putU32le(out, pixelOffset);
}

void putInfoHeader(std::vector<std::uint8_t>& out, std::uint32_t headerSize, const TIEBitmap& bitmap, int bits,
                   std::uint32_t compression, std::uint32_t colours, const TIOParams& params) {
  putU32le(out, headerSize);
  putU32le(out, static_cast<std::uint32_t>(bitmap.Width()));
  putU32le(out, static_cast<std::uint32_t>(bitmap.Height()));  // bottom-up
  putU16le(out, 1);
  putU16le(out, static_cast<unsigned>(bits));
  putU32le(out, compression);
  putU32le(out, 0);  // image size, set at the end
  putU32le(out, static_cast<std::uint32_t>(pixelsPerMetreFromDpi(params.DpiX)));
  putU32le(out, static_cast<std::uint32_t>(pixelsPerMetreFromDpi(params.DpiY)));
  putU32le(out, colours);
  putU32le(out, 0);
}

void putPalette(std::vector<std::uint8_t>& out, const TRGB* colours, int n) {
  for (int i = 0; i < n; ++i) {
    out.push_back(colours[i].b);
    out.push_back(colours[i].g);
    out.push_back(colours[i].r);
    out.push_back(0);
  }
}

// One row of indices as RLE8: repeats of two or more as runs, stretches without a repeat of
// three as absolute runs (at least three pixels; shorter ones as runs of one).
void encodeRle8Row(const std::uint8_t* row, int w, std::vector<std::uint8_t>& out) {
  int i = 0;
  while (i < w) {
    int run = 1;
    while (i + run < w && run < 255 && row[i + run] == row[i]) ++run;
    if (run >= 2) {
      out.push_back(static_cast<std::uint8_t>(run));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    int j = i;
    while (j < w && j - i < 255 && !(j + 2 < w && row[j] == row[j + 1] && row[j] == row[j + 2])) ++j;
    const int n = j - i;
    if (n < 3) {
      for (int k = i; k < j; ++k) {
        out.push_back(1);
        out.push_back(row[k]);
      }
    } else {
      out.push_back(0);
      out.push_back(static_cast<std::uint8_t>(n));
      out.insert(out.end(), row + i, row + j);
      if (n & 1) out.push_back(0);
    }
    i = j;
  }
}

// The colour of pixel x of a row of the formats written as 32-bit, in B, G, R order.
TRGB colourAt(const TIEBitmap& bitmap, const std::uint8_t* row, int x) {
  switch (bitmap.PixelFormat()) {
    case ie1g: {
      const std::uint8_t v = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
      return TRGB{v, v, v};
    }
    case ie8p: return bitmap.Palette()[row[x]];
    case ie8g: return TRGB{row[x], row[x], row[x]};
    default: return TRGB{row[3 * x], row[3 * x + 1], row[3 * x + 2]};
  }
}

void writeWithAlpha(const TIEBitmap& bitmap, const TIOParams& params, std::vector<std::uint8_t>& out) {
  const std::uint32_t offset = kFileHeaderSize + kV4HeaderSize;
  putFileHeader(out, offset);
  putInfoHeader(out, kV4HeaderSize, bitmap, 32, kBiBitfields, 0, params);
  putU32le(out, 0x00FF0000);
  putU32le(out, 0x0000FF00);
  putU32le(out, 0x000000FF);
  putU32le(out, 0xFF000000);
  putU32le(out, kColorSpaceSRGB);
  out.resize(out.size() + 36 + 12, 0);  // end points and gammas, unused with sRGB
  const TIEBitmap& alpha = *bitmap.AlphaChannelOrNull();
  for (int y = bitmap.Height() - 1; y >= 0; --y) {
    const std::uint8_t* row = bitmap.Scanline(y);
    const std::uint8_t* arow = alpha.Scanline(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      const TRGB c = colourAt(bitmap, row, x);
      out.push_back(c.b);
      out.push_back(c.g);
      out.push_back(c.r);
      out.push_back(arow[x]);
    }
  }
  setU32le(out, kFileHeaderSize + 20, static_cast<std::uint32_t>(out.size() - offset));
}

void writeIndexedOrRgb(const TIEBitmap& bitmap, const TIOParams& params, std::vector<std::uint8_t>& out) {
  const TIEPixelFormat format = bitmap.PixelFormat();
  const int bits = IEBitsPerPixel(format);
  const int colours = format == ie1g ? 2 : (bits == 8 ? 256 : 0);
  const bool rle = bits == 8 && params.BMP_Compression == 1;
  const std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize + 4 * colours;
  putFileHeader(out, offset);
  putInfoHeader(out, kInfoHeaderSize, bitmap, bits, rle ? kBiRle8 : kBiRgb, static_cast<std::uint32_t>(colours),
                params);
  if (format == ie1g) {
    const TRGB bw[2] = {TRGB{0, 0, 0}, TRGB{255, 255, 255}};
    putPalette(out, bw, 2);
  } else if (format == ie8g) {
    TRGB gray[256];
    for (int i = 0; i < 256; ++i) gray[i] = TRGB{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
    putPalette(out, gray, 256);
  } else if (format == ie8p) {
    putPalette(out, bitmap.Palette().data(), 256);
  }
  const int w = bitmap.Width();
  const std::size_t used = (static_cast<std::size_t>(w) * bits + 7) / 8;
  const std::size_t stride = TIEBitmap::rowBytesFor(w, format);
  for (int y = bitmap.Height() - 1; y >= 0; --y) {
    const std::uint8_t* row = bitmap.Scanline(y);
    if (rle) {
      encodeRle8Row(row, w, out);
      out.push_back(0);
      out.push_back(y == 0 ? 1 : 0);  // end of line; end of bitmap after the last
      continue;
    }
    const std::size_t at = out.size();
    out.insert(out.end(), row, row + used);
    out.resize(at + stride, 0);
    if (format == ie1g && w % 8) out[at + used - 1] &= static_cast<std::uint8_t>(0xFF00 >> (w % 8));
  }
  setU32le(out, kFileHeaderSize + 20, static_cast<std::uint32_t>(out.size() - offset));
}

}  // namespace

void writeBmp(const TIEBitmap& bitmap, TIOParams& params, std::vector<std::uint8_t>& out) {
  if (bitmap.empty()) throw IEWriteError("there is no image to save");
  const TIEBitmap* src = &bitmap;
  TIEBitmap converted;
  const TIEPixelFormat f = bitmap.PixelFormat();
  if (f != ie1g && f != ie8p && f != ie8g && f != ie24RGB) {
    converted = bitmap.copy();
    IEConvertPixelFormat(converted, ie24RGB);
    if (converted.PixelFormat() != ie24RGB)
      throw IEWriteError(std::string("cannot convert ") + IEPixelFormatName(f) + " pixels for a bitmap file");
    src = &converted;
  }
  const std::uint64_t estimate = static_cast<std::uint64_t>(src->Height()) *
                                 TIEBitmap::rowBytesFor(src->Width(), src->HasAlphaChannel() ? ie32RGB : ie24RGB);
  if (estimate > 0xFFFFFFFFull - 2048) throw IEWriteError("the image is too large for a bitmap file");
  out.clear();
  if (src->HasAlphaChannel())
    writeWithAlpha(*src, params, out);
  else
    writeIndexedOrRgb(*src, params, out);
  if (out.size() > 0xFFFFFFFFull) throw IEWriteError("the image is too large for a bitmap file");
  setU32le(out, 2, static_cast<std::uint32_t>(out.size()));
}

}  // namespace pictaro::codecs
