// Windows bitmap codec: round trips through the writer, what the reader reports for each kind of
// file, RLE edge cases, and hostile input (every truncation and random damage of good files).

#include <gtest/gtest.h>

#include <cstdlib>

#include "imaging/IEError.h"
#include "imaging/TestSupport.h"
#include "imaging/codecs/Codecs.h"
#include "imaging/io/FormatRegistry.h"
#include "imaging/io/ImageIO.h"

using namespace pictaro;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A deterministic picture in the format asked for, with runs and noise so RLE has both modes.
TIEBitmap makeImage(int w, int h, TIEPixelFormat format, bool alpha = false) {
  // Every format gets its own bitmap here. For ie24RGB the pixels come from test::makeTestImage on
  // the next line, because the loop below writes only ie1g, ie8p and ie8g.
  TIEBitmap b(w, h, format == ie24RGB ? ie24RGB : format);
  if (format == ie24RGB) b = test::makeTestImage(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Wherever (x / 4 + y) % 3 is 0, the pixel is 7, which gives runs for RLE; elsewhere the
      // formula gives noise for literal stretches. For example, x = 0..3, y = 0 all give 7, while
      // x = 4, y = 0 gives (124 + 0 + 0) % 256 = 124.
      const int v = (x / 4 + y) % 3 == 0 ? 7 : (x * 31 + y * 17 + x * y) % 256;
      // A 1-bit image keeps only the low bit of v.
      if (format == ie1g) b.setBit(x, y, (v & 1) != 0);
      if (format == ie8p || format == ie8g) b.Scanline(y)[x] = static_cast<std::uint8_t>(v);
    }
  // Only ie8p gets a palette. Its entries wrap through uint8_t, so i * 13 + 5 for i = 20 gives 265
  // - 256 = 9.
  if (format == ie8p)
    for (int i = 0; i < 256; ++i)
      b.Palette()[i] = TRGB{std::uint8_t(i * 7), std::uint8_t(255 - i), std::uint8_t(i * 13 + 5)};
  // Alpha is written for every pixel, whatever the colour format.
  if (alpha) {
    TIEBitmap& a = b.AlphaChannel();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) a.Scanline(y)[x] = static_cast<std::uint8_t>((x * 40 + y * 9 + 1) % 256);
  }
  return b;
}

// The image is encoded in memory as a BMP. Compression 0 is plain and 1 is RLE8, which is the
// meaning the tests below check against the header field. Resolution is given in dpi.
Bytes save(const TIEBitmap& b, int compression = 0, int dpiX = 72, int dpiY = 72) {
  TImageIO io;
  io.Params.BMP_Compression = compression;
  io.Params.DpiX = dpiX;
  io.Params.DpiY = dpiY;
  return io.SaveToMemory(ioBMP, b);
}

// Reads a little-endian 32-bit field. The top byte is widened to uint32_t before its 24-bit shift,
// so that bit 31 never lands in a signed int. The caller must make sure at + 3 is inside f.
std::uint32_t le32(const Bytes& f, std::size_t at) {
  return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | static_cast<std::uint32_t>(f[at + 3]) << 24;
}

// A bitmap file from its parts: 40-byte header, masks, palette (B, G, R, 0 each) and pixels.
Bytes bmpFile(int w, int h, int bits, int compression, const Bytes& palette, const Bytes& pixels,
              const Bytes& masks = {}) {
  // The pixel offset is 54 because the file header is 14 bytes and the info header is 40 bytes;
  // any masks and palette bytes come after those.
  Bytes f = {'B', 'M'};
  // Low byte first, as in every BMP field.
  auto u16 = [&](unsigned v) { f.insert(f.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); };
  auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  const std::size_t offset = 54 + masks.size() + palette.size();
  // The file size field, which covers the headers plus the pixel bytes.
  u32(static_cast<std::uint32_t>(offset + pixels.size()));
  u32(0);
  u32(static_cast<std::uint32_t>(offset));
  // The header size is 40. Width and height are written as given, planes is 1, then the bit depth
  // follows.
  u32(40), u32(static_cast<std::uint32_t>(w)), u32(static_cast<std::uint32_t>(h)), u16(1), u16(bits);
  // The image size and both resolutions are left at 0. The colours-used field is palette.size() /
  // 4, so a 16-byte palette declares 4 colours.
  u32(compression), u32(0), u32(0), u32(0), u32(static_cast<std::uint32_t>(palette.size() / 4)), u32(0);
  f.insert(f.end(), masks.begin(), masks.end());
  f.insert(f.end(), palette.begin(), palette.end());
  f.insert(f.end(), pixels.begin(), pixels.end());
  return f;
}

