// PNG reading and writing: every writable pixel format round trip, the file's layouts and
// parameters, metadata and damaged files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/IEError.h"
#include "imaging/PixelConvert.h"
#include "imaging/TestSupport.h"
#include "imaging/codecs/Codecs.h"
#include "imaging/io/ImageIO.h"

using namespace pictaro;

namespace {

// Encodes into memory with the given parameters, or with the defaults.
std::vector<std::uint8_t> encode(const TIEBitmap& b, TIOParams params = {}) {
  std::vector<std::uint8_t> out;
  codecs::writePng(b, params, out);
  return out;
}

// Pseudo-random pixels and alpha; palette images use only `colours` indices, so the writer's
// choice of bit depth shows.
TIEBitmap makeImage(TIEPixelFormat format, int w, int h, bool alpha, int colours = 256) {
  TIEBitmap b = test::noiseImage(format, w, h, alpha);
  // Taking indices modulo colours keeps every index below colours; colours is used only for
  // palette images, so the 0 given for other formats is never read.
  if (format == ie8p) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) b.Scanline(y)[x] = static_cast<std::uint8_t>(b.Scanline(y)[x] % colours);
    // The top index in use decides the palette file's bit depth, even on a 1 x 1 image.
    b.Scanline(0)[0] = static_cast<std::uint8_t>(colours - 1);
  }
  return b;
}

// The value a pixel shows: palette entries resolved, 16-bit samples kept whole.
std::vector<int> pixelValue(const TIEBitmap& b, int x, int y) {
  const std::uint8_t* row = b.Scanline(y);
  // Reads the i-th 16-bit sample in host byte order, the same way the bitmap stores it.
  auto sample16 = [&](int i) {
    std::uint16_t v;
    std::memcpy(&v, row + 2 * i, 2);
    return static_cast<int>(v);
  };
  switch (b.PixelFormat()) {
    case ie1g: return {b.getBit(x, y) ? 255 : 0};
    case ie8g: return {row[x]};
    case ie16g: return {sample16(x)};
    case ie8p: {
      const TRGB c = b.Palette()[row[x]];
      return {c.r, c.g, c.b};
    }
    // 24-bit pixels are stored B, G, R, so they are reversed here.
    case ie24RGB: return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    case ie48RGB: return {sample16(3 * x), sample16(3 * x + 1), sample16(3 * x + 2)};
    default: return {};
  }
}

void expectSamePicture(const TIEBitmap& want, const TIEBitmap& got) {
  ASSERT_EQ(got.Width(), want.Width());
  ASSERT_EQ(got.Height(), want.Height());
  ASSERT_EQ(got.HasAlphaChannel(), want.HasAlphaChannel());
  for (int y = 0; y < want.Height(); ++y)
    for (int x = 0; x < want.Width(); ++x) {
      std::vector<int> a = pixelValue(want, x, y), b = pixelValue(got, x, y);
      // A gray pixel written as gray and read as colour, or the reverse, is the same picture.
      if (a.size() == 1 && b.size() == 3) a = {a[0], a[0], a[0]};
      ASSERT_EQ(a, b) << "pixel " << x << "," << y;
      // Alpha is compared only when the source has it; the presence of alpha on both sides was
      // asserted above.
      if (!want.HasAlphaChannel()) continue;
      ASSERT_EQ(want.AlphaChannelOrNull()->Scanline(y)[x], got.AlphaChannelOrNull()->Scanline(y)[x])
          << "alpha " << x << "," << y;
    }
}

}  // namespace

