// TIFF reading and writing: every compression with the pixel formats it takes, the type text
// of each compression, parameters, fallbacks for images a compression cannot hold, and errors
// that stay per call (also across threads) and off stderr. Decoding of files written by other
// programs is covered by the fixtures in tests/data/read/tiff.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "imaging/IEError.h"
#include "imaging/TestSupport.h"
#include "imaging/codecs/Codecs.h"
#include "imaging/io/ImageIO.h"

using namespace pictaro;

namespace {

// Compression and quality go through the TImageIO parameters; quality matters only for the JPEG
// coding.
std::vector<std::uint8_t> encode(const TIEBitmap& b, int compression, int quality = 90) {
  TImageIO io;
  io.Params.TIFF_Compression = compression;
  io.Params.JPEG_Quality = quality;
  return io.SaveToMemory(ioTIFF, b);
}

// Smooth tones, for JPEG (gentle enough that 2 x 2 chroma subsampling costs little).
TIEBitmap gradient(TIEPixelFormat format, int w, int h) {
  TIEBitmap b(w, h, format);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // At the largest size (33 x 17) r reaches 136, g reaches 124 and blue falls to 104, so no
      // value wraps. Gray images use only r, and colour bytes are stored blue, green, red.
      const int r = 40 + 3 * x, g = 60 + 4 * y, bl = 200 - 2 * (x + y);
      std::uint8_t* p = b.Scanline(y);
      if (format == ie8g) {
        p[x] = static_cast<std::uint8_t>(r);
      } else {
        p[3 * x] = static_cast<std::uint8_t>(bl);
        p[3 * x + 1] = static_cast<std::uint8_t>(g);
        p[3 * x + 2] = static_cast<std::uint8_t>(r);
      }
    }
  return b;
}

struct Size {
  int w, h;
};
// The sizes run from 1 x 1 to odd widths, so 1-bit rows end inside a byte and compressed blocks
// are only partly filled.
constexpr Size kSizes[] = {{1, 1}, {7, 5}, {13, 11}, {33, 17}};

const std::vector<TIEPixelFormat> kAllFormats = {ie1g, ie8g, ie16g, ie8p, ie24RGB, ie48RGB, ieCMYK};

std::string describe(TIEPixelFormat f, bool alpha, Size s) {
  return std::string(IEPixelFormatName(f)) + (alpha ? "+alpha " : " ") + std::to_string(s.w) + "x" +
         std::to_string(s.h);
}

}  // namespace

TEST(Tiff, LosslessCodingsGiveBackEveryFormatExactly) {
  const int codings[] = {ioTIFF_UNCOMPRESSED, ioTIFF_LZW, ioTIFF_PACKBITS, ioTIFF_DEFLATE, ioTIFF_ZIP};
  for (int coding : codings)
    for (TIEPixelFormat f : kAllFormats)
      for (bool alpha : {false, true}) {
        // 1-bit and palette images with alpha are widened first (see below).
        if (alpha && (f == ie1g || f == ie8p)) continue;
        for (Size s : kSizes) {
          SCOPED_TRACE("coding " + std::to_string(coding) + " " + describe(f, alpha, s));
          const TIEBitmap image = test::noiseImage(f, s.w, s.h, alpha);
          TIOParams p;
          const TIEBitmap back = test::loadFromMemory(encode(image, coding), &p);
          // The coding read back equals the one asked for, which shows that no LZW fallback took
          // place.
          EXPECT_EQ(p.TIFF_Compression, coding);
          EXPECT_EQ(back.PixelFormat(), f);
          EXPECT_TRUE(back == image);
        }
      }
}

// Fax codings take only bilevel images, so these cases use 1-bit images only.
TEST(Tiff, FaxCodingsGiveBackBilevelImagesExactly) {
  const int codings[] = {ioTIFF_CCITT1D, ioTIFF_G3FAX1D, ioTIFF_G3FAX2D, ioTIFF_G4FAX};
  for (int coding : codings)
    for (Size s : kSizes) {
      SCOPED_TRACE("coding " + std::to_string(coding) + " " + describe(ie1g, false, s));
      const TIEBitmap image = test::noiseImage(ie1g, s.w, s.h, false);
      TIOParams p;
      const TIEBitmap back = test::loadFromMemory(encode(image, coding), &p);
      EXPECT_EQ(p.TIFF_Compression, coding);
      EXPECT_TRUE(back == image);
    }
}