// Four B, G, R, 0 entries in order: black, 80 gray, 160 gray and white.
Bytes grayPalette4() { return {0, 0, 0, 0, 80, 80, 80, 0, 160, 160, 160, 0, 255, 255, 255, 0}; }

}  // namespace

TEST(Bmp, RoundTripsEveryWrittenKindAtOddSizes) {
  struct Case {
    const char* name;
    TIEPixelFormat format;
    bool alpha;
    int compression;
    TIEPixelFormat readBack;
  };
  // A gray image has no BMP form of its own, so it is expected back as ie8p.
  const Case cases[] = {
      {"1-bit", ie1g, false, 0, ie1g},
      {"palette", ie8p, false, 0, ie8p},
      {"palette RLE8", ie8p, false, 1, ie8p},
      {"gray", ie8g, false, 0, ie8p},
      {"gray RLE8", ie8g, false, 1, ie8p},
      {"24-bit", ie24RGB, false, 0, ie24RGB},
      {"24-bit alpha", ie24RGB, true, 0, ie24RGB},
  };
  // The widths are odd, so the rows need padding up to a multiple of 4 bytes.
  const int sizes[][2] = {{1, 1}, {7, 5}, {13, 11}, {33, 17}};
  for (const Case& c : cases)
    for (const auto& s : sizes) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(s[0]) + "x" + std::to_string(s[1]));
      const TIEBitmap original = makeImage(s[0], s[1], c.format, c.alpha);
      const Bytes file = save(original, c.compression);
      // Offset 30 is the compression field (14 + 16). It must be 1 for RLE8, 3 (bitfields) when
      // alpha is written, and 0 otherwise.
      EXPECT_EQ(le32(file, 30), c.compression == 1 ? 1u : (c.alpha ? 3u : 0u));
      TIOParams p;
      const TIEBitmap got = test::loadFromMemory(file, &p);
      ASSERT_EQ(got.PixelFormat(), c.readBack);
      EXPECT_EQ(p.BMP_Compression, c.compression);
      // The sample count is 4 with alpha, 3 for 24-bit colour and 1 for every indexed or 1-bit
      // case.
      EXPECT_EQ(p.SamplesPerPixel, c.alpha ? 4 : (c.format == ie24RGB ? 3 : 1));
      if (c.format == ie8g) {
        // A gray image comes back as its indices over a gray palette.
        for (int y = 0; y < s[1]; ++y)
          for (int x = 0; x < s[0]; ++x) EXPECT_EQ(got.Scanline(y)[x], original.Scanline(y)[x]);
        for (int i = 0; i < 256; ++i)
          EXPECT_EQ(got.Palette()[i], (TRGB{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)}));
      } else {
        // Every format other than gray must come back exactly equal, pixels and palette alike.
        EXPECT_TRUE(got == original);
      }
      // Writing what was read gives the same file again.
      EXPECT_EQ(save(got, c.compression), file);
    }
}

