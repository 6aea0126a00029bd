// TIFF through libtiff, entirely in memory.
//
// libtiff reports problems through callbacks. Every handle opened here gets its own handlers
// through the open options, so a message belongs to the call that caused it (thumbnails decode
// on worker threads) and nothing reaches stderr. The first error becomes the text of the
// IEReadError / IEWriteError.
//
// Reading keeps the file's pixel format where the engine has one and decodes strip by strip or
// tile row by tile row, so no buffer grows with the whole image beyond the bitmap itself. What
// the direct path does not cover (YCbCr without JPEG, old-style JPEG, Lab, floating point,
// 32-bit samples, ...) goes through libtiff's RGBA interface and becomes ie24RGB.

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "imaging/IEError.h"
#include "imaging/PixelConvert.h"
#include "imaging/codecs/Codecs.h"
#include "imaging/codecs/Exif.h"

namespace pictaro::codecs {

namespace {

// The largest single buffer that libtiff or this codec allocates for a strip, a tile or a band
// of rows. A real image never needs more; a hostile directory cannot ask for more.
constexpr std::uint64_t kMaxBlockBytes = std::uint64_t(1) << 30;
// Any block up to this size is fine, whatever the image's own size.
constexpr std::uint64_t kSmallBlockBytes = std::uint64_t(64) << 20;

// The name libtiff gives the in-memory handle; it uses it as the "module" of some messages.
constexpr const char* kHandleName = "TIFF";

// ---------------------------------------------------------------------------------------------
// libtiff glue

struct Messages {
  std::string error;      // the first error of this handle
  std::string truncated;  // the first warning that says the coded data ran out
};

std::string formatMessage(const char* module, const char* fmt, va_list ap) {
  char text[1024];
  std::vsnprintf(text, sizeof text, fmt, ap);
  // Some messages name their module themselves; the handle's own name says nothing.
  const bool skipModule = !module || !*module || std::strcmp(module, kHandleName) == 0 ||
                          std::strncmp(text, module, std::strlen(module)) == 0;
  return skipModule ? std::string(text) : std::string(module) + ": " + text;
}

int onError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  auto* messages = static_cast<Messages*>(user);
  if (messages && messages->error.empty()) messages->error = formatMessage(module, fmt, ap);
  return 1;  // handled: libtiff must not print it as well
}

// Warnings mostly describe things libtiff repaired or ignored (unknown tags, odd but usable
// values) and are dropped. The fax and JPEG decoders, though, only warn when the coded data
// of a strip ends early and fill the missing rows with white or gray; that is a damaged file.
int onWarning(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  auto* messages = static_cast<Messages*>(user);
  if (!messages || !messages->truncated.empty()) return 1;
  const std::string text = formatMessage(module, fmt, ap);
  if (text.find("Premature EOF") != std::string::npos || text.find("Premature end of JPEG") != std::string::npos)
    messages->truncated = text;
  return 1;
}

// The bytes of a file being read. Reading past the end yields nothing, never a fault.
struct Source {
  const std::uint8_t* data = nullptr;
  std::uint64_t size = 0;
  std::uint64_t pos = 0;
};

tmsize_t sourceRead(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<Source*>(h);
  if (n <= 0 || s->pos >= s->size) return 0;
  const std::uint64_t take = std::min<std::uint64_t>(static_cast<std::uint64_t>(n), s->size - s->pos);
  std::memcpy(buf, s->data + s->pos, static_cast<std::size_t>(take));
  s->pos += take;
  return static_cast<tmsize_t>(take);
}

tmsize_t sourceWrite(thandle_t, void*, tmsize_t) { return 0; }

// Shared by both directions: moves a position, refusing to go before the start.
toff_t seekTo(std::uint64_t& pos, std::uint64_t size, toff_t off, int whence) {
  std::uint64_t base = 0;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = pos; break;
    case SEEK_END: base = size; break;
    default: return static_cast<toff_t>(-1);
  }
  // The offset is unsigned, but SEEK_CUR / SEEK_END may carry a negative one.
  const auto delta = static_cast<std::int64_t>(off);
  if (delta < 0 && static_cast<std::uint64_t>(-delta) > base) return static_cast<toff_t>(-1);
  if (delta > 0 && base > std::numeric_limits<std::uint64_t>::max() / 2) return static_cast<toff_t>(-1);
  pos = base + static_cast<std::uint64_t>(delta);
  return pos;
}

toff_t sourceSeek(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<Source*>(h);
  return seekTo(s->pos, s->size, off, whence);
}

int closeNothing(thandle_t) { return 0; }
toff_t sourceSize(thandle_t h) { return static_cast<Source*>(h)->size; }

// libtiff reads strips straight out of the "mapped" bytes; it never writes to them when reading.
int sourceMap(thandle_t h, void** base, toff_t* size) {
  auto* s = static_cast<Source*>(h);
  *base = const_cast<std::uint8_t*>(s->data);
  *size = s->size;
  return 1;
}

void sourceUnmap(thandle_t, void*, toff_t) {}

// A file being written: a vector that grows as libtiff writes and seeks.
struct Sink {
  std::vector<std::uint8_t>* out = nullptr;
  std::uint64_t pos = 0;
};

