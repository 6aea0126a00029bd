// PNG through libpng 1.6.
//
// libpng reports errors by longjmp. Every object with a destructor that must survive a libpng
// call lives in a frame outside the guarded step (the state structs and the locals of
// readPng/writePng), and the lambdas run by guarded() keep only trivial locals, so a jump
// out of libpng never skips a destructor. C++ exceptions are never thrown from inside a libpng
// callback; the callbacks report through png_error instead.

#include <png.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "imaging/IEError.h"
#include "imaging/PixelConvert.h"
#include "imaging/codecs/Codecs.h"
#include "imaging/codecs/Metadata.h"

namespace pictaro::codecs {

namespace {

// The eight signature bytes every PNG file starts with, compared by probePng.
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// An ICC profile or EXIF block beyond this is a hostile file, not a picture's metadata.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t(64) << 20;
// Sixteen-bit samples are big-endian in the file but kept in native byte order in the bitmap; this
// decides whether reading needs png_set_swap.
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// A binary profile as the text of a "Raw profile type ..." chunk: a newline, the name, the byte
// count right-aligned in eight places, then the bytes in hex, 72 digits a line.
std::string rawProfileText(const char* name, const std::vector<std::uint8_t>& bytes) {
  static const char kHex[] = "0123456789abcdef";
  char count[24];
  // The count is right-aligned in eight places: 1000 bytes give "    1000".
  std::snprintf(count, sizeof count, "%8zu", bytes.size());
  std::string text = std::string("\n") + name + "\n" + count;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // A newline before every 36th byte gives lines of 72 hex digits; 40 bytes make one full line
    // and one of 8 digits.
    if (i % 36 == 0) text += '\n';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 15];
  }
  text += '\n';
  return text;
}

struct ErrorText {
  // Kept when libpng reports an error without a message.
  char text[256] = "damaged data";
};

void onError(png_structp png, png_const_charp message) {
  auto* error = static_cast<ErrorText*>(png_get_error_ptr(png));
  // The message is copied into the ErrorText passed to png_create_*_struct, then png_longjmp
  // returns to the setjmp in guarded(), so this never returns.
  if (error && message) std::snprintf(error->text, sizeof error->text, "%s", message);
  png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop a read or write.
void onWarning(png_structp, png_const_charp) {}

// Runs one stretch of libpng work; false when libpng gave up (the reason is in the ErrorText).
template <class Step>
bool guarded(png_structp png, Step&& step) {
  // Each call re-arms libpng's jump buffer, so a failure lands in the innermost guarded() step
  // that is running.
  if (setjmp(png_jmpbuf(png))) return false;
  step();
  return true;
}

std::uint16_t load16(const std::uint8_t* p) {
  std::uint16_t v;
  // memcpy reads a native-order sample at any address, without an alignment requirement.
  std::memcpy(&v, p, 2);
  return v;
}

void storeBigEndian16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}

// Rounds to the nearest 8-bit value: 65535 gives 255, 32768 gives 128, 128 gives 0.
std::uint8_t alphaFrom16(std::uint16_t v) { return static_cast<std::uint8_t>((v * 255u + 32767u) / 65535u); }

// ---------------------------------------------------------------------------------------------
// Reading