TEST(Bmp, Rle8IsSmallerForRunsAndSplitsLongRuns) {
  // Runs and literal stretches longer than 255 pixels, and pairs that must not start a literal.
  TIEBitmap b(613, 3, ie8p);
  for (int i = 0; i < 256; ++i) b.Palette()[i] = TRGB{std::uint8_t(i), std::uint8_t(i / 2), std::uint8_t(255 - i)};
  for (int x = 0; x < 613; ++x) {
    // Row 0 is a single run of 613 pixels. RLE8 counts fit in one byte, so the writer has to split
    // this run into pieces of at most 255.
    b.Scanline(0)[x] = 9;
    // Since 7 is odd, x * 7 mod 256 takes 256 different values in a row, so this row is one
    // literal stretch longer than 255.
    b.Scanline(1)[x] = static_cast<std::uint8_t>(x * 7);
    b.Scanline(2)[x] = static_cast<std::uint8_t>((x / 2) % 5);
  }
  const Bytes rle = save(b, 1), plain = save(b, 0);
  EXPECT_TRUE(test::loadFromMemory(rle) == b);
  // The run rows must make the RLE file smaller than the plain one.
  EXPECT_LT(rle.size(), plain.size());
  // Offset 34 is the image size field and offset 10 is the pixel offset. Their difference must be
  // the compressed pixel byte count.
  EXPECT_EQ(le32(rle, 34), rle.size() - le32(rle, 10));  // image size field
}