tmsize_t sinkWrite(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<Sink*>(h);
  if (n <= 0) return 0;
  const std::uint64_t end = s->pos + static_cast<std::uint64_t>(n);
  if (end > std::numeric_limits<std::size_t>::max() / 2) return -1;
  try {
    if (end > s->out->size()) s->out->resize(static_cast<std::size_t>(end));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  std::memcpy(s->out->data() + s->pos, buf, static_cast<std::size_t>(n));
  s->pos = end;
  return n;
}

tmsize_t sinkRead(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<Sink*>(h);
  if (n <= 0 || s->pos >= s->out->size()) return 0;
  const std::uint64_t take = std::min<std::uint64_t>(static_cast<std::uint64_t>(n), s->out->size() - s->pos);
  std::memcpy(buf, s->out->data() + s->pos, static_cast<std::size_t>(take));
  s->pos += take;
  return static_cast<tmsize_t>(take);
}

toff_t sinkSeek(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<Sink*>(h);
  return seekTo(s->pos, s->out->size(), off, whence);
}

toff_t sinkSize(thandle_t h) { return static_cast<Sink*>(h)->out->size(); }
int sinkNoMap(thandle_t, void**, toff_t*) { return 0; }

TIFFOpenOptions* newOptions(Messages& messages) {
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  if (!opts) throw std::bad_alloc();
  TIFFOpenOptionsSetErrorHandlerExtR(opts, onError, &messages);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, onWarning, &messages);
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts, static_cast<tmsize_t>(kMaxBlockBytes));
  return opts;
}

// One open libtiff handle with its message store; closes on destruction.
class TiffHandle {
 public:
  TiffHandle() = default;
  TiffHandle(const TiffHandle&) = delete;
  TiffHandle& operator=(const TiffHandle&) = delete;
  ~TiffHandle() { close(); }

  void openRead(const std::uint8_t* data, std::size_t size) {
    m_source = Source{data, size, 0};
    TIFFOpenOptions* opts = newOptions(m_messages);
    m_tif = TIFFClientOpenExt(kHandleName, "r", &m_source, sourceRead, sourceWrite, sourceSeek, closeNothing,
                              sourceSize, sourceMap, sourceUnmap, opts);
    TIFFOpenOptionsFree(opts);
    if (!m_tif) throw IEReadError(reason("not a readable TIFF file"));
  }

  void openWrite(std::vector<std::uint8_t>& out, bool bigTiff) {
    m_sink = Sink{&out, 0};
    TIFFOpenOptions* opts = newOptions(m_messages);
    m_tif = TIFFClientOpenExt(kHandleName, bigTiff ? "w8" : "w", &m_sink, sinkRead, sinkWrite, sinkSeek, closeNothing,
                              sinkSize, sinkNoMap, sourceUnmap, opts);
    TIFFOpenOptionsFree(opts);
    if (!m_tif) throw IEWriteError(reason("cannot start the TIFF file"));
  }

  void close() {
    if (m_tif) TIFFClose(m_tif);
    m_tif = nullptr;
  }

  TIFF* get() const { return m_tif; }
  // libtiff's first error, or the fallback when it said nothing.
  std::string reason(const char* fallback) const { return m_messages.error.empty() ? fallback : m_messages.error; }
  const std::string& truncation() const { return m_messages.truncated; }

 private:
  Messages m_messages;
  Source m_source;
  Sink m_sink;
  TIFF* m_tif = nullptr;
};

[[noreturn]] void readFailed(const TiffHandle& h, const char* fallback) { throw IEReadError(h.reason(fallback)); }
[[noreturn]] void writeFailed(const TiffHandle& h, const char* fallback) { throw IEWriteError(h.reason(fallback)); }

// ---------------------------------------------------------------------------------------------
// Reading

struct Directory {
  std::uint32_t width = 0, height = 0;
  std::uint16_t bitsPerSample = 1, samplesPerPixel = 1;
  std::uint16_t photometric = 0xFFFF;  // none given
  std::uint16_t compression = COMPRESSION_NONE;
  std::uint16_t planar = PLANARCONFIG_CONTIG;
  std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  std::uint16_t inkSet = INKSET_CMYK;
  std::uint32_t group3Options = 0;
  std::uint16_t firstExtraSample = EXTRASAMPLE_UNSPECIFIED;  // of the first extra sample, if any
  bool tiled = false;
  std::uint32_t tileWidth = 0, tileHeight = 0;
  std::uint32_t rowsPerStrip = 0;
};

Directory readDirectory(TIFF* tif) {
  Directory d;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &d.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &d.height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &d.bitsPerSample);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &d.samplesPerPixel);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &d.photometric);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &d.compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &d.planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &d.sampleFormat);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &d.orientation);
  if (d.photometric == PHOTOMETRIC_SEPARATED) TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &d.inkSet);
  if (d.compression == COMPRESSION_CCITTFAX3) TIFFGetField(tif, TIFFTAG_GROUP3OPTIONS, &d.group3Options);
  std::uint16_t extraCount = 0;
  const std::uint16_t* extraTypes = nullptr;
  if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) && extraCount > 0 && extraTypes)
    d.firstExtraSample = extraTypes[0];
  d.tiled = TIFFIsTiled(tif) != 0;
  if (d.tiled) {
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &d.tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &d.tileHeight);
  } else {
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &d.rowsPerStrip);
  }
  return d;
}