struct ReadState {
  // ReadState lives in readPng's frame outside every guarded step, so its destructor runs after a
  // libpng error as well as on return.
  ErrorText error;
  png_structp png = nullptr;
  png_infop info = nullptr;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;
  ~ReadState() {
    // The info struct is passed only when it was created, since png_create_info_struct can fail
    // after the read struct exists.
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

void readFromMemory(png_structp png, png_bytep out, std::size_t count) {
  auto* s = static_cast<ReadState*>(png_get_io_ptr(png));
  // pos never exceeds size, so size - pos cannot wrap; a read past the end becomes png_error and a
  // longjmp, never an overrun.
  if (count > s->size - s->pos) png_error(png, "the file is truncated");
  std::memcpy(out, s->data + s->pos, count);
  s->pos += count;
}

[[noreturn]] void failRead(const ReadState& s) {
  // Called only after guarded() has returned false, so the C++ exception is thrown outside libpng.
  throw IEReadError(std::string("damaged PNG file (") + s.error.text + ")");
}

// How the rows libpng hands out (after our transformations) become bitmap rows.
struct RowLayout {
  // Which tRNS match storeRow makes when the file row has no alpha sample.
  enum Key { kNoKey, kPaletteKey, kGray1Key, kGray8Key, kGray16Key, kRgb8Key, kRgb16Key };
  int width = 0;
  // Bytes per row as libpng hands them out after the transformations, taken from png_get_rowbytes.
  std::size_t fileRowBytes = 0;
  int colourBytes = 0;  // bytes of colour per pixel in a split row (gray or RGB part)
  // One byte for 8-bit alpha, two for 16-bit alpha.
  int alphaBytes = 0;   // non-zero: the file row carries an alpha sample after the colour
  Key key = kNoKey;     // transparency from tRNS
  // Key values in the units of the row storeRow sees: raw file values for 1-bit and 16-bit data,
  // scaled to 8 bits for expanded 2- and 4-bit gray.
  unsigned keyGray = 0, keyR = 0, keyG = 0, keyB = 0;
  // One alpha per palette index; readPng fills it with 255 before copying tRNS, so indices past
  // the tRNS entries stay opaque.
  std::uint8_t paletteAlpha[256];
};

void storeRow(const RowLayout& l, const std::uint8_t* src, TIEBitmap& bitmap, int y) {
  std::uint8_t* dst = bitmap.Scanline(y);
  // readPng creates an alpha channel whenever alphaBytes or a key is set, so the split path below
  // always has one.
  std::uint8_t* alpha = bitmap.HasAlphaChannel() ? bitmap.AlphaChannel().Scanline(y) : nullptr;
  if (l.alphaBytes) {
    const int step = l.colourBytes + l.alphaBytes;
    // Split rows carry colour then alpha per pixel: RGBA at 8 bits is 3 colour bytes plus 1 alpha
    // byte, a step of 4, and 16-bit alpha is reduced with alphaFrom16.
    for (int x = 0; x < l.width; ++x, src += step, dst += l.colourBytes) {
      std::memcpy(dst, src, static_cast<std::size_t>(l.colourBytes));
      alpha[x] = l.alphaBytes == 1 ? src[l.colourBytes] : alphaFrom16(load16(src + l.colourBytes));
    }
    return;
  }
  // Taking the smaller size keeps the copy inside the bitmap row; for ie1g the packed bits are
  // copied as they are.
  std::memcpy(dst, src, std::min(l.fileRowBytes, bitmap.rowBytes()));
  if (!alpha) return;
  for (int x = 0; x < l.width; ++x) {
    bool clear = false;
    switch (l.key) {
      // The palette case sets alpha itself and skips the clear test below.
      case RowLayout::kPaletteKey: alpha[x] = l.paletteAlpha[src[x]]; continue;
      // Bits are read most significant first: x = 10 reads byte 1, bit shift 7 - 2 = 5.
      case RowLayout::kGray1Key: clear = ((src[x >> 3] >> (7 - (x & 7))) & 1u) == l.keyGray; break;
      case RowLayout::kGray8Key: clear = src[x] == l.keyGray; break;
      case RowLayout::kGray16Key: clear = load16(src + 2 * x) == l.keyGray; break;
      case RowLayout::kRgb8Key:
        // png_set_bgr puts 8-bit rows in blue, green, red order, so red is the third byte.
        clear = src[3 * x + 2] == l.keyR && src[3 * x + 1] == l.keyG && src[3 * x] == l.keyB;
        break;
      case RowLayout::kRgb16Key:
        // Sixteen-bit RGB is not reordered and, after png_set_swap, is in native byte order,
        // matching load16.
        clear = load16(src + 6 * x) == l.keyR && load16(src + 6 * x + 2) == l.keyG && load16(src + 6 * x + 4) == l.keyB;
        break;
      case RowLayout::kNoKey: break;
    }
    // Pixels that match the key get alpha 0, all others 255.
    alpha[x] = clear ? 0 : 255;
  }
}

// Reads what the chunks before the image data say into params.
void readHeaderParams(ReadState& s, TIOParams& params, png_uint_32 width, png_uint_32 height, int depth,
                      int interlace) {
  params.Width = static_cast<int>(width);
  params.Height = static_cast<int>(height);
  params.BitsPerSample = depth;
  // The channel count of the file's own colour type, before any transformation.
  params.SamplesPerPixel = png_get_channels(s.png, s.info);
  params.PNG_Interlaced = interlace != PNG_INTERLACE_NONE;
  png_uint_32 resX = 0, resY = 0;
  int unit = 0;
  if (png_get_pHYs(s.png, s.info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER && resX && resY) {
    // pHYs is in pixels per metre: 2835 times 0.0254 is 72.009, giving 72 dpi; other units leave
    // the DPI as it was.
    params.DpiX = std::max(1, static_cast<int>(std::lround(resX * 0.0254)));
    params.DpiY = std::max(1, static_cast<int>(std::lround(resY * 0.0254)));
  }
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profileSize = 0;
  // Only a present profile is assigned; params.ICC_Profile is otherwise left as it was.
  if (png_get_iCCP(s.png, s.info, &name, &compression, &profile, &profileSize) && profile && profileSize)
    params.ICC_Profile.assign(profile, profile + profileSize);
}

void readExif(ReadState& s, TIOParams& params) {
  png_uint_32 size = 0;
  png_bytep exif = nullptr;
  if (!png_get_eXIf_1(s.png, s.info, &size, &exif) || !exif || !size) return;
  // Some writers keep the JPEG APP1 prefix; the block we hold starts at the TIFF header.
  static const std::uint8_t kPrefix[6] = {'E', 'x', 'i', 'f', 0, 0};
  // The 6-byte APP1 prefix is skipped only when the block is long enough to have it and starts
  // with it.
  std::size_t skip = size >= 6 && std::memcmp(exif, kPrefix, 6) == 0 ? 6 : 0;
  params.EXIF_Data.assign(exif + skip, exif + size);
}

void reportProgress(const TIEReadRequest& request, long done, long total, int& last) {
  // No callback, or a total of zero, means no report and no division by zero.
  if (!request.progress || total <= 0) return;
  const int percent = static_cast<int>(done * 100 / total);
  // The callback fires once per whole percent change, not once per row.
  if (percent != last) {
    last = percent;
    request.progress(percent);
  }
}

// ---------------------------------------------------------------------------------------------
// Writing

struct WriteState {
  // Like ReadState, it lives outside the guarded steps so png_destroy_write_struct always runs.
  ErrorText error;
  png_structp png = nullptr;
  png_infop info = nullptr;
  // Points at the caller's output vector, which writeToVector appends to.
  std::vector<std::uint8_t>* out = nullptr;
  ~WriteState() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  }
};

void writeToVector(png_structp png, png_bytep data, std::size_t count) {
  auto* s = static_cast<WriteState*>(png_get_io_ptr(png));
  bool failed = false;
  try {
    // A failed append would otherwise throw through libpng's C frames.
    s->out->insert(s->out->end(), data, data + count);
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  // png_error is called after the try block ends, so its longjmp does not jump out of a C++ catch
  // handler.
  if (failed) png_error(png, "Not enough memory");
}

// Output goes into a vector, so there is nothing to flush.
void flushNothing(png_structp) {}

// Each mode names one file row layout that buildRow produces from the bitmap.
enum class WriteMode {
  Gray1,
  Gray8,
  Gray16,
  GrayAlpha8,
  GrayAlpha16,
  Palette,
  PaletteRgba,
  Rgb8,
  Rgba8,
  Rgb16,
  Rgba16
};

struct WriteLayout {
  WriteMode mode = WriteMode::Rgb8;
  int width = 0;
  // One of 1, 2, 4, 8 or 16, written into IHDR.
  int depth = 8;  // bits per sample in the file
  int colourType = PNG_COLOR_TYPE_RGB;
  // Bytes in one file row, computed from width, channels and depth before writing starts.
  std::size_t rowBytes = 0;
};

// One file row (big-endian samples, packed as the file wants) from bitmap row y.
void buildRow(const WriteLayout& l, const TIEBitmap& b, int y, std::uint8_t* out) {
  const std::uint8_t* src = b.Scanline(y);
  // Only modes ending in Alpha or Rgba read this pointer; writePng picks them only when the bitmap
  // has an alpha channel.
  const std::uint8_t* alpha = b.HasAlphaChannel() ? b.AlphaChannelOrNull()->Scanline(y) : nullptr;
  const int w = l.width;
  switch (l.mode) {
    case WriteMode::Gray1:
      std::memcpy(out, src, l.rowBytes);
      // Bits past the width in the last byte are cleared: w = 10 gives 0xFF00 >> 2, which as a
      // byte is 0xC0, keeping the top two bits.
      if (w % 8) out[l.rowBytes - 1] &= static_cast<std::uint8_t>(0xFF00 >> (w % 8));
      break;
    case WriteMode::Gray8: std::memcpy(out, src, static_cast<std::size_t>(w)); break;
    case WriteMode::Gray16:
      for (int x = 0; x < w; ++x) storeBigEndian16(out + 2 * x, load16(src + 2 * x));
      break;
    case WriteMode::GrayAlpha8:
      for (int x = 0; x < w; ++x) {
        // ie1g with alpha is written as 8-bit gray, each bit becoming 0 or 255.
        out[2 * x] = b.PixelFormat() == ie1g ? (b.getBit(x, y) ? 255 : 0) : src[x];
        out[2 * x + 1] = alpha[x];
      }
      break;
    case WriteMode::GrayAlpha16:
      for (int x = 0; x < w; ++x) {
        storeBigEndian16(out + 4 * x, load16(src + 2 * x));
        // Multiplying by 257 maps 8-bit alpha onto 16 bits exactly: 255 becomes 65535.
        storeBigEndian16(out + 4 * x + 2, static_cast<std::uint16_t>(alpha[x] * 257));
      }
      break;
    case WriteMode::Palette: {
      if (l.depth == 8) {
        std::memcpy(out, src, static_cast<std::size_t>(w));
        break;
      }
      // The packed bytes are built by OR, so the row must start at zero.
      std::memset(out, 0, l.rowBytes);
      const int perByte = 8 / l.depth;
      for (int x = 0; x < w; ++x)
        out[x / perByte] |= static_cast<std::uint8_t>(src[x] << (8 - l.depth * (x % perByte + 1)));
      break;
    }
    case WriteMode::PaletteRgba:
      for (int x = 0; x < w; ++x) {
        // Indices are expanded through the palette because alpha varies within an index.
        const TRGB c = b.Palette()[src[x]];
        out[4 * x] = c.r;
        out[4 * x + 1] = c.g;
        out[4 * x + 2] = c.b;
        out[4 * x + 3] = alpha[x];
      }
      break;
    case WriteMode::Rgb8:
    case WriteMode::Rgba8: {
      const int step = l.mode == WriteMode::Rgba8 ? 4 : 3;
      for (int x = 0; x < w; ++x) {
        std::uint8_t* o = out + step * x;
        // The bitmap holds blue, green, red; the file wants red, green, blue.
        o[0] = src[3 * x + 2];
        o[1] = src[3 * x + 1];
        o[2] = src[3 * x];
        if (step == 4) o[3] = alpha[x];
      }
      break;
    }
    case WriteMode::Rgb16:
    case WriteMode::Rgba16: {
      const int step = l.mode == WriteMode::Rgba16 ? 8 : 6;
      for (int x = 0; x < w; ++x) {
        std::uint8_t* o = out + step * x;
        // ie48RGB channels keep their order; each sample goes from native to big-endian order.
        for (int c = 0; c < 3; ++c) storeBigEndian16(o + 2 * c, load16(src + 6 * x + 2 * c));
        if (step == 8) storeBigEndian16(o + 6, static_cast<std::uint16_t>(alpha[x] * 257));
      }
      break;
    }
  }
}

bool pngWritable(TIEPixelFormat f) {
  // The six formats buildRow can write without converting first.
  return f == ie1g || f == ie8p || f == ie8g || f == ie16g || f == ie24RGB || f == ie48RGB;
}

}  // namespace

bool probePng(const std::uint8_t* data, std::size_t size) {
  return data && size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

void readPng(const TIEReadRequest& request, TIEBitmap& bitmap, TIOParams& params) {
  // The signature check comes before any libpng struct is created.
  if (!probePng(request.data, request.size)) throw IEReadError("not a PNG file");
  ReadState s;
  s.data = request.data;
  s.size = request.size;
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s.error, onError, onWarning);
  if (!s.png) throw IEReadError("Not enough memory");
  s.info = png_create_info_struct(s.png);
  if (!s.info) throw IEReadError("Not enough memory");

  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0, interlace = 0;
  if (!guarded(s.png, [&] {
        png_set_read_fn(s.png, &s, readFromMemory);
        // Dimensions above kIEMaxDimension are refused while the header is read, before any pixel
        // memory is allocated.
        png_set_user_limits(s.png, kIEMaxDimension, kIEMaxDimension);
        // Caps each chunk libpng allocates, such as iCCP or eXIf, at kMaxChunkBytes (64 MiB).
        png_set_chunk_malloc_max(s.png, kMaxChunkBytes);
        // Text chunks may be compressed and repeated; nothing here uses them, so none is inflated.
        static const png_byte kIgnored[] = "tEXt\0zTXt\0iTXt\0sPLT";
        // kIgnored holds four 4-letter chunk names, each ended by a NUL, hence the count of 4.
        png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, kIgnored, 4);
        png_read_info(s.png, s.info);
        png_get_IHDR(s.png, s.info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
        readHeaderParams(s, params, width, height, depth, interlace);
      }))
    failRead(s);
  // An eXIf chunk placed before the image data is found here; one placed after it is looked for
  // only after the pixels are read.
  readExif(s, params);
  // A params-only read stops before any pixel buffer is allocated.
  if (request.paramsOnly) return;

  // The pixel format the file's samples map to, and the libpng transformations that give rows
  // in that format's byte order.
  RowLayout layout;
  // Indices without a tRNS entry must read as opaque.
  std::fill(std::begin(layout.paletteAlpha), std::end(layout.paletteAlpha), std::uint8_t(255));
  layout.width = static_cast<int>(width);
  TIEPixelFormat format = ie24RGB;
  bool expandGray = false, bgr = false, packing = false;
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
      // 1-bit gray stays packed as ie1g, 2- and 4-bit gray is expanded to ie8g, and 16-bit gray
      // becomes ie16g.
      format = depth == 1 ? ie1g : depth == 16 ? ie16g : ie8g;
      expandGray = depth == 2 || depth == 4;
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      format = depth == 16 ? ie16g : ie8g;
      // Gray with alpha splits evenly: at 16 bits that is 2 colour bytes and 2 alpha bytes, a step
      // of 4.
      layout.colourBytes = depth / 8;
      layout.alphaBytes = depth / 8;
      break;
    case PNG_COLOR_TYPE_PALETTE:
      format = ie8p;
      // Packing spreads 1-, 2- and 4-bit indices to one byte each, as ie8p holds them.
      packing = depth < 8;
      break;
    case PNG_COLOR_TYPE_RGB:
      format = depth == 16 ? ie48RGB : ie24RGB;
      // Only 8-bit RGB is swapped to the bitmap's blue, green, red order.
      bgr = depth == 8;
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      format = depth == 16 ? ie48RGB : ie24RGB;
      bgr = depth == 8;
      layout.colourBytes = 3 * depth / 8;
      layout.alphaBytes = depth / 8;
      break;
    // Unknown colour types are refused before allocation.
    default: throw IEReadError("unsupported PNG colour type " + std::to_string(colourType));
  }
  // The size is checked against the engine's limits before allocate.
  checkReadSize(width, height, format);

  TIEBitmap result;
  // Pixels go into a local bitmap and reach the caller only at the end, so a failed read leaves
  // the caller's bitmap untouched.
  result.allocate(static_cast<int>(width), static_cast<int>(height), format);
  // Stays 1 unless libpng reports Adam7 passes.
  png_uint_32 passes = 1;
  if (!guarded(s.png, [&] {
        // tRNS must be taken before png_read_update_info, which forgets it once gray is expanded.
        png_bytep trans = nullptr;
        int numTrans = 0;
        png_color_16p transColour = nullptr;
        if (colourType == PNG_COLOR_TYPE_PALETTE) {
          png_colorp colours = nullptr;
          int count = 0;
          // PLTE entries are red, green, blue; TRGB is filled as blue, green, red, and at most 256
          // entries are taken.
          if (png_get_PLTE(s.png, s.info, &colours, &count) && colours)
            for (int i = 0; i < std::min(count, 256); ++i)
              result.Palette()[i] = TRGB{colours[i].blue, colours[i].green, colours[i].red};
        }
        if (png_get_valid(s.png, s.info, PNG_INFO_tRNS) &&
            png_get_tRNS(s.png, s.info, &trans, &numTrans, &transColour)) {
          if (colourType == PNG_COLOR_TYPE_PALETTE && trans && numTrans > 0) {
            layout.key = RowLayout::kPaletteKey;
            // Only numTrans entries are copied, up to 256; the rest keep the 255 filled in
            // earlier.
            std::memcpy(layout.paletteAlpha, trans, static_cast<std::size_t>(std::min(numTrans, 256)));
          } else if (colourType == PNG_COLOR_TYPE_GRAY && transColour) {
            layout.keyGray = transColour->gray;
            // 1-bit and 16-bit keys are compared against raw row values; 2-, 4- and 8-bit keys are
            // scaled because those rows reach storeRow as 8-bit samples.
            if (depth == 1) {
              layout.key = RowLayout::kGray1Key;
            } else if (depth == 16) {
              layout.key = RowLayout::kGray16Key;
            } else {
              layout.key = RowLayout::kGray8Key;
              // Matches the expansion to 8 bits: a 2-bit key of 1 becomes 1 * 255 / 3 = 85, a
              // 4-bit key of 3 becomes 51, and 8-bit keys stay unchanged.
              layout.keyGray = transColour->gray * 255u / ((1u << depth) - 1u);
            }
          } else if (colourType == PNG_COLOR_TYPE_RGB && transColour) {
            // RGB keys are raw values, compared before any scaling.
            layout.key = depth == 16 ? RowLayout::kRgb16Key : RowLayout::kRgb8Key;
            layout.keyR = transColour->red;
            layout.keyG = transColour->green;
            layout.keyB = transColour->blue;
          }
        }
        if (expandGray) png_set_expand_gray_1_2_4_to_8(s.png);
        if (packing) png_set_packing(s.png);
        if (bgr) png_set_bgr(s.png);
        // Sixteen-bit samples are swapped into native order on little-endian machines, so load16
        // reads them directly.
        if (depth == 16 && kLittleEndian) png_set_swap(s.png);
        // 7 passes for an Adam7 file, 1 otherwise.
        passes = static_cast<png_uint_32>(png_set_interlace_handling(s.png));
        png_read_update_info(s.png, s.info);
        // Taken after png_read_update_info so it reflects the transformations set above.
        layout.fileRowBytes = png_get_rowbytes(s.png, s.info);
      }))
    failRead(s);
  // Called for its effect of creating the alpha channel that storeRow writes into.
  if (layout.alphaBytes || layout.key != RowLayout::kNoKey) result.AlphaChannel();

  // The rows libpng produces must be exactly what storeRow expects.
  const std::size_t pixelBytes = layout.alphaBytes ? static_cast<std::size_t>(layout.colourBytes + layout.alphaBytes)
                                                   : static_cast<std::size_t>(IEBitsPerPixel(format) / 8);
  // ie1g rows are packed bits, (width + 7) / 8 bytes; RGBA at 8 bits and width 100 expects 400
  // bytes.
  const std::size_t expected =
      format == ie1g ? (static_cast<std::size_t>(width) + 7) / 8 : pixelBytes * static_cast<std::size_t>(width);
  // A mismatch is refused here rather than letting storeRow read past the end of a row.
  if (layout.fileRowBytes != expected) throw IEReadError("unsupported PNG sample layout");

  const bool interlaced = passes > 1;
  // Interlaced files need all file rows in memory on top of the bitmap, so that buffer is checked
  // against kIEMaxImageBytes too.
  if (interlaced &&
      static_cast<std::int64_t>(layout.fileRowBytes) * static_cast<std::int64_t>(height) > kIEMaxImageBytes)
    throw IEReadError("image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large");
  // A non-interlaced file reuses one row buffer; an interlaced one holds every row.
  std::vector<std::uint8_t> rows(layout.fileRowBytes * (interlaced ? height : 1));
  int lastPercent = -1;
  if (!guarded(s.png, [&] {
        if (!interlaced) {
          for (png_uint_32 y = 0; y < height; ++y) {
            // Each row is complete when read, so it is stored at once.
            png_read_row(s.png, rows.data(), nullptr);
            storeRow(layout, rows.data(), result, static_cast<int>(y));
            reportProgress(request, static_cast<long>(y) + 1, static_cast<long>(height), lastPercent);
          }
          return;
        }
        for (png_uint_32 pass = 0; pass < passes; ++pass)
          for (png_uint_32 y = 0; y < height; ++y) {
            // Each pass fills in its own pixels of the same stored rows, so rows are complete only
            // after the last pass.
            png_read_row(s.png, rows.data() + layout.fileRowBytes * y, nullptr);
            // Progress counts every row of every pass, so it reaches 100 only on the final pass.
            reportProgress(request, static_cast<long>(pass * height + y) + 1, static_cast<long>(passes * height),
                           lastPercent);
          }
      }))
    failRead(s);
  // Rows are converted only after all passes have completed them.
  if (interlaced)
    for (png_uint_32 y = 0; y < height; ++y)
      storeRow(layout, rows.data() + layout.fileRowBytes * y, result, static_cast<int>(y));

  // The picture is complete; damage after the image data (a missing end chunk) costs only
  // what may follow it, such as a late EXIF chunk.
  if (params.EXIF_Data.empty() && guarded(s.png, [&] { png_read_end(s.png, s.info); })) readExif(s, params);

  // Unless the caller asked for the file's own format, every result becomes ie24RGB, including
  // palette and gray pictures.
  if (!request.nativeFormat && format != ie24RGB) IEConvertPixelFormat(result, ie24RGB);
  // The caller's bitmap is replaced only after every step has succeeded.
  bitmap = std::move(result);
}

void writePng(const TIEBitmap& bitmap, TIOParams& params, std::vector<std::uint8_t>& out) {
  if (bitmap.empty()) throw IEWriteError("there is no image to save");
  const TIEBitmap* src = &bitmap;
  TIEBitmap converted;
  // Other formats are copied and converted to the nearest of the six PNG can take; if conversion
  // still misses them, the save is refused.
  if (!pngWritable(bitmap.PixelFormat())) {
    converted = bitmap.copy();
    IEConvertPixelFormat(converted,
                         IEPreferredFormat(bitmap.PixelFormat(), {ie1g, ie8p, ie8g, ie16g, ie24RGB, ie48RGB}));
    if (!pngWritable(converted.PixelFormat()))
      throw IEWriteError(std::string("PNG cannot hold the pixel format ") + IEPixelFormatName(bitmap.PixelFormat()));
    src = &converted;
  }
  const TIEBitmap& b = *src;
  // A null alpha pointer selects the modes without alpha.
  const TIEBitmap* alpha = b.AlphaChannelOrNull();
  const int w = b.Width(), h = b.Height();

  WriteLayout l;
  l.width = w;
  std::vector<png_color> plte;
  std::vector<png_byte> trns;
  switch (b.PixelFormat()) {
    case ie1g:
      // PNG gray with alpha needs at least 8 bits, so 1-bit gray with alpha is widened.
      l.mode = alpha ? WriteMode::GrayAlpha8 : WriteMode::Gray1;
      l.depth = alpha ? 8 : 1;
      l.colourType = alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY;
      break;
    case ie8g:
      l.mode = alpha ? WriteMode::GrayAlpha8 : WriteMode::Gray8;
      l.colourType = alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY;
      break;
    case ie16g:
      l.mode = alpha ? WriteMode::GrayAlpha16 : WriteMode::Gray16;
      l.depth = 16;
      l.colourType = alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY;
      break;
    case ie24RGB:
      l.mode = alpha ? WriteMode::Rgba8 : WriteMode::Rgb8;
      l.colourType = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
      break;
    case ie48RGB:
      l.mode = alpha ? WriteMode::Rgba16 : WriteMode::Rgb16;
      l.depth = 16;
      l.colourType = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
      break;
    case ie8p: {
      // tRNS gives one alpha per index; when pixels sharing an index differ in alpha the file
      // must carry full RGBA instead.
      int maxIndex = 0;
      std::array<int, 256> indexAlpha;
      // -1 marks an index that no pixel uses.
      indexAlpha.fill(-1);
      bool consistent = true;
      for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = b.Scanline(y);
        const std::uint8_t* a = alpha ? alpha->Scanline(y) : nullptr;
        for (int x = 0; x < w; ++x) {
          // The highest index used decides both the palette length and the bit depth.
          maxIndex = std::max<int>(maxIndex, row[x]);
          if (!a) continue;
          int& known = indexAlpha[row[x]];
          if (known < 0)
            known = a[x];
          else if (known != a[x])
            consistent = false;
        }
      }
      // RGBA is written at the default depth of 8.
      if (!consistent) {
        l.mode = WriteMode::PaletteRgba;
        l.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
        break;
      }
      l.mode = WriteMode::Palette;
      l.colourType = PNG_COLOR_TYPE_PALETTE;
      // The smallest depth that holds the highest index: a highest index of 5 gives 4 bits, and 1
      // gives 1 bit.
      l.depth = maxIndex < 2 ? 1 : maxIndex < 4 ? 2 : maxIndex < 16 ? 4 : 8;
      // The palette is cut after the highest index used.
      for (int i = 0; i <= maxIndex; ++i) {
        const TRGB c = b.Palette()[i];
        plte.push_back(png_color{c.r, c.g, c.b});
      }
      if (alpha) {
        // tRNS ends at the last translucent index: alphas 255, 0, 255 give {255, 0}, unused
        // indices before it get 255, and a fully opaque picture gets no tRNS.
        int lastTranslucent = -1;
        for (int i = 0; i <= maxIndex; ++i)
          if (indexAlpha[i] >= 0 && indexAlpha[i] < 255) lastTranslucent = i;
        for (int i = 0; i <= lastTranslucent; ++i)
          trns.push_back(static_cast<png_byte>(indexAlpha[i] < 0 ? 255 : indexAlpha[i]));
      }
      break;
    }
    default: throw IEWriteError("PNG cannot hold this pixel format");
  }
  // Palette and gray carry one sample per pixel.
  const int channels = l.colourType == PNG_COLOR_TYPE_GRAY_ALPHA  ? 2
                       : l.colourType == PNG_COLOR_TYPE_RGB       ? 3
                       : l.colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                                                                  : 1;
  // Rounded up to whole bytes: 1-bit gray of width 10 takes 2 bytes, and RGBA at 16 bits of width
  // 10 takes 80.
  l.rowBytes = (static_cast<std::size_t>(w) * channels * l.depth + 7) / 8;