TEST(Bmp, Rle8FilesReadTheSameInImageMagick) {
  // std::system returns nonzero when `convert` cannot run, and the test is then skipped rather
  // than failed.
  if (std::system("convert -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
  test::TempDir dir;
  // A width of 300 is past 255, so the rows that ImageMagick reads contain split runs.
  for (const auto& s : {std::pair{13, 11}, std::pair{33, 17}, std::pair{300, 2}}) {
    SCOPED_TRACE(std::to_string(s.first) + "x" + std::to_string(s.second));
    const TIEBitmap original = makeImage(s.first, s.second, ie8p);
    const Bytes file = save(original, 1);
    test::writeBytes(dir.file("rle.bmp"), std::string(file.begin(), file.end()));
    const std::string cmd = "convert " + dir.file("rle.bmp") + " " + dir.file("im.ppm");
    // ImageMagick converts the RLE file to PPM. A nonzero exit means it rejected the file.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    TImageIO io;
    TIEBitmap im;
    io.LoadFromFile(dir.file("im.ppm"), im);
    ASSERT_EQ(im.PixelFormat(), ie24RGB);
    ASSERT_EQ(im.Width(), s.first);
    ASSERT_EQ(im.Height(), s.second);
    for (int y = 0; y < s.second; ++y)
      for (int x = 0; x < s.first; ++x) {
        // The expected colour is the original index looked up in the original palette.
        const TRGB want = original.Palette()[original.Scanline(y)[x]];
        const std::uint8_t* p = im.Scanline(y) + 3 * x;
        ASSERT_EQ((TRGB{p[0], p[1], p[2]}), want) << "pixel " << x << "," << y;
      }
  }
}

TEST(Bmp, WritesResolutionAsPixelsPerMetre) {
  const Bytes file = save(makeImage(3, 2, ie24RGB), 0, 300, 150);
  // Offsets 38 and 42 hold pixels per metre. 300 dpi is 300 / 0.0254 = 11811.02, stored as 11811.
  // 150 dpi is 5905.5, stored as 5906, so the value is rounded and not truncated.
  EXPECT_EQ(le32(file, 38), 11811u);
  EXPECT_EQ(le32(file, 42), 5906u);
  TIOParams p;
  test::loadFromMemory(file, &p);
  EXPECT_EQ(p.DpiX, 300);
  EXPECT_EQ(p.DpiY, 150);
  // No resolution in the file means 72 dpi.
  test::loadFromMemory(bmpFile(1, 1, 24, 0, {}, {1, 2, 3, 0}), &p);
  EXPECT_EQ(p.DpiX, 72);
  EXPECT_EQ(p.DpiY, 72);
}

TEST(Bmp, FixturesReportVersionFormatAndDepth) {
  struct Case {
    const char* file;
    const char* type;
    TIEPixelFormat format;
    int bitsPerSample, samples;
    bool alpha;
  };
  // The type text stays "ver.3" for the v5 and bare-DIB fixtures, and only OS/2 headers change it.
  // The 16-bit fixtures report 5 bits per sample, and the 10-bit mask fixture reports 8.
  const Case cases[] = {
      {"v3_1bit_13x11.bmp", "Windows Bitmap (BMP) ver.3", ie1g, 1, 1, false},
      {"v3_1bit_white_first_13x11.bmp", "Windows Bitmap (BMP) ver.3", ie1g, 1, 1, false},
      {"v3_4bit_7x5.bmp", "Windows Bitmap (BMP) ver.3", ie8p, 4, 1, false},
      {"rle4_7x5.bmp", "Windows Bitmap (BMP) ver.3", ie8p, 4, 1, false},
      {"rle8_13x11.bmp", "Windows Bitmap (BMP) ver.3", ie8p, 8, 1, false},
      {"v3_16bit_rgb_7x5.bmp", "Windows Bitmap (BMP) ver.3", ie24RGB, 5, 3, false},
      {"v5_16bit_565_7x5.bmp", "Windows Bitmap (BMP) ver.3", ie24RGB, 5, 3, false},
      {"topdown_24bit_7x5.bmp", "Windows Bitmap (BMP) ver.3", ie24RGB, 8, 3, false},
      {"v3_32bit_10bit_masks_7x5.bmp", "Windows Bitmap (BMP) ver.3", ie24RGB, 8, 3, false},
      {"v5_32bit_alpha_7x5.bmp", "Windows Bitmap (BMP) ver.3", ie24RGB, 8, 4, true},
      {"bare_8bit_7x5.dib", "Windows Bitmap (BMP) ver.3", ie8p, 8, 1, false},
      {"os2v1_1bit_13x11.bmp", "Windows Bitmap (BMP) OS/2 v.1", ie1g, 1, 1, false},
      {"os2v1_8bit_13x11.bmp", "Windows Bitmap (BMP) OS/2 v.1", ie8p, 8, 1, false},
      {"os2v1_24bit_7x5.bmp", "Windows Bitmap (BMP) OS/2 v.1", ie24RGB, 8, 3, false},
      {"os2v2_8bit_7x5.bmp", "Windows Bitmap (BMP) OS/2 v.2", ie8p, 8, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = (test::dataDir() / "read" / "bmp" / c.file).string();
    TImageIO io;
    // ParamsFromFile reads only the headers. The full load below must agree with it on width.
    io.ParamsFromFile(path);
    EXPECT_EQ(io.Params.GetFileTypeStr(), c.type);
    EXPECT_EQ(io.Params.BitsPerSample, c.bitsPerSample);
    EXPECT_EQ(io.Params.SamplesPerPixel, c.samples);
    TIEBitmap b;
    io.LoadFromFile(path, b);
    EXPECT_EQ(b.PixelFormat(), c.format);
    EXPECT_EQ(b.HasAlphaChannel(), c.alpha);
    EXPECT_EQ(io.Params.Width, b.Width());
  }
}

TEST(Bmp, OneBitPaletteOrderDecidesTheBits) {
  // Index 1 black: the stored bits are flipped so that a set bit is still white.
  const Bytes whiteFirst = bmpFile(8, 1, 1, 0, {255, 255, 255, 0, 0, 0, 0, 0}, {0xF0, 0, 0, 0});
  const TIEBitmap b = test::loadFromMemory(whiteFirst);
  ASSERT_EQ(b.PixelFormat(), ie1g);
  // The stored byte comes back as 0x0F, which is the inverse of 0xF0.
  EXPECT_EQ(b.Scanline(0)[0], 0x0F);
  // Any other pair of colours stays a palette image.
  const TIEBitmap c = test::loadFromMemory(bmpFile(8, 1, 1, 0, {0, 0, 255, 0, 0, 255, 0, 0}, {0xF0, 0, 0, 0}));
  ASSERT_EQ(c.PixelFormat(), ie8p);
  EXPECT_EQ(c.Scanline(0)[0], 1);
  EXPECT_EQ(c.Palette()[1], (TRGB{0, 255, 0}));
}

TEST(Bmp, AlphaChannelOnlyWhenSomeAlphaIsSet) {
  // 32-bit with the four masks after a 40-byte header (BI_ALPHABITFIELDS).
  const Bytes masks = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF};
  // Both pixels have 0 in their alpha byte.
  const Bytes zero = bmpFile(2, 1, 32, 6, {}, {1, 2, 3, 0, 4, 5, 6, 0}, masks);
  TIOParams p;
  // The final true asks for a header-only read, which reports the declared four samples.
  test::decodeWith(codecs::readBmp, zero, &p, true);
  EXPECT_EQ(p.SamplesPerPixel, 4);  // what the header declares
  // A full decode finds every alpha at zero, so it drops the channel and reports 3 samples.
  const TIEBitmap b = test::decodeWith(codecs::readBmp, zero, &p);
  EXPECT_FALSE(b.HasAlphaChannel());
  EXPECT_EQ(p.SamplesPerPixel, 3);
  // Byte 3 is the first channel of the second pixel, so it must hold the file's first byte of that
  // pixel, 4.
  EXPECT_EQ(b.Scanline(0)[3], 4);

  // A single nonzero alpha (200) is enough to keep the channel. The first pixel's 0 is kept as it
  // is.
  const TIEBitmap withAlpha = test::loadFromMemory(bmpFile(2, 1, 32, 6, {}, {1, 2, 3, 0, 4, 5, 6, 200}, masks));
  ASSERT_TRUE(withAlpha.HasAlphaChannel());
  EXPECT_EQ(withAlpha.AlphaChannelOrNull()->Scanline(0)[0], 0);
  EXPECT_EQ(withAlpha.AlphaChannelOrNull()->Scanline(0)[1], 200);
}

TEST(Bmp, RleRunsPastTheRightEdgeAreClipped) {
  // 4x2 RLE8, bottom row first: a run of 6 and an absolute run of 5 both end at the edge
  // instead of spilling into the next row; a delta skips pixels, which keep index 0.
  const Bytes rle = {6, 1, 0, 0, 0, 2, 1, 0, 0, 5, 2, 3, 3, 3, 3, 0, 0, 1};
  const TIEBitmap b = test::loadFromMemory(bmpFile(4, 2, 8, 1, grayPalette4(), rle));
  ASSERT_EQ(b.PixelFormat(), ie8p);
  const std::uint8_t top[] = {0, 2, 3, 3}, bottom[] = {1, 1, 1, 1};
  // Scanline 0 is the top row, which is the second row stored in the file.
  EXPECT_EQ(Bytes(b.Scanline(0), b.Scanline(0) + 4), Bytes(top, top + 4));
  EXPECT_EQ(Bytes(b.Scanline(1), b.Scanline(1) + 4), Bytes(bottom, bottom + 4));
}

TEST(Bmp, ProbeAndHeaderOnlyReads) {
  const Bytes file = save(makeImage(7, 5, ie8p));
  EXPECT_EQ(IEFindFormatByContent(file.data(), file.size()), ioBMP);
  // A bare DIB is the same file without its first 14 bytes.
  const Bytes dib(file.begin() + 14, file.end());
  EXPECT_EQ(IEFindFormatByContent(dib.data(), dib.size()), ioBMP);
  EXPECT_TRUE(test::loadFromMemory(dib) == test::loadFromMemory(file));
  // Thirteen bytes is too short to hold the file header, so the probe returns false.
  EXPECT_FALSE(codecs::probeBmp(file.data(), 13));
  // This is a BM signature followed by a header size of 41. The probe rejects it, and it also
  // rejects a size of 200.
  const Bytes other = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 41, 0, 0, 0};
  EXPECT_FALSE(codecs::probeBmp(other.data(), other.size()));
  Bytes huge = other;
  huge[14] = 200;
  EXPECT_FALSE(codecs::probeBmp(huge.data(), huge.size()));

  // The parameters need only the headers.
  test::TempDir dir;
  const std::string name = dir.file("header.bmp");
  // Only the first 54 + 1024 bytes are written. That is enough for ParamsFromFile, while
  // LoadFromFile throws IEReadError.
  test::writeBytes(name, std::string(file.begin(), file.begin() + 54 + 1024));
  TImageIO io;
  io.ParamsFromFile(name);
  EXPECT_EQ(io.Params.Width, 7);
  EXPECT_EQ(io.Params.Height, 5);
  TIEBitmap b;
  EXPECT_THROW(io.LoadFromFile(name, b), IEReadError);
}

TEST(Bmp, ShortOs2HeaderLeavesTheMissingFieldsZero) {
  // A 16-byte OS/2 2.x header ends after the depth: no compression, no palette count.
  const Bytes file = {'B', 'M', 40, 0, 0, 0, 0, 0, 0, 0,  30, 0,  0,  0,  16, 0,  0,  0, 2,
                      0,   0,   0,  1, 0, 0, 0, 1, 0, 24, 0,  10, 20, 30, 40, 50, 60, 0, 0};
  TIOParams p;
  const TIEBitmap b = test::loadFromMemory(file, &p);
  EXPECT_EQ(p.GetFileTypeStr(), "Windows Bitmap (BMP) OS/2 v.2");
  ASSERT_EQ(b.PixelFormat(), ie24RGB);
  // The pixel bytes must come through in file order.
  EXPECT_EQ(Bytes(b.Scanline(0), b.Scanline(0) + 6), Bytes({10, 20, 30, 40, 50, 60}));
}

TEST(Bmp, AlphaOfPaletteAndGrayImagesIsKept) {
  for (TIEPixelFormat f : {ie1g, ie8p, ie8g}) {
    SCOPED_TRACE(IEPixelFormatName(f));
    const TIEBitmap original = makeImage(9, 4, f, true);
    const TIEBitmap got = test::loadFromMemory(save(original));
    // Indexed, gray and 1-bit images that carry alpha all come back as 24-bit, with the alpha
    // channel kept.
    ASSERT_EQ(got.PixelFormat(), ie24RGB);
    ASSERT_TRUE(got.HasAlphaChannel());
    EXPECT_TRUE(*got.AlphaChannelOrNull() == *original.AlphaChannelOrNull());
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 9; ++x) {
        const std::uint8_t* p = got.Scanline(y) + 3 * x;
        // For ie1g, v is unused, because the colour is taken from the bit.
        const std::uint8_t v = f == ie1g ? 0 : original.Scanline(y)[x];
        // The expected colour is the palette entry, the gray level repeated in all three channels,
        // or white for a set bit.
        const TRGB want = f == ie8p   ? original.Palette()[v]
                          : f == ie8g ? TRGB{v, v, v}
                                      : (original.getBit(x, y) ? TRGB{255, 255, 255} : TRGB{});
        ASSERT_EQ((TRGB{p[0], p[1], p[2]}), want);
      }
  }
}

TEST(Bmp, OtherFormatsAreWrittenAs24Bit) {
  // Each listed format must be saved as 24-bit by the plain writer.
  test::expectWrittenAs24Bit([](const TIEBitmap& b) { return save(b); },
                             {ie16g, ie48RGB, ieCMYK, ie32f, ieCIELab, ie32RGB});
}

TEST(Bmp, DamagedFilesNeverCrash) {
  // Every truncation and some random damage of good files of each kind: a read error or an
  // image, nothing else.
  const char* names[] = {"rle8_13x11.bmp",       "rle4_7x5.bmp",         "v5_32bit_alpha_7x5.bmp",
                         "os2v1_8bit_13x11.bmp", "v3_16bit_rgb_7x5.bmp", "topdown_24bit_7x5.bmp"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // Every named fixture goes through expectOnlyReadErrors with the BMP reader.
    test::expectOnlyReadErrors(codecs::readBmp, test::fileBytes(test::dataDir() / "read" / "bmp" / name), 7, 300);
  }
}