int clampToInt(std::uint32_t v) {
  return static_cast<int>(std::min<std::uint32_t>(v, std::numeric_limits<int>::max()));
}

// Dots per inch from a resolution value and its unit; 72 when the file gives none that makes sense.
int dpiFrom(float value, std::uint16_t unit) {
  if (unit == RESUNIT_NONE || !std::isfinite(value) || value <= 0) return 72;
  const double dpi = unit == RESUNIT_CENTIMETER ? value * 2.54 : value;
  if (dpi < 0.5 || dpi > 1e6) return 72;
  return static_cast<int>(std::lround(dpi));
}

void fillParams(TIFF* tif, const Directory& d, const TIEReadRequest& request, TIOParams& params) {
  params.Width = clampToInt(d.width);
  params.Height = clampToInt(d.height);
  params.BitsPerSample = d.bitsPerSample;
  params.SamplesPerPixel = d.samplesPerPixel;

  std::uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  float xres = 0, yres = 0;
  const bool hasX = TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) != 0;
  const bool hasY = TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres) != 0;
  params.DpiX = hasX ? dpiFrom(xres, unit) : 72;
  params.DpiY = hasY ? dpiFrom(yres, unit) : params.DpiX;

  // Tag value 3 covers both Group 3 codings; the options tell them apart. Every other value is
  // the tag's own.
  if (d.compression == COMPRESSION_CCITTFAX3)
    params.TIFF_Compression = (d.group3Options & GROUP3OPT_2DENCODING) ? ioTIFF_G3FAX2D : ioTIFF_G3FAX1D;
  else
    params.TIFF_Compression = d.compression;

  std::uint32_t iccSize = 0;
  const void* icc = nullptr;
  if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &iccSize, &icc) && icc && iccSize > 0) {
    const auto* p = static_cast<const std::uint8_t*>(icc);
    params.ICC_Profile.assign(p, p + iccSize);
  }
  params.EXIF_Data = exif::readFromFile(request.data, request.size);
}

// How the samples of a file map onto a bitmap.
enum class Kind { Gray, Palette, RGB, CMYK, Fallback };

struct Layout {
  Kind kind = Kind::Fallback;
  TIEPixelFormat format = ienull;
  int colorSamples = 0;
  int alphaIndex = -1;      // sample holding alpha, -1 none
  bool associated = false;  // colour premultiplied by alpha
  bool minIsWhite = false;
};

Layout chooseLayout(TIFF* tif, const Directory& d) {
  Layout l;
  const int bps = d.bitsPerSample;
  const bool plainBits = bps == 1 || bps == 2 || bps == 4 || bps == 8 || bps == 16;
  const bool plainSamples = d.sampleFormat == SAMPLEFORMAT_UINT || d.sampleFormat == SAMPLEFORMAT_VOID;
  if (!plainBits || !plainSamples || d.samplesPerPixel > 16 || d.compression == COMPRESSION_OJPEG) return l;
  if (d.planar != PLANARCONFIG_CONTIG && d.planar != PLANARCONFIG_SEPARATE) return l;

  switch (d.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
      l.kind = Kind::Gray;
      l.colorSamples = 1;
      l.minIsWhite = d.photometric == PHOTOMETRIC_MINISWHITE;
      break;
    case PHOTOMETRIC_PALETTE:
      if (bps > 8) return l;
      l.kind = Kind::Palette;
      l.colorSamples = 1;
      break;
    case PHOTOMETRIC_RGB:
      l.kind = Kind::RGB;
      l.colorSamples = 3;
      break;
    case PHOTOMETRIC_YCBCR:
      // libjpeg turns JPEG-coded YCbCr into RGB itself; other YCbCr data needs the RGBA path.
      if (d.compression != COMPRESSION_JPEG || d.planar != PLANARCONFIG_CONTIG || bps != 8) return l;
      if (!TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB)) return l;
      l.kind = Kind::RGB;
      l.colorSamples = 3;
      break;
    case PHOTOMETRIC_SEPARATED:
      if (d.inkSet != INKSET_CMYK) return l;
      l.kind = Kind::CMYK;
      l.colorSamples = 4;
      break;
    default: return l;
  }
  if (d.samplesPerPixel < l.colorSamples) return Layout{};

  if (d.samplesPerPixel > l.colorSamples && l.kind != Kind::Palette) {
    // Writers that leave the kind of the extra sample open mean alpha nearly always.
    const std::uint16_t t = d.firstExtraSample;
    if (t == EXTRASAMPLE_ASSOCALPHA || t == EXTRASAMPLE_UNASSALPHA || t == EXTRASAMPLE_UNSPECIFIED) {
      l.alphaIndex = l.colorSamples;
      l.associated = t == EXTRASAMPLE_ASSOCALPHA;
    }
  }

  switch (l.kind) {
    case Kind::Gray: l.format = bps == 16 ? ie16g : (bps == 1 && l.alphaIndex < 0) ? ie1g : ie8g; break;
    case Kind::Palette: l.format = ie8p; break;
    case Kind::RGB: l.format = bps == 16 ? ie48RGB : ie24RGB; break;
    case Kind::CMYK: l.format = ieCMYK; break;
    case Kind::Fallback: break;
  }

  // Tiles are stitched by whole bytes.
  if (d.tiled) {
    const std::uint64_t planeBits = std::uint64_t(bps) * (d.planar == PLANARCONFIG_CONTIG ? d.samplesPerPixel : 1);
    if (d.tileWidth == 0 || d.tileHeight == 0 || (std::uint64_t(d.tileWidth) * planeBits) % 8 != 0) return Layout{};
  }
  return l;
}

