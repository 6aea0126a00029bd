// Thumbnail loading: reduced JPEG decodes, EXIF orientation and embedded EXIF thumbnails.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "imaging/TestSupport.h"
#include "imaging/codecs/Codecs.h"
#include "imaging/codecs/Exif.h"
#include "imaging/io/ImageIO.h"

using namespace pictaro;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Left part one colour, the rest another.
TIEBitmap split(int w, int h, int leftWidth, TRGB left, TRGB right) {
  // Each pixel takes its three bytes straight from the TRGB value, so the struct's field order is
  // the byte order in the row.
  TIEBitmap b(w, h, ie24RGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) std::memcpy(b.Scanline(y) + 3 * x, x < leftWidth ? &left : &right, 3);
  return b;
}

Bytes encode(const TIEBitmap& b) {
  TIOParams p;
  p.JPEG_Quality = 90;
  Bytes out;
  codecs::writeJpeg(b, p, out);
  return out;
}

// The smallest EXIF block: IFD0 with Orientation only (little-endian).
Bytes orientationBlock(int orientation) {
  // The block is laid out as an 8-byte header pointing to IFD0 at offset 8, an entry count of 1,
  // and one 12-byte entry (tag 0x0112, type 3, count 1, value in the first two bytes). Four zero
  // bytes follow to end the IFD chain, for 26 bytes in all.
  return {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, static_cast<std::uint8_t>(orientation),
          0,   0,   0,  0, 0, 0, 0};
}

std::string save(const test::TempDir& dir, const std::string& name, Bytes file, const Bytes& exifBlock = {}) {
  if (!exifBlock.empty()) exif::writeIntoFile(file, exifBlock);
  const std::string path = dir.file(name);
  test::writeBytes(path, std::string(file.begin(), file.end()));
  return path;
}

TRGB at(const TIEBitmap& b, int x, int y) {
  TRGB c;
  std::memcpy(&c, b.Scanline(y) + 3 * x, 3);
  return c;
}

bool isRed(TRGB c) { return c.r > 200 && c.g < 60 && c.b < 60; }
bool isBlue(TRGB c) { return c.b > 200 && c.g < 60 && c.r < 60; }

// The values are in the struct's field order. For kRed to pass isRed its 255 must land in r, so
// the bytes in a row run blue, green, red.
constexpr TRGB kRed{0, 0, 255}, kBlue{255, 0, 0};

}  // namespace

TEST(Thumbnail, JpegDecodesAtAReducedScaleToTheCoveringSize) {
  test::TempDir dir;
  // Fitting 1000 x 750 into a 256 box: at 2/8 the decode would be 250 x 188, too small, but 3/8
  // gives 375 x 282. Scaling that so the short side is 256 gives 1000 * 256 / 750 = 341.3, rounded
  // up to 342.
  const std::string path = save(dir, "big.jpg", encode(split(1000, 750, 500, kRed, kBlue)));
  TIOParams p;
  const TIEBitmap t = IELoadThumbnail(path, 256, 256, &p);
  EXPECT_EQ(t.PixelFormat(), ie24RGB);
  EXPECT_EQ(t.Width(), 342);
  EXPECT_EQ(t.Height(), 256);
  EXPECT_EQ(p.OriginalWidth, 1000);
  EXPECT_EQ(p.OriginalHeight, 750);
  // Decoded at 3/8 (375 x 282, the smallest DCT scale covering the box), then reduced.
  EXPECT_EQ(p.Width, 375);
  EXPECT_EQ(p.Height, 282);
  // The red half ends near x = 171. The probes sit well away from that edge, where JPEG blurs the
  // colours.
  EXPECT_TRUE(isRed(at(t, 10, 128)));
  EXPECT_TRUE(isBlue(at(t, 330, 128)));
}

