/*
 * Shared helpers for the engine tests. They provide temporary folders that delete themselves,
 * deterministic gradient and noise pictures, whole-file byte I/O, and decoding of in-memory files
 * either through one codec's reader or through the full TImageIO load path. Robustness checks
 * build on decodeWith: they feed a reader truncated or randomly damaged copies of a good file and
 * accept only IEReadError. The pixel helpers read and write ie24RGB bitmaps, whose bytes are
 * stored B, G, R.
 */
#include "imaging/TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "imaging/IEError.h"
#include "imaging/PixelConvert.h"
#include "imaging/io/ImageIO.h"

namespace pictaro::test {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "pictaro-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the string's own buffer, which data() may write to. Without a
  // folder no test can run, so it aborts.
  if (!::mkdtemp(tmpl.data())) std::abort();
  m_path = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing if removal fails.
  std::filesystem::remove_all(m_path, ec);
}

TIEBitmap makeTestImage(int width, int height, TIEPixelFormat format) {
  TIEBitmap b(width, height, ie24RGB);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = b.Scanline(y);
    for (int x = 0; x < width; ++x) {
      // max(1, width - 1) avoids division by zero for one-pixel images; with width 7, x = 6 gives
      // 255. The third byte alternates over 3×5 cells between 200 and 40 + (x·y) % 50, which stays
      // within 40..89.
      row[3 * x + 0] = static_cast<std::uint8_t>((x * 255) / std::max(1, width - 1));
      row[3 * x + 1] = static_cast<std::uint8_t>((y * 255) / std::max(1, height - 1));
      row[3 * x + 2] = static_cast<std::uint8_t>(((x / 3 + y / 5) % 2) ? 200 : 40 + (x * y) % 50);
    }
  }
  // The picture is always built as ie24RGB and converted only at the end.
  if (format != ie24RGB) IEConvertPixelFormat(b, format);
  return b;
}

std::filesystem::path dataDir() { return PICTARO_TEST_DATA; }

int maxChannelDifference(const TIEBitmap& a, const TIEBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
  // Both are compared as converted copies, so the callers' bitmaps keep their format and alpha
  // plays no part.
  TIEBitmap ca = a.copy(), cb = b.copy();
  IEConvertPixelFormat(ca, ie24RGB);
  IEConvertPixelFormat(cb, ie24RGB);
  int worst = 0;
  for (int y = 0; y < ca.Height(); ++y)
    for (int i = 0; i < ca.Width() * 3; ++i) worst = std::max(worst, std::abs(ca.Scanline(y)[i] - cb.Scanline(y)[i]));
  return worst;
}

void dumpForInspection(const TIEBitmap& bitmap, const std::string& name) {
  TIEBitmap c = bitmap.copy();
  IEConvertPixelFormat(c, ie24RGB);
  std::ofstream f(name + ".ppm", std::ios::binary);
  f << "P6\n" << c.Width() << " " << c.Height() << "\n255\n";
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) {
      const std::uint8_t* p = c.Scanline(y) + 3 * x;
      // PPM expects R, G, B, so the stored B, G, R bytes are written in reverse.
      const char rgb[3] = {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0])};
      f.write(rgb, 3);
    }
}

