#include "imaging/TestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "imaging/PixelConvert.h"

namespace pictaro::test {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "pictaro-test-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) std::abort();
  m_path = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}

TIEBitmap makeTestImage(int width, int height, TIEPixelFormat format) {
  TIEBitmap b(width, height, ie24RGB);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = b.Scanline(y);
    for (int x = 0; x < width; ++x) {
      row[3 * x + 0] = static_cast<std::uint8_t>((x * 255) / std::max(1, width - 1));
      row[3 * x + 1] = static_cast<std::uint8_t>((y * 255) / std::max(1, height - 1));
      row[3 * x + 2] = static_cast<std::uint8_t>(((x / 3 + y / 5) % 2) ? 200 : 40 + (x * y) % 50);
    }
  }
  if (format != ie24RGB) IEConvertPixelFormat(b, format);
  return b;
}

std::filesystem::path dataDir() { return PICTARO_TEST_DATA; }

int maxChannelDifference(const TIEBitmap& a, const TIEBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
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
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

}  // namespace pictaro::test