  WriteState s;
  // The vector is emptied before writeToVector appends to it.
  out.clear();
  s.out = &out;
  s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s.error, onError, onWarning);
  if (!s.png) throw IEWriteError("Not enough memory");
  s.info = png_create_info_struct(s.png);
  if (!s.info) throw IEWriteError("Not enough memory");

  // The metadata chunks: the profile of the pixels as saved, XMP as an iTXt chunk and IPTC as the
  // hex text chunk other programs write ("Raw profile type iptc").
  const std::vector<std::uint8_t> profile = metadata::profileFor(b, params);
  // The png_text entries point into these local strings, which live until the function returns.
  std::string xmp = params.XMP_Packet;
  std::string iptc = params.IPTC_Data.empty() ? std::string() : rawProfileText("iptc", params.IPTC_Data);
  std::vector<png_text> texts;
  if (!xmp.empty()) {
    png_text t{};
    // XMP goes into an uncompressed iTXt chunk under the keyword other programs look for.
    t.compression = PNG_ITXT_COMPRESSION_NONE;
    t.key = const_cast<png_charp>("XML:com.adobe.xmp");
    t.text = xmp.data();
    t.itxt_length = xmp.size();
    t.lang = const_cast<png_charp>("");
    t.lang_key = const_cast<png_charp>("");
    texts.push_back(t);
  }
  if (!iptc.empty()) {
    png_text t{};
    // The IPTC hex text is deflated as zTXt.
    t.compression = PNG_TEXT_COMPRESSION_zTXt;
    t.key = const_cast<png_charp>("Raw profile type iptc");
    t.text = iptc.data();
    t.text_length = iptc.size();
    texts.push_back(t);
  }

  const bool interlaced = params.PNG_Interlaced;
  // Interlaced writing sends every row on each pass, so all rows are built first; otherwise one
  // row is built and reused.
  std::vector<std::uint8_t> rows(l.rowBytes * (interlaced ? static_cast<std::size_t>(h) : 1));
  if (interlaced)
    for (int y = 0; y < h; ++y) buildRow(l, b, y, rows.data() + l.rowBytes * static_cast<std::size_t>(y));

  if (!guarded(s.png, [&] {
        png_set_write_fn(s.png, &s, writeToVector, flushNothing);
        // Compression levels outside 0 to 9 are clamped.
        png_set_compression_level(s.png, std::clamp(params.PNG_Compression, 0, 9));
        png_set_IHDR(s.png, s.info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), l.depth, l.colourType,
                     interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        if (!plte.empty()) png_set_PLTE(s.png, s.info, plte.data(), static_cast<int>(plte.size()));
        if (!trns.empty()) png_set_tRNS(s.png, s.info, trns.data(), static_cast<int>(trns.size()), nullptr);
        // DPI becomes pixels per metre: 72 dpi gives 2835.
        if (params.DpiX > 0 && params.DpiY > 0)
          png_set_pHYs(s.png, s.info, static_cast<png_uint_32>(std::lround(params.DpiX / 0.0254)),
                       static_cast<png_uint_32>(std::lround(params.DpiY / 0.0254)), PNG_RESOLUTION_METER);
        // EXIF and the profile are embedded only below the same 64 MiB cap that reading uses.
        if (!params.EXIF_Data.empty() && params.EXIF_Data.size() < kMaxChunkBytes)
          png_set_eXIf_1(s.png, s.info, static_cast<png_uint_32>(params.EXIF_Data.size()),
                         const_cast<png_bytep>(params.EXIF_Data.data()));
        if (!profile.empty() && profile.size() < kMaxChunkBytes)
          png_set_iCCP(s.png, s.info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, profile.data(),
                       static_cast<png_uint_32>(profile.size()));
        if (!texts.empty()) png_set_text(s.png, s.info, texts.data(), static_cast<int>(texts.size()));
        png_write_info(s.png, s.info);
        if (interlaced) {
          // Returns the pass count, 7 for Adam7, and makes png_write_row take full rows on every
          // pass.
          const int passes = png_set_interlace_handling(s.png);
          for (int pass = 0; pass < passes; ++pass)
            for (int y = 0; y < h; ++y) png_write_row(s.png, rows.data() + l.rowBytes * static_cast<std::size_t>(y));
        } else {
          for (int y = 0; y < h; ++y) {
            buildRow(l, b, y, rows.data());
            png_write_row(s.png, rows.data());
          }
        }
        // Writes the trailing chunks and the end chunk; any failure before or here becomes an
        // IEWriteError with libpng's message.
        png_write_end(s.png, s.info);
      }))
    throw IEWriteError(std::string("cannot encode PNG (") + s.error.text + ")");
}

}  // namespace pictaro::codecs