TEST(Tiff, JpegKeepsGrayAndColourWithinTolerance) {
  for (TIEPixelFormat f : {ie8g, ie24RGB})
    for (Size s : kSizes) {
      SCOPED_TRACE(describe(f, false, s));
      const TIEBitmap image = gradient(f, s.w, s.h);
      TIOParams p;
      const TIEBitmap back = test::loadFromMemory(encode(image, ioTIFF_JPEG, 95), &p);
      EXPECT_EQ(p.TIFF_Compression, ioTIFF_JPEG);
      EXPECT_EQ(back.PixelFormat(), f);
      const int diff = test::maxChannelDifference(back, image);
      EXPECT_GE(diff, 0);
      // A gradient saved at quality 95 is allowed to differ by up to 8 per channel.
      EXPECT_LE(diff, 8);
    }
}

// What a coding cannot hold is written with LZW, exactly.
TEST(Tiff, ImagesACodingCannotHoldFallBackToLzw) {
  struct Case {
    int coding;
    TIEPixelFormat format;
    bool alpha;
  };
  const Case cases[] = {
      {ioTIFF_G4FAX, ie8g, false},   {ioTIFF_G3FAX2D, ie24RGB, false}, {ioTIFF_CCITT1D, ie8p, false},
      {ioTIFF_JPEG, ie1g, false},    {ioTIFF_JPEG, ie16g, false},      {ioTIFF_JPEG, ie8p, false},
      {ioTIFF_JPEG, ie48RGB, false}, {ioTIFF_JPEG, ieCMYK, false},     {ioTIFF_JPEG, ie24RGB, true},
      {ioTIFF_G3FAX1D, ie8g, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("coding " + std::to_string(c.coding) + " " + describe(c.format, c.alpha, {13, 11}));
    const TIEBitmap image = test::noiseImage(c.format, 13, 11, c.alpha);
    TIOParams p;
    const TIEBitmap back = test::loadFromMemory(encode(image, c.coding), &p);
    // Each case here reads back as LZW and exact: fax codings given more than one bit, JPEG given
    // anything other than 8-bit gray or 24-bit colour without alpha, and fax with alpha.
    EXPECT_EQ(p.TIFF_Compression, ioTIFF_LZW);
    EXPECT_TRUE(back == image);
  }
}

TEST(Tiff, OtherFormatsAreWrittenThroughAConvertedCopy) {
  struct Case {
    TIEPixelFormat format;
    bool alpha;
    TIEPixelFormat written;
  };
  const Case cases[] = {
      {ie1g, true, ie8g},     // alpha needs whole-byte samples
      {ie8p, true, ie24RGB},  // few readers take a palette with extra samples
      {ie32RGB, false, ie24RGB},
      {ieCIELab, false, ie24RGB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.format, c.alpha, {7, 5}));
    // The alpha case differs from the plain image only at (3, 2), which is set to 77. The colour
    // comparison uses the original image, so the converted copy must keep every colour exactly.
    const TIEBitmap image = test::makeTestImage(7, 5, c.format);
    TIEBitmap withAlpha = image.copy();
    if (c.alpha) withAlpha.AlphaChannel().Scanline(2)[3] = 77;
    const TIEBitmap back = test::loadFromMemory(encode(withAlpha, ioTIFF_LZW));
    EXPECT_EQ(back.PixelFormat(), c.written);
    EXPECT_EQ(test::maxChannelDifference(back, image), 0);
    EXPECT_EQ(back.HasAlphaChannel(), c.alpha);
    if (c.alpha) {
      EXPECT_EQ(back.AlphaChannelOrNull()->Scanline(2)[3], 77);
    }
  }
}