void writeBytes(const std::string& fileName, const std::string& bytes) {
  std::ofstream f(fileName, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readBytes(const std::string& fileName) {
  std::ifstream f(fileName, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& file) {
  const std::string s = readBytes(file.string());
  return {s.begin(), s.end()};
}

TIEBitmap decodeWith(Reader read, const std::vector<std::uint8_t>& file, TIOParams* paramsOut, bool paramsOnly) {
  TIEReadRequest request;
  request.paramsOnly = paramsOnly;
  return decodeWith(read, file, std::move(request), paramsOut);
}

TIEBitmap decodeWith(Reader read, const std::vector<std::uint8_t>& file, TIEReadRequest request, TIOParams* paramsOut) {
  // The request points into `file`, which must outlive the read. Exceptions from `read` propagate,
  // and paramsOut is filled only after a successful read.
  request.data = file.data();
  request.size = file.size();
  TIEBitmap b;
  TIOParams params;
  read(request, b, params);
  if (paramsOut) *paramsOut = params;
  return b;
}

TIEBitmap loadFromMemory(const std::vector<std::uint8_t>& file, TIOParams* paramsOut) {
  TImageIO io;
  TIEBitmap b;
  io.LoadFromMemory(file.data(), file.size(), b);
  if (paramsOut) *paramsOut = io.Params;
  return b;
}

void expectWrittenAs24Bit(const std::function<std::vector<std::uint8_t>(const TIEBitmap&)>& save,
                          std::initializer_list<TIEPixelFormat> formats) {
  for (const TIEPixelFormat f : formats) {
    SCOPED_TRACE(IEPixelFormatName(f));
    TIEBitmap source = makeTestImage(7, 5);
    // Each format starts from the same 7×5 picture. The expected result is that picture's own
    // conversion back to ie24RGB, and the reloaded image must match it exactly.
    IEConvertPixelFormat(source, f);
    ASSERT_EQ(source.PixelFormat(), f);
    TIEBitmap expected = source.copy();
    IEConvertPixelFormat(expected, ie24RGB);
    const TIEBitmap got = loadFromMemory(save(source));
    EXPECT_EQ(got.PixelFormat(), ie24RGB);
    EXPECT_TRUE(got == expected);
  }
}

std::uint32_t noise(int x, int y, int salt) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                    static_cast<std::uint32_t>(salt) * 83492791u;
  // The shift-multiply-shift steps spread every input bit over the result, so neighbouring
  // positions give unrelated values.
  h ^= h >> 13;
  h *= 0x5bd1e995;
  return h ^ (h >> 15);
}

TIEBitmap noiseImage(TIEPixelFormat format, int width, int height, bool alpha) {
  TIEBitmap b(width, height, format);
  for (int y = 0; y < height; ++y)
    for (std::size_t i = 0; i < b.rowBytes(); ++i)
      b.Scanline(y)[i] = static_cast<std::uint8_t>(noise(static_cast<int>(i), y, format));
  for (int i = 0; i < 256; ++i)
    b.Palette()[i] =
        TRGB{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7)};
  if (alpha) {
    TIEBitmap& a = b.AlphaChannel();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) a.Scanline(y)[x] = static_cast<std::uint8_t>(noise(x, y, 99) >> 8);
  }
  return b;
}

void expectReadError(Reader read, const std::vector<std::uint8_t>& file, const std::string& reason) {
  try {
    decodeWith(read, file);
    ADD_FAILURE() << "no error";
  } catch (const IEReadError& e) {
    EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
  }
}

void expectEveryPrefixFails(Reader read, const std::vector<std::uint8_t>& good, std::size_t upTo) {
  // A copy of exactly the prefix, so that a read past its end is a read past the buffer.
  for (std::size_t n = 0; n < upTo && n < good.size(); ++n) {
    const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_THROW(decodeWith(read, cut), IEReadError) << "first " << n << " bytes";
  }
}

void expectOnlyReadErrors(Reader read, const std::vector<std::uint8_t>& good, unsigned seed, int mutations) {
  auto tryRead = [&](const std::vector<std::uint8_t>& file, const std::string& what) {
    try {
      decodeWith(read, file);
    } catch (const IEReadError&) {
    } catch (const std::exception& e) {
      ADD_FAILURE() << what << ": " << e.what();
    } catch (...) {
      ADD_FAILURE() << what << ": an exception of unknown type";
    }
  };
  // Every truncation from zero bytes up to one short of the whole file is tried.
  for (std::size_t n = 0; n < good.size(); ++n)
    tryRead(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)),
            "first " + std::to_string(n) + " bytes");
  // An empty file has no byte to damage, and the modulo below would divide by zero.
  if (good.empty()) return;
  std::mt19937 rng(seed);
  for (int i = 0; i < mutations; ++i) {
    std::vector<std::uint8_t> bad = good;
    // The three positions may coincide. A fixed seed gives the same damaged copies on every run,
    // so a failure can be reproduced.
    for (int k = 0; k < 3; ++k) bad[rng() % bad.size()] = static_cast<std::uint8_t>(rng());
    tryRead(bad, "damaged copy " + std::to_string(i));
  }
}

std::ostream& operator<<(std::ostream& os, const RGB& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

RGB pixel(const TIEBitmap& b, int x, int y) {
  const std::uint8_t* p = b.Scanline(y) + 3 * x;
  // Bytes are stored B, G, R, so red comes from p[2].
  return {p[2], p[1], p[0]};
}

void setPixel(TIEBitmap& b, int x, int y, RGB c) {
  std::uint8_t* p = b.Scanline(y) + 3 * x;
  p[0] = static_cast<std::uint8_t>(c.b), p[1] = static_cast<std::uint8_t>(c.g), p[2] = static_cast<std::uint8_t>(c.r);
}

TIEBitmap uniform(int w, int h, RGB c) {
  TIEBitmap b(w, h, ie24RGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) setPixel(b, x, y, c);
  return b;
}

TIEBitmap rowOf(const std::vector<RGB>& colours) {
  // Two identical rows make the bitmap large enough to record undo.
  TIEBitmap b(static_cast<int>(colours.size()), 2, ie24RGB);
  for (int y = 0; y < 2; ++y)
    for (std::size_t x = 0; x < colours.size(); ++x) setPixel(b, static_cast<int>(x), y, colours[x]);
  return b;
}

}  // namespace pictaro::test
