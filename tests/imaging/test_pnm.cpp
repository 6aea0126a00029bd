// Portable bitmap/graymap/pixmap codec: round trips, the exact bytes written, how maxval is
// scaled and clamped, what the reader reports, and hostile input.

#include <gtest/gtest.h>

#include <string>

#include "imaging/IEError.h"
#include "imaging/TestSupport.h"
#include "imaging/codecs/Codecs.h"
#include "imaging/io/ImageIO.h"

using namespace pictaro;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies each character as one byte, so escaped sample bytes such as 0xFA reach the reader
// unchanged.
Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Each pixel gets v = x * 2311 + y * 977 + x * y * 131, cast to the format's sample width, so
// neighbours differ. For example, at (1, 1) v is 3419: ie8g stores 3419 mod 256 = 91, and ie1g
// stores bit (3419 / 7) & 1 = 488 & 1 = 0.
TIEBitmap makeImage(int w, int h, TIEPixelFormat format) {
  TIEBitmap b(w, h, format);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned v = static_cast<unsigned>(x * 2311 + y * 977 + x * y * 131);
      std::uint8_t* row = b.Scanline(y);
      switch (format) {
        case ie1g: b.setBit(x, y, (v / 7) & 1); break;
        case ie8g:
        case ie8p: row[x] = static_cast<std::uint8_t>(v); break;
        case ie16g: reinterpret_cast<std::uint16_t*>(row)[x] = static_cast<std::uint16_t>(v * 13); break;
        case ie24RGB:
          // Byte i takes v shifted right by 3 * i bits, so the three channels of one pixel differ.
          for (int i = 0; i < 3; ++i) row[3 * x + i] = static_cast<std::uint8_t>(v >> (3 * i));
          break;
        case ie48RGB:
          for (int i = 0; i < 3; ++i)
            reinterpret_cast<std::uint16_t*>(row)[3 * x + i] = static_cast<std::uint16_t>(v * (i + 5));
          break;
        default: break;
      }
    }
  // Palette entry i gets three different functions of i, so a wrong index shows up as a wrong
  // colour.
  if (format == ie8p)
    for (int i = 0; i < 256; ++i)
      b.Palette()[i] = TRGB{std::uint8_t(i * 3), std::uint8_t(i ^ 0x5A), std::uint8_t(255 - i)};
  return b;
}

// The writer picks P4, P5 or P6 from the bitmap's pixel format, as the exact-bytes test shows.
Bytes save(const TIEBitmap& b) {
  TImageIO io;
  return io.SaveToMemory(ioPXM, b);
}

// Sample i of pixel x: ie48RGB rows hold three 16-bit samples a pixel, ie16g rows hold one.
std::uint16_t sample16(const TIEBitmap& b, int x, int y, int i = 0) {
  const int n = b.PixelFormat() == ie48RGB ? 3 : 1;
  return reinterpret_cast<const std::uint16_t*>(b.Scanline(y))[n * x + i];
}

}  // namespace

// Loading the saved file must give an equal bitmap, and saving that must repeat the same bytes.
// Odd widths leave 1-bit rows that do not fill whole bytes.
TEST(Pnm, RoundTripsEveryNativeFormatAtOddSizes) {
  const TIEPixelFormat formats[] = {ie1g, ie8g, ie16g, ie24RGB, ie48RGB};
  const int sizes[][2] = {{1, 1}, {7, 5}, {13, 11}, {33, 17}};
  for (TIEPixelFormat f : formats)
    for (const auto& s : sizes) {
      SCOPED_TRACE(std::string(IEPixelFormatName(f)) + " " + std::to_string(s[0]) + "x" + std::to_string(s[1]));
      const TIEBitmap original = makeImage(s[0], s[1], f);
      const Bytes file = save(original);
      const TIEBitmap got = test::loadFromMemory(file);
      EXPECT_TRUE(got == original);
      EXPECT_EQ(save(got), file);
    }
}