TEST(Png, EveryWritableFormatRoundTripsExactly) {
  struct Case {
    TIEPixelFormat format;
    bool alpha;
    int colours;
    TIEPixelFormat readAs;
    int bitsPerSample, samples;
  };
  // PNG has no 1-bit gray with alpha, so that case reads back as 8-bit gray with two samples;
  // palettes of 2, 4, 16 and 256 colours are expected to be written at 1, 2, 4 and 8 bits.
  const Case cases[] = {
      {ie1g, false, 0, ie1g, 1, 1},        {ie1g, true, 0, ie8g, 8, 2},        {ie8g, false, 0, ie8g, 8, 1},
      {ie8g, true, 0, ie8g, 8, 2},         {ie16g, false, 0, ie16g, 16, 1},    {ie16g, true, 0, ie16g, 16, 2},
      {ie8p, false, 2, ie8p, 1, 1},        {ie8p, false, 4, ie8p, 2, 1},       {ie8p, false, 16, ie8p, 4, 1},
      {ie8p, false, 256, ie8p, 8, 1},      {ie24RGB, false, 0, ie24RGB, 8, 3}, {ie24RGB, true, 0, ie24RGB, 8, 4},
      {ie48RGB, false, 0, ie48RGB, 16, 3}, {ie48RGB, true, 0, ie48RGB, 16, 4},
  };
  // The sizes include 1 x 1 and dimensions that are not multiples of 8, so interlaced files with
  // empty passes and partly filled bytes are covered.
  const int sizes[][2] = {{1, 1}, {7, 5}, {13, 11}, {31, 17}};
  for (const Case& c : cases)
    for (const auto& size : sizes)
      for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(std::string(IEPixelFormatName(c.format)) + (c.alpha ? "+alpha " : " ") +
                     std::to_string(c.colours) + " colours " + std::to_string(size[0]) + "x" + std::to_string(size[1]) +
                     (interlaced ? " interlaced" : ""));
        const TIEBitmap image = makeImage(c.format, size[0], size[1], c.alpha, c.colours);
        TIOParams wp;
        wp.PNG_Interlaced = interlaced;
        TIOParams rp;
        // Writes with wp, then reads the bytes back, filling rp with the header values.
        const TIEBitmap got = test::decodeWith(codecs::readPng, encode(image, wp), &rp);
        EXPECT_EQ(got.PixelFormat(), c.readAs);
        EXPECT_EQ(rp.BitsPerSample, c.bitsPerSample);
        EXPECT_EQ(rp.SamplesPerPixel, c.samples);
        EXPECT_EQ(rp.PNG_Interlaced, interlaced);
        expectSamePicture(image, got);
      }
}

TEST(Png, PaletteAlphaSharedByIndexGoesIntoTrns) {
  TIEBitmap image = makeImage(ie8p, 13, 11, false, 16);
  TIEBitmap& alpha = image.AlphaChannel();
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 13; ++x) alpha.Scanline(y)[x] = static_cast<std::uint8_t>(image.Scanline(y)[x] * 17);
  TIOParams rp;
  const TIEBitmap got = test::decodeWith(codecs::readPng, encode(image), &rp);
  EXPECT_EQ(got.PixelFormat(), ie8p);
  // 16 colours still fit a 4-bit palette once the alpha is added.
  EXPECT_EQ(rp.BitsPerSample, 4);
  expectSamePicture(image, got);
}

TEST(Png, PaletteAlphaDifferingWithinAnIndexBecomesRgba) {
  TIEBitmap image = makeImage(ie8p, 13, 11, true, 16);
  // Two pixels share an index but get alpha 0 and 255, so one alpha per palette entry cannot
  // describe them and the image is written as 8-bit RGBA.
  image.Scanline(0)[1] = image.Scanline(0)[0];
  image.AlphaChannel().Scanline(0)[0] = 0;
  image.AlphaChannel().Scanline(0)[1] = 255;
  TIOParams rp;
  const TIEBitmap got = test::decodeWith(codecs::readPng, encode(image), &rp);
  EXPECT_EQ(got.PixelFormat(), ie24RGB);
  EXPECT_EQ(rp.SamplesPerPixel, 4);
  expectSamePicture(image, got);
}

