// Portable bitmap, graymap and pixmap files (.pbm .pgm .ppm .pxm), P1..P6.
//
// Reading: comments ("#" to the end of the line) may stand wherever whitespace may in the header
// and, in the text variants, between samples. maxval 1..65535; samples above it are clamped. A
// maxval other than 255 or 65535 is rescaled with rounding to 8 bits (maxval <= 255) or 16 bits.
//   P1/P4 -> ie1g (a PBM 1 is black, so the bits are inverted into the set-is-white layout)
//   P2/P5 -> ie8g, or ie16g when maxval > 255 (16-bit samples are big-endian in the file)
//   P3/P6 -> ie24RGB, or ie48RGB when maxval > 255
// Only the first image of a file holding several is read.
//
// Writing produces the binary variants: ie1g as P4, ie8g as P5, ie16g as P5 with maxval 65535,
// ie24RGB and ie8p as P6, ie48RGB as P6 with maxval 65535; other formats are converted on a copy
// to ie24RGB. Alpha is not stored.

#include <cstring>
#include <string>

#include "imaging/IEError.h"
#include "imaging/PixelConvert.h"
#include "imaging/codecs/ByteReader.h"
#include "imaging/codecs/Codecs.h"

namespace pictaro::codecs {

namespace {

[[noreturn]] void fail(const std::string& why) { throw IEReadError(why); }

bool isSpace(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// Reads the whitespace-separated numbers of the header and of the text variants.
class TextScanner {
 public:
  TextScanner(const std::uint8_t* data, std::size_t size, std::size_t pos) : m_data(data), m_size(size), m_pos(pos) {}

  std::size_t pos() const { return m_pos; }
  std::size_t remaining() const { return m_size - m_pos; }

  void skipSpaceAndComments() {
    while (m_pos < m_size) {
      if (isSpace(m_data[m_pos])) {
        ++m_pos;
      } else if (m_data[m_pos] == '#') {
        while (m_pos < m_size && m_data[m_pos] != '\n' && m_data[m_pos] != '\r') ++m_pos;
      } else {
        break;
      }
    }
  }

  // An unsigned decimal number no larger than `limit`.
  std::uint32_t number(std::uint32_t limit, const char* what) {
    skipSpaceAndComments();
    if (m_pos >= m_size) fail(std::string("the file ends before the ") + what);
    if (!isDigit(m_data[m_pos])) fail(std::string("the ") + what + " is not a number");
    std::uint64_t v = 0;
    while (m_pos < m_size && isDigit(m_data[m_pos])) {
      v = v * 10 + (m_data[m_pos++] - '0');
      if (v > limit) fail(std::string("the ") + what + " is too large");
    }
    if (m_pos < m_size && !isSpace(m_data[m_pos]) && m_data[m_pos] != '#')
      fail(std::string("the ") + what + " is followed by garbage");
    return static_cast<std::uint32_t>(v);
  }

  // One P1 pixel: "0" or "1", which need no whitespace between them.
  bool bit() {
    skipSpaceAndComments();
    if (m_pos >= m_size) fail("the pixel data is truncated");
    const std::uint8_t c = m_data[m_pos++];
    if (c != '0' && c != '1') fail("invalid character in the bitmap");
    return c == '1';
  }

  // The single whitespace character that ends the header of the binary variants.
  void endOfHeader() {
    if (m_pos >= m_size) fail("the file ends after its header");
    if (m_data[m_pos] == '#') {
      skipSpaceAndComments();
      return;
    }
    ++m_pos;
  }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_pos;
};

struct Header {
  int kind = 0;  // 1..6
  int width = 0;
  int height = 0;
  std::uint32_t maxval = 1;
  std::size_t dataOffset = 0;

  bool text() const { return kind <= 3; }
  bool bilevel() const { return kind == 1 || kind == 4; }
  bool colour() const { return kind == 3 || kind == 6; }
  bool wide() const { return maxval > 255; }
  int samples() const { return colour() ? 3 : 1; }
  TIEPixelFormat format() const {
    if (bilevel()) return ie1g;
    if (colour()) return wide() ? ie48RGB : ie24RGB;
    return wide() ? ie16g : ie8g;
  }
};

bool hasMagic(const std::uint8_t* data, std::size_t size) {
  return size >= 3 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6' && isSpace(data[2]);
}

Header parseHeader(const std::uint8_t* data, std::size_t size, TextScanner& scan) {
  if (!hasMagic(data, size)) fail("not a portable bitmap, graymap or pixmap file");
  Header h;
  h.kind = data[1] - '0';
  // Anything beyond the engine's limits is refused by checkSize; the cap only keeps int safe.
  h.width = static_cast<int>(scan.number(0x7FFFFFFF, "width"));
  h.height = static_cast<int>(scan.number(0x7FFFFFFF, "height"));
  if (h.width == 0 || h.height == 0) fail("the image has no pixels");
  if (!h.bilevel()) {
    h.maxval = scan.number(0xFFFFFFFF, "maximum value");
    if (h.maxval == 0 || h.maxval > 65535) fail("maximum value " + std::to_string(h.maxval) + " is out of range");
  }
  if (!h.text()) scan.endOfHeader();
  h.dataOffset = scan.pos();
  return h;
}

// Maps a clamped file sample to the bitmap's 8 or 16 bits.
class Scale {
 public:
  explicit Scale(std::uint32_t maxval) : m_maxval(maxval) {
    const std::uint32_t top = maxval > 255 ? 65535 : 255;
    m_identity = maxval == top;
    if (!m_identity) {
      m_table.resize(maxval + 1);
      for (std::uint32_t v = 0; v <= maxval; ++v)
        m_table[v] = static_cast<std::uint16_t>((v * top + maxval / 2) / maxval);
    }
  }
  std::uint16_t operator()(std::uint32_t v) const {
    if (v > m_maxval) v = m_maxval;
    return m_identity ? static_cast<std::uint16_t>(v) : m_table[v];
  }

 private:
  std::uint32_t m_maxval;
  bool m_identity = true;
  std::vector<std::uint16_t> m_table;
};

// Stores sample i (0..2 as red, green, blue in the file) of pixel x of a row.
void store(TIEBitmap& bitmap, std::uint8_t* row, int x, int i, std::uint16_t v) {
  switch (bitmap.PixelFormat()) {
    case ie8g: row[x] = static_cast<std::uint8_t>(v); break;
    case ie16g: reinterpret_cast<std::uint16_t*>(row)[x] = v; break;
    case ie24RGB: row[3 * x + 2 - i] = static_cast<std::uint8_t>(v); break;
    case ie48RGB: reinterpret_cast<std::uint16_t*>(row)[3 * x + i] = v; break;
    default: break;
  }
}

}  // namespace

bool probePnm(const std::uint8_t* data, std::size_t size) { return hasMagic(data, size); }

void readPnm(const TIEReadRequest& request, TIEBitmap& bitmap, TIOParams& params) {
  TextScanner scan(request.data, request.size, 2);
  const Header h = parseHeader(request.data, request.size, scan);
  const TIEPixelFormat format = h.format();
  checkReadSize(h.width, h.height, format);

  params.Width = h.width;
  params.Height = h.height;
  params.BitsPerSample = h.bilevel() ? 1 : (h.wide() ? 16 : 8);
  params.SamplesPerPixel = h.samples();
  params.DpiX = params.DpiY = 72;
  if (request.paramsOnly) return;

  const std::uint64_t perRow = static_cast<std::uint64_t>(h.width) * h.samples();  // samples, or bits for PBM
  const std::uint64_t count = perRow * static_cast<std::uint64_t>(h.height);
  // Checked before allocating: the data must be able to hold the image.
  if (h.text()) {
    const std::uint64_t least = h.bilevel() ? count : 2 * count - 1;
    if (least > scan.remaining()) fail("the pixel data is truncated");
  } else {
    const std::uint64_t rowBytes = h.bilevel() ? (perRow + 7) / 8 : perRow * (h.wide() ? 2 : 1);
    if (rowBytes * static_cast<std::uint64_t>(h.height) > request.size - h.dataOffset)
      fail("the pixel data is truncated");
  }

  TIEBitmap result;
  result.allocate(h.width, h.height, format);
  const Scale scale(h.maxval);
  const std::uint8_t* src = request.data + h.dataOffset;
  RowProgress report(request.progress, h.height);
  for (int y = 0; y < h.height; ++y) {
    std::uint8_t* row = result.Scanline(y);
    if (h.kind == 1) {
      for (int x = 0; x < h.width; ++x) result.setBit(x, y, !scan.bit());
    } else if (h.kind == 4) {
      const std::size_t n = (static_cast<std::size_t>(h.width) + 7) / 8;
      for (std::size_t i = 0; i < n; ++i) row[i] = static_cast<std::uint8_t>(~src[i]);
      if (h.width % 8) row[n - 1] &= static_cast<std::uint8_t>(0xFF00 >> (h.width % 8));
      src += n;
    } else {
      for (int x = 0; x < h.width; ++x)
        for (int i = 0; i < h.samples(); ++i) {
          std::uint32_t v;
          if (h.text()) {
            scan.skipSpaceAndComments();
            if (!scan.remaining()) fail("the pixel data is truncated");
            v = scan.number(65535, "sample");
          } else if (h.wide()) {
            v = ByteReader::be16(src);
            src += 2;
          } else {
            v = *src++;
          }
          store(result, row, x, i, scale(v));
        }
    }
    report.row(y + 1);
  }
  if (!request.nativeFormat) IEConvertPixelFormat(result, ie24RGB);
  bitmap = std::move(result);
}

void writePnm(const TIEBitmap& bitmap, TIOParams&, std::vector<std::uint8_t>& out) {
  if (bitmap.empty()) throw IEWriteError("there is no image to save");
  const TIEBitmap* src = &bitmap;
  TIEBitmap converted;
  const TIEPixelFormat f = bitmap.PixelFormat();
  if (f != ie1g && f != ie8g && f != ie16g && f != ie24RGB && f != ie8p && f != ie48RGB) {
    converted = bitmap.copy();
    IEConvertPixelFormat(converted, ie24RGB);
    if (converted.PixelFormat() != ie24RGB)
      throw IEWriteError(std::string("cannot convert ") + IEPixelFormatName(f) + " pixels for a pixmap file");
    src = &converted;
  }
  const TIEPixelFormat format = src->PixelFormat();
  const int w = src->Width(), h = src->Height();
  const bool wide = format == ie16g || format == ie48RGB;
  const char* magic = format == ie1g ? "P4" : (format == ie8g || format == ie16g) ? "P5" : "P6";
  std::string header = std::string(magic) + "\n" + std::to_string(w) + " " + std::to_string(h) + "\n";
  if (format != ie1g) header += wide ? "65535\n" : "255\n";
  out.assign(header.begin(), header.end());

  const std::size_t samples = (format == ie24RGB || format == ie8p || format == ie48RGB) ? 3 : 1;
  const std::size_t rowBytes =
      format == ie1g ? (static_cast<std::size_t>(w) + 7) / 8 : static_cast<std::size_t>(w) * samples * (wide ? 2 : 1);
  out.reserve(out.size() + rowBytes * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = src->Scanline(y);
    switch (format) {
      case ie1g: {
        const std::size_t at = out.size();
        for (std::size_t i = 0; i < rowBytes; ++i) out.push_back(static_cast<std::uint8_t>(~row[i]));
        if (w % 8) out[at + rowBytes - 1] &= static_cast<std::uint8_t>(0xFF00 >> (w % 8));
        break;
      }
      case ie8g: out.insert(out.end(), row, row + w); break;
      case ie16g:
      case ie48RGB: {
        const auto* s = reinterpret_cast<const std::uint16_t*>(row);
        for (std::size_t i = 0; i < static_cast<std::size_t>(w) * samples; ++i) putU16be(out, s[i]);
        break;
      }
      case ie8p:
        for (int x = 0; x < w; ++x) {
          const TRGB c = src->Palette()[row[x]];
          out.insert(out.end(), {c.r, c.g, c.b});
        }
        break;
      default:
        for (int x = 0; x < w; ++x) out.insert(out.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
        break;
    }
  }
}

}  // namespace pictaro::codecs