TEST(Tiff, TypeTextNamesTheCompression) {
  struct Case {
    int coding;
    const char* detail;
  };
  const Case cases[] = {
      {ioTIFF_UNCOMPRESSED, " Uncompressed"},
      {ioTIFF_CCITT1D, " Huffman"},
      {ioTIFF_G3FAX1D, " Group 3 Fax"},
      {ioTIFF_G3FAX2D, " Group 3 Fax 2D"},
      {ioTIFF_G4FAX, " Group 4 Fax"},
      {ioTIFF_LZW, " LZW"},
      {ioTIFF_JPEG, " Jpeg"},
      {ioTIFF_OLDJPEG, " Jpeg"},
      {ioTIFF_PACKBITS, " PackBits RLE"},
      {ioTIFF_ZIP, " ZIP"},
      {ioTIFF_DEFLATE, " Deflate"},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail);
    // Fax codings get a 1-bit image, since any other image would fall back to LZW and change the
    // detail text.
    const bool fax = c.coding == ioTIFF_CCITT1D || c.coding == ioTIFF_G3FAX1D || c.coding == ioTIFF_G3FAX2D ||
                     c.coding == ioTIFF_G4FAX;
    TImageIO io;
    io.Params.TIFF_Compression = c.coding;
    io.SaveToFile(dir.file("t.tif"), test::makeTestImage(13, 11, fax ? ie1g : ie24RGB));
    // A fresh TImageIO is used so that Params hold only what was read from the file, not what the
    // writer set.
    TImageIO reader;
    reader.ParamsFromFile(dir.file("t.tif"));
    EXPECT_EQ(reader.Params.GetFileTypeStr(), std::string("TIFF Bitmap (TIF)") + c.detail);
  }
}

TEST(Tiff, ParametersDescribeTheFile) {
  struct Case {
    TIEPixelFormat format;
    bool alpha;
    int bits, samples;
  };
  // Bits are per sample: 16-bit gray with alpha gives 2 samples of 16 bits, colour with alpha
  // gives 4 samples of 8 bits, and the palette is one 8-bit index.
  const Case cases[] = {{ie1g, false, 1, 1},   {ie8p, false, 8, 1},     {ie16g, true, 16, 2},
                        {ie24RGB, true, 8, 4}, {ie48RGB, false, 16, 3}, {ieCMYK, false, 8, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.format, c.alpha, {33, 17}));
    TImageIO io;
    io.Params.TIFF_Compression = ioTIFF_LZW;
    io.Params.DpiX = 300;
    io.Params.DpiY = 150;
    const std::vector<std::uint8_t> file = io.SaveToMemory(ioTIFF, test::noiseImage(c.format, 33, 17, c.alpha));
    TIOParams p;
    test::loadFromMemory(file, &p);
    EXPECT_EQ(p.Width, 33);
    EXPECT_EQ(p.Height, 17);
    EXPECT_EQ(p.BitsPerSample, c.bits);
    EXPECT_EQ(p.SamplesPerPixel, c.samples);
    EXPECT_EQ(p.DpiX, 300);
    EXPECT_EQ(p.DpiY, 150);
  }
}

// Resolution units, missing resolution and the ICC profile, in files written by libtiff directly.
TEST(Tiff, ResolutionUnitsAndProfileAreRead) {
  struct Case {
    const char* name;
    int unit;  // 0: no resolution tags at all
    float x, y;
    int dpiX, dpiY;
  };
  // Centimetres are converted to dpi and rounded: 118.11 * 2.54 gives 300, and 39.37 * 2.54 =
  // 99.99 gives 100. Values with no unit, or no resolution tags at all, give 72. Inch values are
  // rounded to the nearest whole number, so 95.5 gives 96.
  const Case cases[] = {
      {"centimetre", RESUNIT_CENTIMETER, 118.11f, 39.37f, 300, 100},
      {"no unit", RESUNIT_NONE, 2.0f, 1.0f, 72, 72},
      {"inch", RESUNIT_INCH, 96.4f, 95.5f, 96, 96},
      {"none given", 0, 0, 0, 72, 72},
  };
  // These profile bytes are arbitrary; the test compares them byte for byte and does not parse
  // them.
  const std::vector<std::uint8_t> profile = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'r', 'o', 'f', 'i', 'l', 'e'};
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("r.tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 3);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(profile.size()), profile.data());
    if (c.unit) {
      TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, c.unit);
      TIFFSetField(tif, TIFFTAG_XRESOLUTION, c.x);
      TIFFSetField(tif, TIFFTAG_YRESOLUTION, c.y);
    }
    std::uint8_t row[3] = {1, 2, 3};
    for (std::uint32_t y = 0; y < 2; ++y) TIFFWriteScanline(tif, row, y, 0);
    TIFFClose(tif);
    TImageIO io;
    io.ParamsFromFile(path);
    EXPECT_EQ(io.Params.DpiX, c.dpiX);
    EXPECT_EQ(io.Params.DpiY, c.dpiY);
    EXPECT_EQ(io.Params.ICC_Profile, profile);
  }
}