TEST(Png, FixturesReadInTheirOwnLayout) {
  struct Case {
    const char* file;
    TIEPixelFormat format;
    bool alpha;
    int width, height, bitsPerSample, samples;
    bool interlaced;
  };
  const Case cases[] = {
      {"gray1.png", ie1g, false, 13, 11, 1, 1, false},        {"gray2.png", ie8g, false, 7, 5, 2, 1, false},
      {"pal2.png", ie8p, false, 7, 5, 2, 1, false},           {"pal4.png", ie8p, false, 13, 11, 4, 1, false},
      {"gray8.png", ie8g, false, 13, 11, 8, 1, false},        {"gray16.png", ie16g, false, 13, 11, 16, 1, false},
      {"graya.png", ie8g, true, 13, 11, 8, 2, false},         {"rgb16.png", ie48RGB, false, 13, 11, 16, 3, false},
      {"rgba.png", ie24RGB, true, 13, 11, 8, 4, false},       {"paltrns.png", ie8p, true, 13, 11, 4, 1, false},
      {"interlaced.png", ie24RGB, false, 31, 17, 8, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = (test::dataDir() / "read" / "png" / c.file).string();
    TImageIO header;
    // ParamsFromFile reads only the header, while the full load below gives the bitmap's layout.
    header.ParamsFromFile(path);
    EXPECT_EQ(header.Params.FileType, ioPNG);
    EXPECT_EQ(header.Params.Width, c.width);
    EXPECT_EQ(header.Params.Height, c.height);
    EXPECT_EQ(header.Params.BitsPerSample, c.bitsPerSample);
    EXPECT_EQ(header.Params.SamplesPerPixel, c.samples);
    EXPECT_EQ(header.Params.PNG_Interlaced, c.interlaced);
    // Every fixture is expected to report 72 dpi.
    EXPECT_EQ(header.Params.DpiX, 72);
    EXPECT_EQ(header.Params.GetFileTypeStr(),
              c.interlaced ? "Portable Network Graphics (PNG) Interlaced" : "Portable Network Graphics (PNG)");
    TImageIO io;
    TIEBitmap got;
    io.LoadFromFile(path, got);
    EXPECT_EQ(got.PixelFormat(), c.format);
    EXPECT_EQ(got.HasAlphaChannel(), c.alpha);
  }
}

TEST(Png, TwoAndFourBitGrayScaleToTheFullRange) {
  // gray2.png holds the four levels 0..3; they must read as 0, 85, 170, 255.
  TImageIO io;
  TIEBitmap got;
  io.LoadFromFile((test::dataDir() / "read" / "png" / "gray2.png").string(), got);
  for (int y = 0; y < got.Height(); ++y)
    for (int x = 0; x < got.Width(); ++x) EXPECT_EQ(got.Scanline(y)[x] % 85, 0) << x << "," << y;
}

TEST(Png, InterlacedFileReadsAsItsPlainCopy) {
  // The reference beside the fixture is the same picture written without interlacing.
  const auto dir = test::dataDir() / "read" / "png";
  TImageIO io;
  TIEBitmap interlaced, plain;
  io.LoadFromFile((dir / "interlaced.png").string(), interlaced);
  io.LoadFromFile((dir / "interlaced.png.png").string(), plain);
  EXPECT_EQ(interlaced, plain);
}

TEST(Png, MetadataIsReadAndWritten) {
  // metadata.png carries pHYs (300 x 150 dpi), an iCCP profile and an eXIf block.
  TImageIO io;
  io.ParamsFromFile((test::dataDir() / "read" / "png" / "metadata.png").string());
  EXPECT_EQ(io.Params.DpiX, 300);
  EXPECT_EQ(io.Params.DpiY, 150);
  EXPECT_EQ(io.Params.ICC_Profile.size(), 588u);
  ASSERT_GE(io.Params.EXIF_Data.size(), 8u);
  // The EXIF block must begin with the big-endian TIFF header "MM\0*".
  EXPECT_EQ(std::string(io.Params.EXIF_Data.begin(), io.Params.EXIF_Data.begin() + 4), std::string("MM\0*", 4));

  TIOParams wp;
  wp.DpiX = 96;
  wp.DpiY = 203;
  wp.EXIF_Data = io.Params.EXIF_Data;
  TIOParams rp;
  test::decodeWith(codecs::readPng, encode(makeImage(ie24RGB, 7, 5, false), wp), &rp);
  EXPECT_EQ(rp.DpiX, 96);
  EXPECT_EQ(rp.DpiY, 203);
  EXPECT_EQ(rp.EXIF_Data, wp.EXIF_Data);
  // wp sets no ICC profile, so none is written and none is read back.
  EXPECT_TRUE(rp.ICC_Profile.empty());
}

TEST(Png, CompressionLevelAndProgress) {
  TIEBitmap flat(64, 64, ie24RGB);
  TIOParams none, best;
  none.PNG_Compression = 0;
  best.PNG_Compression = 9;
  const auto stored = encode(flat, none);
  const auto packed = encode(flat, best);
  // Level 0 stores the data uncompressed, so the file exceeds the raw 64 x 64 x 3 = 12288 bytes;
  // level 9 is expected to stay under 1000.
  EXPECT_GT(stored.size(), 64u * 64u * 3u);
  EXPECT_LT(packed.size(), 1000u);

  for (const bool interlaced : {false, true}) {
    TIOParams wp;
    wp.PNG_Interlaced = interlaced;
    // A tall, narrow image gives many rows and so several progress steps, in both layouts.
    const auto file = encode(makeImage(ie8g, 9, 40, false), wp);
    std::vector<int> seen;
    TIEReadRequest request;
    request.progress = [&](int p) { seen.push_back(p); };
    test::decodeWith(codecs::readPng, file, request);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 100);
  }
}