// Calls `row(y, planes)` for every row from the top; planes[p] holds the packed samples of
// plane p as libtiff decodes them (one plane for contiguous samples).
using RowSink = std::function<void(int y, const std::uint8_t* const* planes)>;

void forEachRow(const TiffHandle& h, const Directory& d, const RowSink& row) {
  TIFF* tif = h.get();
  const int height = static_cast<int>(d.height);
  const int planeCount = d.planar == PLANARCONFIG_SEPARATE ? d.samplesPerPixel : 1;
  const std::uint64_t line = TIFFScanlineSize64(tif);  // bytes of one row of one plane
  if (line == 0) readFailed(h, "invalid row size");
  std::vector<const std::uint8_t*> ptrs(static_cast<std::size_t>(planeCount));

  if (!d.tiled && planeCount == 1) {
    // Row by row: libtiff streams the strips, whatever their height.
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(line));
    ptrs[0] = buf.data();
    for (int y = 0; y < height; ++y) {
      if (TIFFReadScanline(tif, buf.data(), static_cast<std::uint32_t>(y), 0) < 0)
        readFailed(h, "cannot decode the image rows");
      row(y, ptrs.data());
    }
    return;
  }

  // Bands of rows: a strip of every plane, or a row of tiles.
  const std::uint32_t bandRows =
      std::min<std::uint32_t>(d.tiled ? d.tileHeight : std::max<std::uint32_t>(d.rowsPerStrip, 1), d.height);
  if (bandRows == 0 || line * bandRows > kMaxBlockBytes / planeCount) readFailed(h, "strips or tiles are too large");
  std::vector<std::vector<std::uint8_t>> band(static_cast<std::size_t>(planeCount),
                                              std::vector<std::uint8_t>(static_cast<std::size_t>(line * bandRows)));
  std::vector<std::uint8_t> tile;
  std::uint64_t tileBytes = 0, tileRowBytes = 0, planeBits = 0;
  if (d.tiled) {
    tileBytes = TIFFTileSize64(tif);
    tileRowBytes = TIFFTileRowSize64(tif);
    // Tiles may overhang a small image, but not by gigabytes.
    const std::uint64_t imageBytes = line * d.height * planeCount;
    if (tileBytes == 0 || tileRowBytes == 0 ||
        tileBytes > std::min(kMaxBlockBytes, std::max(imageBytes * 4, kSmallBlockBytes)))
      readFailed(h, "invalid tile size");
    if (tileRowBytes * d.tileHeight > tileBytes) readFailed(h, "invalid tile size");
    tile.resize(static_cast<std::size_t>(tileBytes));
    planeBits = std::uint64_t(d.bitsPerSample) * (planeCount == 1 ? d.samplesPerPixel : 1);
  }

  for (std::uint32_t y0 = 0; y0 < d.height; y0 += bandRows) {
    const std::uint32_t rows = std::min(bandRows, d.height - y0);
    for (int p = 0; p < planeCount; ++p) {
      std::uint8_t* dst = band[static_cast<std::size_t>(p)].data();
      if (!d.tiled) {
        const tmsize_t want = static_cast<tmsize_t>(line * rows);
        const tstrip_t strip = TIFFComputeStrip(tif, y0, static_cast<std::uint16_t>(p));
        if (TIFFReadEncodedStrip(tif, strip, dst, want) != want) readFailed(h, "cannot decode a strip");
        continue;
      }
      for (std::uint32_t x0 = 0; x0 < d.width; x0 += d.tileWidth) {
        const ttile_t t = TIFFComputeTile(tif, x0, y0, 0, static_cast<std::uint16_t>(p));
        if (TIFFReadEncodedTile(tif, t, tile.data(), static_cast<tmsize_t>(tileBytes)) < 0)
          readFailed(h, "cannot decode a tile");
        const std::uint64_t offset = std::uint64_t(x0) * planeBits / 8;
        const std::uint64_t n = std::min(tileRowBytes, line - offset);
        for (std::uint32_t r = 0; r < rows; ++r)
          std::memcpy(dst + r * line + offset, tile.data() + r * tileRowBytes, static_cast<std::size_t>(n));
      }
    }
    for (std::uint32_t r = 0; r < rows; ++r) {
      for (int p = 0; p < planeCount; ++p)
        ptrs[static_cast<std::size_t>(p)] = band[static_cast<std::size_t>(p)].data() + r * line;
      row(static_cast<int>(y0 + r), ptrs.data());
    }
  }
}