TEST(Thumbnail, OrientationSixComesOutUpright) {
  test::TempDir dir;
  // Stored landscape, blue on the left: shown upright it is portrait with blue on top.
  const std::string path = save(dir, "turned.jpg", encode(split(40, 20, 20, kBlue, kRed)), orientationBlock(6));
  TIOParams p;
  const TIEBitmap t = IELoadThumbnail(path, 16, 16, &p);
  EXPECT_EQ(t.Width(), 16);
  EXPECT_EQ(t.Height(), 32);
  EXPECT_EQ(p.EXIF_Orientation, 6);
  EXPECT_TRUE(isBlue(at(t, 8, 2)));
  EXPECT_TRUE(isRed(at(t, 8, 29)));
}

TEST(Thumbnail, EmbeddedExifThumbnailIsUsedOnlyWhenItCoversTheBox) {
  test::TempDir dir;
  Bytes block = orientationBlock(1);
  // The embedded thumbnail is all red and the main image all blue, so the centre colour shows
  // which source was decoded.
  exif::setThumbnail(block, encode(split(160, 120, 160, kRed, kRed)));
  ASSERT_FALSE(exif::thumbnail(block).empty());
  const std::string path = save(dir, "camera.jpg", encode(split(400, 300, 400, kBlue, kBlue)), block);

  struct Case {
    int box, w, h;
    bool embedded;
  };
  // A 100 box needs 134 x 100 (100 * 4 / 3 = 133.3, rounded up), and a 120 box needs exactly 160 x
  // 120; the 160 x 120 thumbnail covers both. A 200 box needs 267 x 200, so the main image is
  // used.
  for (const Case& c : {Case{100, 134, 100, true}, Case{120, 160, 120, true}, Case{200, 267, 200, false}}) {
    SCOPED_TRACE(c.box);
    const TIEBitmap t = IELoadThumbnail(path, c.box, c.box);
    EXPECT_EQ(t.Width(), c.w);
    EXPECT_EQ(t.Height(), c.h);
    EXPECT_EQ(isRed(at(t, c.w / 2, c.h / 2)), c.embedded);
    EXPECT_EQ(isBlue(at(t, c.w / 2, c.h / 2)), !c.embedded);
  }
}

TEST(Thumbnail, GrayJpegBecomesColour) {
  const TIEBitmap t = IELoadThumbnail((test::dataDir() / "read" / "jpeg" / "gray.jpg").string(), 5, 5);
  EXPECT_EQ(t.PixelFormat(), ie24RGB);
  EXPECT_EQ(t.Height(), 5);
  const TRGB c = at(t, 2, 2);
  EXPECT_EQ(c.r, c.g);
  EXPECT_EQ(c.g, c.b);
}

TEST(Thumbnail, WorkerThreadsGetTheSameResults) {
  test::TempDir dir;
  Bytes block = orientationBlock(6);
  exif::setThumbnail(block, encode(split(160, 80, 80, kRed, kBlue)));
  const std::vector<std::string> files = {
      save(dir, "a.jpg", encode(split(400, 200, 100, kBlue, kRed)), block),
      save(dir, "b.jpg", encode(split(300, 301, 30, kRed, kBlue)), orientationBlock(3)),
      save(dir, "c.jpg", encode(split(90, 50, 45, kBlue, kBlue))),
  };
  std::vector<TIEBitmap> expected;
  for (const std::string& f : files) expected.push_back(IELoadThumbnail(f, 64, 64));

  // Each thread counts in its own slot, so no atomics are needed. Each thread starts at file (i +
  // t) % 3, which spreads the threads over different files at the same moment.
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&, t] {
      for (int round = 0; round < 10; ++round)
        for (std::size_t i = 0; i < files.size(); ++i)
          if (!(IELoadThumbnail(files[(i + t) % files.size()], 64, 64) == expected[(i + t) % files.size()]))
            ++mismatches[t];
    });
  for (std::thread& w : workers) w.join();
  for (int m : mismatches) EXPECT_EQ(m, 0);
}