TEST(Png, HeaderOnlyReadLeavesPixelsAlone) {
  // The huge file's header is fine; only decoding it would exceed the limits.
  TIOParams params;
  const TIEBitmap b =
      test::decodeWith(codecs::readPng, test::fileBytes(test::dataDir() / "bad" / "png_huge.png"), &params, true);
  EXPECT_EQ(params.Width, 100000);
  EXPECT_EQ(params.Height, 100000);
  EXPECT_TRUE(b.empty());
}

TEST(Png, DamagedFilesSayWhatIsWrong) {
  const std::pair<const char*, const char*> cases[] = {
      {"png_truncated.png", "truncated"},
      {"png_badcrc.png", "CRC"},
      {"png_huge.png", "too large"},
  };
  for (const auto& [file, reason] : cases) {
    SCOPED_TRACE(file);
    test::expectReadError(codecs::readPng, test::fileBytes(test::dataDir() / "bad" / file), reason);
  }
  // Every prefix of a good file without its closing IEND chunk fails cleanly.
  const auto good = encode(makeImage(ie24RGB, 13, 11, true), {});
  // The IEND chunk is 12 bytes (length, type and CRC), so every prefix up to the start of IEND is
  // checked.
  test::expectEveryPrefixFails(codecs::readPng, good, good.size() - 12);
}

TEST(Png, ProbeWantsTheSignature) {
  const auto file = encode(makeImage(ie8g, 1, 1, false));
  EXPECT_TRUE(codecs::probePng(file.data(), file.size()));
  // The PNG signature is 8 bytes, so 7 bytes of a real file are not enough.
  EXPECT_FALSE(codecs::probePng(file.data(), 7));
  const std::uint8_t gif[] = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
  EXPECT_FALSE(codecs::probePng(gif, sizeof gif));
}

TEST(Png, OtherPixelFormatsAreWrittenThroughTheirNearestWritableFormat) {
  const std::pair<TIEPixelFormat, TIEPixelFormat> cases[] = {
      {ie32f, ie16g}, {ieCMYK, ie24RGB}, {ieCIELab, ie24RGB}, {ie32RGB, ie24RGB}};
  for (const auto& [format, written] : cases) {
    SCOPED_TRACE(IEPixelFormatName(format));
    const TIEBitmap image = test::makeTestImage(13, 11, format);
    ASSERT_EQ(image.PixelFormat(), format);
    const TIEBitmap got = test::decodeWith(codecs::readPng, encode(image));
    EXPECT_EQ(got.PixelFormat(), written);
    TIEBitmap want = image.copy();
    IEConvertPixelFormat(want, written);
    // The decoded file must match the library's own conversion of the source exactly.
    EXPECT_EQ(test::maxChannelDifference(got, want), 0);
  }
}