// Spreads `count` packed samples of `bits` bits (1, 2, 4, 8 or 16; 16-bit ones in host order,
// as libtiff delivers them) into dst[0], dst[stride], ...
void unpackSamples(const std::uint8_t* src, int bits, std::size_t count, std::uint16_t* dst, std::size_t stride) {
  switch (bits) {
    case 8:
      for (std::size_t i = 0; i < count; ++i) dst[i * stride] = src[i];
      break;
    case 16:
      for (std::size_t i = 0; i < count; ++i) std::memcpy(&dst[i * stride], src + 2 * i, 2);
      break;
    default: {
      const unsigned perByte = 8u / static_cast<unsigned>(bits);
      const unsigned mask = (1u << bits) - 1u;
      for (std::size_t i = 0; i < count; ++i) {
        const unsigned shift = 8u - static_cast<unsigned>(bits) * (static_cast<unsigned>(i % perByte) + 1u);
        dst[i * stride] = static_cast<std::uint16_t>((src[i / perByte] >> shift) & mask);
      }
    }
  }
}

class ProgressReporter {
 public:
  ProgressReporter(const std::function<void(int)>& progress, int rows) : m_progress(progress), m_rows(rows) {}
  void rowDone(int y) {
    if (!m_progress || m_rows <= 0) return;
    const int percent = static_cast<int>(std::int64_t(y + 1) * 100 / m_rows);
    if (percent != m_last) m_progress(m_last = percent);
  }

 private:
  const std::function<void(int)>& m_progress;
  int m_rows;
  int m_last = -1;
};

void readDirect(const TiffHandle& h, const Directory& d, const Layout& l, const TIEReadRequest& request,
                TIEBitmap& bitmap) {
  TIFF* tif = h.get();
  const int width = static_cast<int>(d.width);
  bitmap.allocate(width, static_cast<int>(d.height), l.format);
  TIEBitmap* alpha = l.alphaIndex >= 0 ? &bitmap.AlphaChannel() : nullptr;

  if (l.kind == Kind::Palette) {
    std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) || !r || !g || !b) readFailed(h, "the palette is missing");
    const int entries = 1 << d.bitsPerSample;
    // Some old writers stored 8-bit values in the 16-bit colour map.
    bool eightBit = true;
    for (int i = 0; i < entries; ++i)
      if (r[i] > 255 || g[i] > 255 || b[i] > 255) eightBit = false;
    const int shift = eightBit ? 0 : 8;
    auto& pal = bitmap.Palette();
    for (int i = 0; i < entries; ++i)
      pal[static_cast<std::size_t>(i)] =
          TRGB{static_cast<std::uint8_t>(b[i] >> shift), static_cast<std::uint8_t>(g[i] >> shift),
               static_cast<std::uint8_t>(r[i] >> shift)};
  }

  const int spp = d.samplesPerPixel;
  const int bps = d.bitsPerSample;
  const unsigned maxv = (1u << bps) - 1u;
  const bool separate = d.planar == PLANARCONFIG_SEPARATE;
  auto to8 = [bps, maxv](unsigned v) -> std::uint8_t {
    if (bps == 8) return static_cast<std::uint8_t>(v);
    if (bps == 16) return static_cast<std::uint8_t>((v * 255u + 32767u) / 65535u);
    return static_cast<std::uint8_t>(v * 255u / maxv);
  };
  std::vector<std::uint16_t> samples(static_cast<std::size_t>(width) * spp);
  ProgressReporter progress(request.progress, static_cast<int>(d.height));
  const std::size_t packedBytes = (static_cast<std::size_t>(width) + 7) / 8;

  forEachRow(h, d, [&](int y, const std::uint8_t* const* planes) {
    std::uint8_t* out = bitmap.Scanline(y);
    if (l.format == ie1g) {
      // The bits are already ie1g's when a set bit means white.
      std::memcpy(out, planes[0], packedBytes);
      if (l.minIsWhite)
        for (std::size_t i = 0; i < packedBytes; ++i) out[i] = static_cast<std::uint8_t>(~out[i]);
      progress.rowDone(y);
      return;
    }
    if (separate) {
      for (int p = 0; p < spp; ++p)
        unpackSamples(planes[p], bps, static_cast<std::size_t>(width), samples.data() + p,
                      static_cast<std::size_t>(spp));
    } else {
      unpackSamples(planes[0], bps, samples.size(), samples.data(), 1);
    }
    std::uint8_t* alphaRow = alpha ? alpha->Scanline(y) : nullptr;
    for (int x = 0; x < width; ++x) {
      std::uint16_t* s = samples.data() + static_cast<std::size_t>(x) * spp;
      if (alphaRow) {
        const unsigned a = s[l.alphaIndex];
        alphaRow[x] = to8(a);
        if (l.associated && l.kind != Kind::CMYK) {
          for (int c = 0; c < l.colorSamples; ++c)
            s[c] = a ? static_cast<std::uint16_t>(std::min<unsigned>(maxv, (s[c] * maxv + a / 2) / a)) : 0;
        }
      }
      switch (l.format) {
        case ie8g: out[x] = to8(l.minIsWhite ? maxv - s[0] : s[0]); break;
        case ie16g: {
          const std::uint16_t v = static_cast<std::uint16_t>(l.minIsWhite ? maxv - s[0] : s[0]);
          std::memcpy(out + 2 * x, &v, 2);
          break;
        }
        case ie8p: out[x] = static_cast<std::uint8_t>(s[0]); break;
        case ie24RGB:
          out[3 * x + 0] = to8(s[2]);
          out[3 * x + 1] = to8(s[1]);
          out[3 * x + 2] = to8(s[0]);
          break;
        case ie48RGB: std::memcpy(out + 6 * x, s, 6); break;
        case ieCMYK:
          for (int c = 0; c < 4; ++c) out[4 * x + c] = to8(s[c]);
          break;
        default: break;
      }
    }
    progress.rowDone(y);
  });
}