TEST(Pnm, WritesTheBinaryVariantsExactly) {
  TIEBitmap bw(10, 1, ie1g);
  // A set bit is white, which PBM writes as 0. Pixel 0 is white and 1 to 7 are black, giving 0111
  // 1111 = 0x7F. Pixel 8 is black and 9 is white, and the six padding bits are 0, giving 1000 0000
  // = 0x80.
  bw.setBit(0, 0, true);  // white: a PBM 0
  bw.setBit(9, 0, true);
  EXPECT_EQ(save(bw), bytes(std::string("P4\n10 1\n") + "\x7F\x80"));  // padding bits stay 0

  TIEBitmap g16(2, 1, ie16g);
  reinterpret_cast<std::uint16_t*>(g16.Scanline(0))[0] = 0x1234;
  reinterpret_cast<std::uint16_t*>(g16.Scanline(0))[1] = 0xFF01;
  // 16-bit samples go out high byte first under maxval 65535.
  EXPECT_EQ(save(g16), bytes(std::string("P5\n2 1\n65535\n") + "\x12\x34\xFF\x01"));

  TIEBitmap rgb(1, 1, ie24RGB);
  rgb.Scanline(0)[0] = 1, rgb.Scanline(0)[1] = 2, rgb.Scanline(0)[2] = 3;  // B, G, R
  // The bitmap's B, G, R order is reversed to PPM's R, G, B.
  EXPECT_EQ(save(rgb), bytes("P6\n1 1\n255\n\x03\x02\x01"));

  TIEBitmap pal(1, 1, ie8p);
  pal.Palette()[4] = TRGB{30, 20, 10};
  pal.Scanline(0)[0] = 4;
  // Palette images are expanded through the palette and written as P6. The entry's three bytes
  // come out reversed, as 0A 14 1E.
  EXPECT_EQ(save(pal), bytes("P6\n1 1\n255\n\x0A\x14\x1E"));

  TIEBitmap gray(2, 1, ie8g);
  gray.Scanline(0)[0] = 7, gray.Scanline(0)[1] = 250;
  EXPECT_EQ(save(gray), bytes("P5\n2 1\n255\n\x07\xFA"));
}

TEST(Pnm, ScalesAndClampsByMaxval) {
  struct Case {
    const char* name;
    std::string file;
    TIEPixelFormat format;
    unsigned first, second;  // the first two samples after reading
  };
  // A sample becomes sample * full / maxval with halves rounded up, and any sample above maxval
  // reads as full scale. So 50 of 100 is 127.5, giving 128; 500 of 1000 gives 32768; 1001 of 1000
  // gives 65535. A maxval above 255 gives a 16-bit bitmap.
  const Case cases[] = {
      {"text maxval 15", "P2 2 1 15 15 7", ie8g, 255, 119},
      {"binary maxval 15, above it", std::string("P5 2 1 15\n") + "\x0F\xC8", ie8g, 255, 255},
      {"maxval 1", "P2 2 1 1 0 1", ie8g, 0, 255},
      {"maxval 100, 8-bit", std::string("P5 2 1 100\n") + "\x32\x21", ie8g, 128, 84},
      {"maxval 1000, 16-bit", std::string("P5 2 1 1000\n") + "\x01\xF4\x03\xE9", ie16g, 32768, 65535},
      {"maxval 65535 text", "P2 2 1 65535 65535 258", ie16g, 65535, 258},
      {"text sample above maxval", "P2 2 1 255 300 1", ie8g, 255, 1},
      {"colour maxval 3", "P3 1 1 3 3 2 1", ie24RGB, 255, 170},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TIEBitmap b = test::loadFromMemory(bytes(c.file));
    ASSERT_EQ(b.PixelFormat(), c.format);
    if (c.format == ie16g) {
      EXPECT_EQ(sample16(b, 0, 0), c.first);
      EXPECT_EQ(sample16(b, 1, 0), c.second);
    } else if (c.format == ie24RGB) {
      // 24-bit pixels are stored B, G, R, so byte 2 is red and byte 1 is green.
      EXPECT_EQ(b.Scanline(0)[2], c.first);  // red
      EXPECT_EQ(b.Scanline(0)[1], c.second);
    } else {
      EXPECT_EQ(b.Scanline(0)[0], c.first);
      EXPECT_EQ(b.Scanline(0)[1], c.second);
    }
  }
}