TEST(Tiff, ProgressRisesToOneHundred) {
  const std::vector<std::uint8_t> file = encode(test::noiseImage(ie24RGB, 33, 17, false), ioTIFF_LZW);
  std::vector<int> seen;
  TImageIO io;
  io.OnProgress = [&](int percent) { seen.push_back(percent); };
  TIEBitmap b;
  io.LoadFromMemory(file.data(), file.size(), b);
  // More than two reports are required, in non-decreasing order and ending at exactly 100.
  ASSERT_GT(seen.size(), 2u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 100);
}

TEST(Tiff, ProbeKnowsBothByteOrdersAndBigTiff) {
  struct Case {
    std::string bytes;
    bool tiff;
  };
  // "*" and "+" are the values 42 (classic TIFF) and 43 (BigTIFF) in each byte order. The cases
  // check that the two-byte value must match its byte-order mark, and that three bytes are too
  // short.
  const Case cases[] = {
      {std::string("II*\0", 4), true},  {std::string("MM\0*", 4), true},
      {std::string("II+\0", 4), true},  {std::string("MM\0+", 4), true},
      {std::string("II\0*", 4), false}, {std::string("MM*\0", 4), false},
      {std::string("II*", 3), false},   {"GIF89a", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(codecs::probeTiff(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()), c.tiff)
        << c.bytes;
}

// libtiff's reasons reach the error, and libtiff prints nothing of its own.
TEST(Tiff, ErrorsCarryLibtiffsReasonAndStayOffStderr) {
  struct Case {
    std::string file;
    std::string reason;
  };
  const std::string bad = (test::dataDir() / "bad").string() + "/";
  const Case cases[] = {
      {bad + "tiff_strip_offset_past_end.tif", "Read error on strip 0"},
      {bad + "tiff_truncated_strip.tif", "Read error on strip 0"},
      {bad + "tiff_g4_data_ends_early.tif", "Premature EOF"},
      {bad + "tiff_huge_dimensions.tif", "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    testing::internal::CaptureStderr();
    std::string message;
    try {
      TImageIO io;
      TIEBitmap b;
      io.LoadFromFile(c.file, b);
    } catch (const IEReadError& e) {
      message = e.what();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  }
  // A little-endian header whose next four bytes point to a directory far past the end of the
  // data.
  const std::string junk = std::string("II*\0", 4) + "\xff\xff\xff\x7f and nothing else";
  testing::internal::CaptureStderr();
  EXPECT_THROW(test::decodeWith(codecs::readTiff, std::vector<std::uint8_t>(junk.begin(), junk.end())), IEReadError);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Each call's errors are its own while other threads decode good and bad files at once.
TEST(Tiff, ErrorsDoNotCrossThreads) {
  const TIEBitmap image = test::noiseImage(ie24RGB, 33, 17, false);
  const std::vector<std::uint8_t> good = encode(image, ioTIFF_LZW);
  std::vector<std::uint8_t> bad = good;
  bad.resize(bad.size() / 2);  // the directory is written last, so half a file has none
  const std::vector<std::uint8_t> other = encode(test::noiseImage(ie8g, 7, 5, false), ioTIFF_PACKBITS);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        // The three files rotate per thread, so at any moment threads are decoding different
        // files.
        const std::vector<std::uint8_t>& file = (i + t) % 3 == 0 ? bad : (i + t) % 3 == 1 ? good : other;
        try {
          const TIEBitmap b = test::loadFromMemory(file);
          // The address of the chosen vector tells which file was decoded. The half file must
          // throw, the good file must match the image, and the other file only has to load.
          if (&file == &bad || (&file == &good && !(b == image))) ++failures;
        } catch (const IEReadError&) {
          if (&file != &bad) ++failures;
        }
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
}