// libtiff's RGBA interface: everything it understands becomes ie24RGB, with alpha when the file
// has it. The rows come in the order stored, like the direct path, so the Orientation tag
// (which also reaches the EXIF data) means the same either way.
void readThroughRGBA(const TiffHandle& h, const Directory& d, const TIEReadRequest& request, TIEBitmap& bitmap) {
  TIFF* tif = h.get();
  char message[1024] = {};
  if (!TIFFRGBAImageOK(tif, message)) throw IEReadError(message[0] ? message : "unsupported kind of TIFF image");
  TIFFRGBAImage img{};
  if (!TIFFRGBAImageBegin(&img, tif, 1, message))
    throw IEReadError(h.reason(message[0] ? message : "unsupported kind of TIFF image"));
  struct End {
    TIFFRGBAImage* img;
    ~End() { TIFFRGBAImageEnd(img); }
  } end{&img};
  img.req_orientation = d.orientation;

  const int width = static_cast<int>(d.width);
  const int height = static_cast<int>(d.height);
  const bool hasAlpha = img.alpha != 0;
  std::uint32_t bandRows = d.tiled ? d.tileHeight : d.rowsPerStrip;
  bandRows = std::clamp<std::uint32_t>(bandRows, 1, d.height);
  if (std::uint64_t(bandRows) * d.width * 4 > kMaxBlockBytes)
    bandRows = static_cast<std::uint32_t>(std::max<std::uint64_t>(1, kMaxBlockBytes / (std::uint64_t(d.width) * 4)));
  std::vector<std::uint32_t> raster(static_cast<std::size_t>(bandRows) * d.width);

  bitmap.allocate(width, height, ie24RGB);
  TIEBitmap* alpha = hasAlpha ? &bitmap.AlphaChannel() : nullptr;
  ProgressReporter progress(request.progress, height);
  for (std::uint32_t y0 = 0; y0 < d.height; y0 += bandRows) {
    const std::uint32_t rows = std::min(bandRows, d.height - y0);
    img.row_offset = static_cast<int>(y0);
    img.col_offset = 0;
    if (!TIFFRGBAImageGet(&img, raster.data(), d.width, rows)) readFailed(h, "cannot decode the image");
    for (std::uint32_t r = 0; r < rows; ++r) {
      const int y = static_cast<int>(y0 + r);
      const std::uint32_t* src = raster.data() + static_cast<std::size_t>(r) * d.width;
      std::uint8_t* out = bitmap.Scanline(y);
      std::uint8_t* alphaRow = alpha ? alpha->Scanline(y) : nullptr;
      for (int x = 0; x < width; ++x) {
        const std::uint32_t px = src[x];
        unsigned rr = TIFFGetR(px), gg = TIFFGetG(px), bb = TIFFGetB(px);
        if (alphaRow) {
          // The raster is always premultiplied, whatever the file held.
          const unsigned a = TIFFGetA(px);
          alphaRow[x] = static_cast<std::uint8_t>(a);
          auto un = [a](unsigned c) { return a ? std::min(255u, (c * 255u + a / 2) / a) : 0u; };
          rr = un(rr), gg = un(gg), bb = un(bb);
        }
        out[3 * x + 0] = static_cast<std::uint8_t>(bb);
        out[3 * x + 1] = static_cast<std::uint8_t>(gg);
        out[3 * x + 2] = static_cast<std::uint8_t>(rr);
      }
      progress.rowDone(y);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Writing

bool isWritable(TIEPixelFormat f) {
  return f == ie1g || f == ie8g || f == ie16g || f == ie8p || f == ie24RGB || f == ie48RGB || f == ieCMYK;
}

struct Coding {
  std::uint16_t compression = COMPRESSION_NONE;
  std::uint32_t group3Options = 0;
  bool predictor = false;
  bool jpeg = false;
  bool fax = false;
};

Coding chooseCoding(int requested, TIEPixelFormat format, bool hasAlpha) {
  Coding c;
  // A fax coding holds 1-bit images only and JPEG 8-bit gray or RGB without alpha. For anything
  // else the file is written with LZW instead: lossless, understood by every reader, and the
  // pixels (and transparency) the user has stay as they are, which matters more than the coding.
  const bool faxable = format == ie1g;
  const bool jpegable = (format == ie8g || format == ie24RGB) && !hasAlpha;
  switch (requested) {
    case ioTIFF_UNCOMPRESSED: c.compression = COMPRESSION_NONE; break;
    case ioTIFF_LZW: c.compression = COMPRESSION_LZW; break;
    case ioTIFF_PACKBITS: c.compression = COMPRESSION_PACKBITS; break;
    // libtiff calls tag value 8 "Adobe Deflate" and 32946 "Deflate"; the engine's names go by value.
    case ioTIFF_DEFLATE: c.compression = 8; break;
    case ioTIFF_ZIP: c.compression = 32946; break;
    case ioTIFF_JPEG:
    case ioTIFF_OLDJPEG:  // old-style JPEG cannot be written; new-style is its replacement
      c.compression = jpegable ? COMPRESSION_JPEG : COMPRESSION_LZW;
      break;
    case ioTIFF_CCITT1D: c.compression = faxable ? COMPRESSION_CCITTRLE : COMPRESSION_LZW; break;
    case ioTIFF_G3FAX1D: c.compression = faxable ? COMPRESSION_CCITTFAX3 : COMPRESSION_LZW; break;
    case ioTIFF_G3FAX2D:
      c.compression = faxable ? COMPRESSION_CCITTFAX3 : COMPRESSION_LZW;
      c.group3Options = GROUP3OPT_2DENCODING;
      break;
    case ioTIFF_G4FAX: c.compression = faxable ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW; break;
    default: c.compression = COMPRESSION_NONE; break;
  }
  c.jpeg = c.compression == COMPRESSION_JPEG;
  c.fax = c.compression == COMPRESSION_CCITTRLE || c.compression == COMPRESSION_CCITTFAX3 ||
          c.compression == COMPRESSION_CCITTFAX4;
  // Differencing helps whole-byte samples of continuous tone; on palette indices or packed bits
  // it only scrambles the runs.
  const bool predictable = c.compression == COMPRESSION_LZW || c.compression == 8 || c.compression == 32946;
  c.predictor = predictable && format != ie1g && format != ie8p;
  return c;
}

template <class T>
void setField(const TiffHandle& h, ttag_t tag, T value) {
  if (!TIFFSetField(h.get(), tag, value)) writeFailed(h, "cannot set a TIFF tag");
}

}  // namespace

void readTiff(const TIEReadRequest& request, TIEBitmap& bitmap, TIOParams& params) {
  if (!request.data || request.size < 8) throw IEReadError("the file is too short for a TIFF file");
  TiffHandle h;
  h.openRead(request.data, request.size);
  TIFF* tif = h.get();
  const Directory d = readDirectory(tif);
  fillParams(tif, d, request, params);
  if (request.paramsOnly) return;

  // Decoded aside, so a failure leaves the caller's bitmap as it was.
  TIEBitmap result;
  const Layout layout = chooseLayout(tif, d);
  if (layout.kind != Kind::Fallback) {
    checkReadSize(d.width, d.height, layout.format);
    readDirect(h, d, layout, request, result);
    if (!h.truncation().empty()) throw IEReadError(h.truncation());
  } else {
    // Old-style JPEG, the usual customer of this path, is broken in so many files that what
    // libtiff manages to show is taken as it is.
    checkReadSize(d.width, d.height, ie24RGB);
    readThroughRGBA(h, d, request, result);
  }
  bitmap = std::move(result);
}

void writeTiff(const TIEBitmap& bitmap, TIOParams& params, std::vector<std::uint8_t>& out) {
  if (bitmap.empty()) throw IEWriteError("there is no image to save");
  const TIEBitmap* img = &bitmap;
  TIEBitmap converted;
  auto convert = [&](TIEPixelFormat target) {
    converted = img->copy();
    IEConvertPixelFormat(converted, target);
    img = &converted;
  };
  static constexpr TIEPixelFormatSet kWritable{ie1g, ie8g, ie16g, ie8p, ie24RGB, ie48RGB, ieCMYK};
  if (!isWritable(img->PixelFormat())) convert(IEPreferredFormat(img->PixelFormat(), kWritable));
  // Alpha shares the bit depth of the colour samples, and palette images with extra samples
  // are beyond most readers.
  if (img->HasAlphaChannel() && img->PixelFormat() == ie1g) convert(ie8g);
  if (img->HasAlphaChannel() && img->PixelFormat() == ie8p) convert(ie24RGB);
  const TIEPixelFormat format = img->PixelFormat();
  if (!isWritable(format))
    throw IEWriteError(std::string("cannot write ") + IEPixelFormatName(format) + " pixels as TIFF");

  const TIEBitmap* alpha = img->AlphaChannelOrNull();
  const Coding coding = chooseCoding(params.TIFF_Compression, format, alpha != nullptr);
  if (!TIFFIsCODECConfigured(coding.compression)) throw IEWriteError("this TIFF compression is not available");

  const int width = img->Width(), height = img->Height();
  int colorSamples = 1, bits = 8;
  std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  switch (format) {
    // Fax codes count runs of white as zero bits; their readers expect min-is-white.
    case ie1g: bits = 1, photometric = coding.fax ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK; break;
    case ie8g: break;
    case ie16g: bits = 16; break;
    case ie8p: photometric = PHOTOMETRIC_PALETTE; break;
    case ie24RGB: colorSamples = 3, photometric = coding.jpeg ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB; break;
    case ie48RGB: colorSamples = 3, bits = 16, photometric = PHOTOMETRIC_RGB; break;
    case ieCMYK: colorSamples = 4, photometric = PHOTOMETRIC_SEPARATED; break;
    default: break;
  }
  const int samples = colorSamples + (alpha ? 1 : 0);
  const std::uint64_t rawBytes = (std::uint64_t(width) * samples * bits + 7) / 8 * std::uint64_t(height);

  out.clear();
  {
    TiffHandle h;
    // Classic TIFF ends at 4 GB; leave room for strip tables and the directory.
    h.openWrite(out, rawBytes > (std::uint64_t(3) << 30));
    TIFF* tif = h.get();
    setField(h, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width));
    setField(h, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(height));
    setField(h, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(bits));
    setField(h, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(samples));
    setField(h, TIFFTAG_PLANARCONFIG, static_cast<std::uint16_t>(PLANARCONFIG_CONTIG));
    setField(h, TIFFTAG_PHOTOMETRIC, photometric);
    setField(h, TIFFTAG_ORIENTATION, static_cast<std::uint16_t>(ORIENTATION_TOPLEFT));
    setField(h, TIFFTAG_COMPRESSION, coding.compression);
    if (alpha) {
      const std::uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
      if (!TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra)) writeFailed(h, "cannot set the alpha sample");
    }
    if (format == ie8p) {
      std::vector<std::uint16_t> r(256), g(256), b(256);
      for (int i = 0; i < 256; ++i) {
        const TRGB c = img->Palette()[static_cast<std::size_t>(i)];
        r[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(c.r * 257);
        g[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(c.g * 257);
        b[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(c.b * 257);
      }
      if (!TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data())) writeFailed(h, "cannot set the palette");
    }
    if (format == ieCMYK) setField(h, TIFFTAG_INKSET, static_cast<std::uint16_t>(INKSET_CMYK));
    setField(h, TIFFTAG_XRESOLUTION, static_cast<double>(params.DpiX > 0 ? params.DpiX : 72));
    setField(h, TIFFTAG_YRESOLUTION, static_cast<double>(params.DpiY > 0 ? params.DpiY : 72));
    setField(h, TIFFTAG_RESOLUTIONUNIT, static_cast<std::uint16_t>(RESUNIT_INCH));
    if (coding.predictor) setField(h, TIFFTAG_PREDICTOR, static_cast<std::uint16_t>(PREDICTOR_HORIZONTAL));
    if (coding.compression == COMPRESSION_CCITTFAX3) setField(h, TIFFTAG_GROUP3OPTIONS, coding.group3Options);
    if (coding.jpeg) {
      setField(h, TIFFTAG_JPEGQUALITY, std::clamp(params.JPEG_Quality, 1, 100));
      if (photometric == PHOTOMETRIC_YCBCR) {
        if (!TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, 2, 2)) writeFailed(h, "cannot set the subsampling");
        setField(h, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
      }
    }
    setField(h, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));

    const tmsize_t line = TIFFScanlineSize(tif);
    const std::size_t bytesPerSample = bits == 16 ? 2 : 1;
    if (line <= 0 || static_cast<std::uint64_t>(line) != (std::uint64_t(width) * samples * bits + 7) / 8)
      writeFailed(h, "unexpected TIFF row size");
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(line));
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* in = img->Scanline(y);
      const std::uint8_t* a = alpha ? alpha->Scanline(y) : nullptr;
      std::uint8_t* o = buf.data();
      if (format == ie1g) {
        std::memcpy(o, in, buf.size());
        if (photometric == PHOTOMETRIC_MINISWHITE)
          for (auto& v : buf) v = static_cast<std::uint8_t>(~v);
      } else if (bytesPerSample == 1) {
        for (int x = 0; x < width; ++x) {
          if (format == ie24RGB) {
            *o++ = in[3 * x + 2];
            *o++ = in[3 * x + 1];
            *o++ = in[3 * x + 0];
          } else {
            for (int c = 0; c < colorSamples; ++c) *o++ = in[colorSamples * x + c];
          }
          if (a) *o++ = a[x];
        }
      } else {
        for (int x = 0; x < width; ++x) {
          std::memcpy(o, in + 2 * colorSamples * x, 2 * static_cast<std::size_t>(colorSamples));
          o += 2 * colorSamples;
          if (a) {
            const std::uint16_t v = static_cast<std::uint16_t>(a[x] * 257);
            std::memcpy(o, &v, 2);
            o += 2;
          }
        }
      }
      if (TIFFWriteScanline(tif, buf.data(), static_cast<std::uint32_t>(y), 0) < 0)
        writeFailed(h, "cannot encode the image rows");
    }
    if (!TIFFWriteDirectory(tif)) writeFailed(h, "cannot write the TIFF directory");
    h.close();
  }
}

bool probeTiff(const std::uint8_t* data, std::size_t size) {
  if (!data || size < 4) return false;
  const bool intel = data[0] == 'I' && data[1] == 'I' && data[3] == 0 && (data[2] == 42 || data[2] == 43);
  const bool motorola = data[0] == 'M' && data[1] == 'M' && data[2] == 0 && (data[3] == 42 || data[3] == 43);
  return intel || motorola;
}

}  // namespace pictaro::codecs