TEST(Pnm, HeaderSyntax) {
  // Comments and any whitespace between the fields; the one whitespace after maxval is the
  // last header byte even when the first sample looks like whitespace or a digit.
  const TIEBitmap a = test::loadFromMemory(bytes("P5 #c\n#c2\r\n2\t#w\n1\f255\n\x20\x31"));
  ASSERT_EQ(a.PixelFormat(), ie8g);
  EXPECT_EQ(a.Scanline(0)[0], 0x20);
  EXPECT_EQ(a.Scanline(0)[1], 0x31);
  // P1 digits need no separators; P1 1 is black.
  const TIEBitmap b = test::loadFromMemory(bytes("P1 4 1 1001"));
  ASSERT_EQ(b.PixelFormat(), ie1g);
  // PBM 1 is black and stored as a clear bit. So 1001 becomes bits 0110 in the high nibble, 0x60.
  EXPECT_EQ(b.Scanline(0)[0] & 0xF0, 0x60);
  // A second image after the first is ignored.
  EXPECT_EQ(test::loadFromMemory(bytes("P2 1 1 9 9\nP2 1 1 9 0\n")).Scanline(0)[0], 255);

  // The three-byte probe accepts P6 followed by a newline. It refuses type P7, the third byte x,
  // and a two-byte input.
  EXPECT_TRUE(codecs::probePnm(reinterpret_cast<const std::uint8_t*>("P6\n"), 3));
  EXPECT_FALSE(codecs::probePnm(reinterpret_cast<const std::uint8_t*>("P7\n"), 3));
  EXPECT_FALSE(codecs::probePnm(reinterpret_cast<const std::uint8_t*>("P6x"), 3));
  EXPECT_FALSE(codecs::probePnm(reinterpret_cast<const std::uint8_t*>("P6"), 2));
}

TEST(Pnm, FixturesReportTypeAndDepth) {
  struct Case {
    const char* file;
    TIEPixelFormat format;
    int bitsPerSample, samples;
  };
  const Case cases[] = {
      {"p1_comments_7x5.pbm", ie1g, 1, 1}, {"p4_13x11.pbm", ie1g, 1, 1},         {"p2_maxval15_7x5.pgm", ie8g, 8, 1},
      {"p5_16bit_7x5.pgm", ie16g, 16, 1},  {"p3_16bit_7x5.ppm", ie48RGB, 16, 3}, {"p6_maxval15_7x5.ppm", ie24RGB, 8, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Params come from the header alone: the maxval-15 fixtures report 8 bits, the 16-bit ones
    // report 16, and PBM reports 1.
    const std::string path = (test::dataDir() / "read" / "pnm" / c.file).string();
    TImageIO io;
    io.ParamsFromFile(path);
    EXPECT_EQ(io.Params.GetFileTypeStr(), "Portable Pixmap, GrayMap, BitMap (PXM)");
    EXPECT_EQ(io.Params.BitsPerSample, c.bitsPerSample);
    EXPECT_EQ(io.Params.SamplesPerPixel, c.samples);
    EXPECT_EQ(io.Params.DpiX, 72);
    TIEBitmap b;
    io.LoadFromFile(path, b);
    EXPECT_EQ(b.PixelFormat(), c.format);
  }
}

// Formats that have no PNM variant are checked to be written as 24-bit colour.
TEST(Pnm, OtherFormatsAreWrittenAs24Bit) { test::expectWrittenAs24Bit(save, {ieCMYK, ie32f, ieCIELab, ie32RGB}); }

TEST(Pnm, DamagedFilesNeverCrash) {
  const char* names[] = {"p1_comments_7x5.pbm", "p3_16bit_7x5.ppm", "p4_13x11.pbm", "p5_16bit_7x5.pgm",
                         "p6_maxval15_7x5.ppm"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // Damaged variants of each fixture may only fail with read errors.
    test::expectOnlyReadErrors(codecs::readPnm, test::fileBytes(test::dataDir() / "read" / "pnm" / name), 11, 300);
  }
}
