// GIF reading and writing: round trips of every pixel format, colour reduction, the first
// frame on its screen, transparency, interlacing and damaged files.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "imaging/IEError.h"
#include "imaging/PixelConvert.h"
#include "imaging/TestSupport.h"
#include "imaging/codecs/Codecs.h"
#include "imaging/io/ImageIO.h"

using namespace pictaro;

namespace {

// Calls the GIF writer directly, with interlacing as the only parameter that is set.
std::vector<std::uint8_t> encode(const TIEBitmap& b, bool interlaced = false) {
  TIOParams params;
  params.GIF_Interlaced = interlaced;
  std::vector<std::uint8_t> out;
  codecs::writeGif(b, params, out);
  return out;
}

// Pixels drawn from `colours` distinct values; with alpha, about a third of them see-through.
TIEBitmap makeImage(TIEPixelFormat format, int w, int h, bool alpha, int colours) {
  // Every format gets the same palette, but only ie8p reads it.
  TIEBitmap b(w, h, format);
  for (int i = 0; i < 256; ++i)
    b.Palette()[i] =
        TRGB{static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 11)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Taking noise modulo colours keeps at most `colours` distinct values.
      const std::uint32_t v = test::noise(x, y, format) % static_cast<std::uint32_t>(colours);
      std::uint8_t* row = b.Scanline(y);
      switch (format) {
        case ie1g: b.setBit(x, y, v & 1); break;
        case ie8p:
        case ie8g: row[x] = static_cast<std::uint8_t>(v); break;
        case ie24RGB:
          // The blue-slot byte is v itself. Since v < 256, distinct values give distinct 24-bit
          // colours.
          row[3 * x] = static_cast<std::uint8_t>(v * 37);
          row[3 * x + 1] = static_cast<std::uint8_t>(v * 91);
          row[3 * x + 2] = static_cast<std::uint8_t>(v);
          break;
        default: break;
      }
    }
  if (alpha) {
    TIEBitmap& a = b.AlphaChannel();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) a.Scanline(y)[x] = static_cast<std::uint8_t>(test::noise(x, y, 7) % 3 ? 200 : 40);
  }
  return b;
}

// Maps the four test formats to RGB and returns black for any other format.
TRGB colourAt(const TIEBitmap& b, int x, int y) {
  const std::uint8_t* row = b.Scanline(y);
  switch (b.PixelFormat()) {
    case ie1g: return b.getBit(x, y) ? TRGB{255, 255, 255} : TRGB{};
    case ie8g: return TRGB{row[x], row[x], row[x]};
    case ie8p: return b.Palette()[row[x]];
    case ie24RGB: return TRGB{row[3 * x], row[3 * x + 1], row[3 * x + 2]};
    default: return {};
  }
}

// With no alpha channel, every pixel counts as opaque.
bool opaque(const TIEBitmap& b, int x, int y) {
  return !b.HasAlphaChannel() || b.AlphaChannelOrNull()->Scanline(y)[x] >= 128;
}

// The colour map size the file declares (global map, from the screen descriptor).
int globalMapSize(const std::vector<std::uint8_t>& file) { return 2 << (file[10] & 7); }

}  // namespace

TEST(Gif, EveryPixelFormatRoundTripsExactlyWithinTheColourLimit) {
  const std::pair<TIEPixelFormat, int> cases[] = {{ie1g, 2},   {ie8g, 256},   {ie8p, 3},
                                                  {ie8p, 200}, {ie24RGB, 17}, {ie24RGB, 256}};
  const int sizes[][2] = {{1, 1}, {7, 5}, {13, 11}, {31, 17}};
  for (const auto& [format, colours] : cases)
    for (const auto& size : sizes)
      for (const bool alpha : {false, true})
        for (const bool interlaced : {false, true}) {
          const int w = size[0], h = size[1];
          SCOPED_TRACE(std::string(IEPixelFormatName(format)) + " " + std::to_string(colours) + " colours " +
                       std::to_string(w) + "x" + std::to_string(h) + (alpha ? " alpha" : "") +
                       (interlaced ? " interlaced" : ""));
          const TIEBitmap image = makeImage(format, w, h, alpha, colours);
          const auto file = encode(image, interlaced);
          TIOParams rp;
          const TIEBitmap got = test::decodeWith(codecs::readGif, file, &rp);
          // The reader always returns a palette image.
          ASSERT_EQ(got.PixelFormat(), ie8p);
          ASSERT_EQ(got.Width(), w);
          ASSERT_EQ(got.Height(), h);
          EXPECT_EQ(rp.GIF_Interlaced, interlaced);
          // BitsPerSample is log2 of the global map size, so 3 bits means 8 entries.
          EXPECT_EQ(1 << rp.BitsPerSample, globalMapSize(file));
          bool anyClear = false;
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
              const bool visible = opaque(image, x, y);
              anyClear |= !visible;
              ASSERT_EQ(opaque(got, x, y), visible) << x << "," << y;
              // A see-through pixel only has to stay see-through. Its colour is free.
              if (!visible) continue;
              ASSERT_EQ(colourAt(got, x, y), colourAt(image, x, y)) << x << "," << y;
            }
          // An alpha channel comes back only when at least one pixel was clear.
          EXPECT_EQ(got.HasAlphaChannel(), anyClear);
        }
}

TEST(Gif, ColourMapIsTheSmallestThatHoldsTheImage) {
  struct Case {
    const char* name;
    TIEBitmap image;
    int mapSize;
  };
  // The 24-bit values go only into byte 1 of each pixel, so distinct values stay distinct colours.
  auto filled = [](TIEPixelFormat format, std::initializer_list<int> values, bool clearLast) {
    TIEBitmap b(static_cast<int>(values.size()), 1, format);
    int x = 0;
    for (const int v : values) {
      if (format == ie1g)
        b.setBit(x, 0, v);
      else if (format == ie24RGB)
        b.Scanline(0)[3 * x + 1] = static_cast<std::uint8_t>(v);
      else
        b.Scanline(0)[x] = static_cast<std::uint8_t>(v);
      ++x;
    }
    // Only the last pixel is made clear, so one map entry is needed for transparency.
    if (clearLast) b.AlphaChannel().Scanline(0)[x - 1] = 0;
    return b;
  };
  // The map is the smallest power of two that holds the colours plus one transparent entry. For
  // example, {0,2,1,3} plus a clear pixel needs 5 entries, which gives 8. Gray keeps its levels as
  // indices, so index 9 needs 10 entries, which gives 16.
  Case cases[] = {
      {"1-bit", filled(ie1g, {0, 1}, false), 2},
      {"1-bit, transparent", filled(ie1g, {0, 1, 1}, true), 4},
      {"palette 0..2", filled(ie8p, {0, 2, 1}, false), 4},
      {"palette 0..2, transparent", filled(ie8p, {0, 2, 1, 0}, true), 4},
      {"palette 0..3, transparent", filled(ie8p, {0, 2, 1, 3, 0}, true), 8},
      {"gray up to 9", filled(ie8g, {9, 0}, false), 16},
      {"five colours", filled(ie24RGB, {1, 2, 3, 4, 5}, false), 8},
      {"eight colours, transparent", filled(ie24RGB, {1, 2, 3, 4, 5, 6, 7, 8, 9}, true), 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(globalMapSize(encode(c.image)), c.mapSize);
  }
}

TEST(Gif, ManyColoursReduceToTheNearestOf256) {
  // A smooth 64 x 64 field of 4096 colours.
  TIEBitmap image(64, 64, ie24RGB);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      std::uint8_t* p = image.Scanline(y) + 3 * x;
      p[0] = static_cast<std::uint8_t>(x * 4);
      p[1] = static_cast<std::uint8_t>(y * 4);
      p[2] = static_cast<std::uint8_t>((x + y) * 2);
    }
  for (const bool alpha : {false, true}) {
    SCOPED_TRACE(alpha ? "with transparency" : "opaque");
    TIEBitmap source = image.copy();
    // One clear pixel at (0, 0), which takes a palette entry away from the 4096 colours.
    if (alpha) source.AlphaChannel().Scanline(0)[0] = 0;
    const TIEBitmap got = test::decodeWith(codecs::readGif, encode(source));
    // The reader's transparent index is read from that same pixel.
    const int transparentIndex = alpha ? got.Scanline(0)[0] : -1;
    std::set<int> used;
    int worst = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        if (!opaque(got, x, y)) continue;
        const int index = got.Scanline(y)[x];
        used.insert(index);
        const TRGB want = colourAt(source, x, y);
        auto distance = [&](const TRGB& c) {
          return (c.r - want.r) * (c.r - want.r) + (c.g - want.g) * (c.g - want.g) + (c.b - want.b) * (c.b - want.b);
        };
        const int d = distance(got.Palette()[index]);
        // Each opaque pixel must map to the nearest palette entry in squared distance. The
        // transparent index is left out of that search.
        for (int other = 0; other < 256; ++other) {
          if (other == transparentIndex) continue;
          ASSERT_LE(d, distance(got.Palette()[other])) << x << "," << y;
        }
        worst = std::max(worst, d);
      }
    // When one entry is reserved for transparency, only 255 entries remain for colours.
    EXPECT_LE(used.size(), alpha ? 255u : 256u);
    EXPECT_GT(used.size(), 200u);
    // The bound 12 * 12 * 3 = 432 is a squared error of 12 in every channel.
    EXPECT_LT(worst, 12 * 12 * 3);
    EXPECT_EQ(got.HasAlphaChannel(), alpha);
  }
}

TEST(Gif, FullPaletteWithTransparencyIsReducedToMakeRoom) {
  TIEBitmap image(16, 16, ie8p);
  // There are 256 indices, each used once and each with its own green level i.
  for (int i = 0; i < 256; ++i) {
    image.Palette()[i] = TRGB{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), 0};
    image.Scanline(i / 16)[i % 16] = static_cast<std::uint8_t>(i);
  }
  // Making index 51 clear means 257 entries would be needed, so the colours must be reduced. A
  // green error of 1 is allowed.
  image.AlphaChannel().Scanline(3)[3] = 0;
  const TIEBitmap got = test::decodeWith(codecs::readGif, encode(image));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      ASSERT_EQ(opaque(got, x, y), !(x == 3 && y == 3));
      if (!opaque(got, x, y)) continue;
      EXPECT_LE(std::abs(colourAt(got, x, y).g - colourAt(image, x, y).g), 1);
    }
}

TEST(Gif, FixturesReadTheFirstFrameOnItsScreen) {
  struct Case {
    const char* file;
    int width, height, bitsPerSample;
    bool interlaced, alpha;
    const char* typeText;
  };
  const Case cases[] = {
      {"interlaced.gif", 31, 17, 6, true, false, "CompuServe Bitmap (GIF) Interlaced"},
      {"transparent.gif", 13, 11, 4, false, true, "CompuServe Bitmap (GIF)"},
      {"smallframe.gif", 13, 11, 3, false, false, "CompuServe Bitmap (GIF)"},
      {"smallframe_transparent.gif", 13, 11, 3, false, true, "CompuServe Bitmap (GIF)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = (test::dataDir() / "read" / "gif" / c.file).string();
    // A header-only read, which is compared against the values in the table.
    TImageIO header;
    header.ParamsFromFile(path);
    EXPECT_EQ(header.Params.FileType, ioGIF);
    EXPECT_EQ(header.Params.Width, c.width);
    EXPECT_EQ(header.Params.Height, c.height);
    EXPECT_EQ(header.Params.BitsPerSample, c.bitsPerSample);
    EXPECT_EQ(header.Params.SamplesPerPixel, 1);
    EXPECT_EQ(header.Params.DpiX, 72);
    EXPECT_EQ(header.Params.DpiY, 72);
    EXPECT_EQ(header.Params.GIF_Interlaced, c.interlaced);
    EXPECT_EQ(header.Params.GetFileTypeStr(), c.typeText);
    TImageIO io;
    TIEBitmap got;
    io.LoadFromFile(path, got);
    EXPECT_EQ(got.PixelFormat(), ie8p);
    EXPECT_EQ(got.HasAlphaChannel(), c.alpha);
  }
}

TEST(Gif, OutsideTheFrameIsBackgroundOrTransparent) {
  // Both fixtures place a 7 x 5 frame at (3, 2) on a 13 x 11 screen whose background index is 0.
  for (const bool transparent : {false, true}) {
    SCOPED_TRACE(transparent ? "transparent" : "opaque");
    const char* name = transparent ? "smallframe_transparent.gif" : "smallframe.gif";
    const TIEBitmap got = test::decodeWith(codecs::readGif, test::fileBytes(test::dataDir() / "read" / "gif" / name));
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 13; ++x) {
        // The frame covers x 3..9 and y 2..6.
        const bool inside = x >= 3 && x < 10 && y >= 2 && y < 7;
        if (inside) continue;
        // Pixels off the frame get the background index 0, and they are clear only in the
        // transparent fixture.
        EXPECT_EQ(got.Scanline(y)[x], 0) << x << "," << y;
        EXPECT_EQ(opaque(got, x, y), !transparent) << x << "," << y;
      }
  }
}

TEST(Gif, DamagedFilesSayWhatIsWrong) {
  const std::pair<const char*, const char*> cases[] = {
      {"gif_truncated.gif", "truncated"},
      {"gif_huge.gif", "too large"},
  };
  for (const auto& [file, reason] : cases) {
    SCOPED_TRACE(file);
    // Each damaged file must fail with a message containing its reason text.
    test::expectReadError(codecs::readGif, test::fileBytes(test::dataDir() / "bad" / file), reason);
  }
  // The huge file's header alone reads fine.
  TIOParams params;
  // The final true reads only the header, which succeeds even for the huge file.
  test::decodeWith(codecs::readGif, test::fileBytes(test::dataDir() / "bad" / "gif_huge.gif"), &params, true);
  EXPECT_EQ(params.Width, 65535);

  // Every prefix of a good file fails cleanly; so does a file without any colour map.
  const auto good = encode(makeImage(ie24RGB, 13, 11, true, 40), true);
  test::expectEveryPrefixFails(codecs::readGif, good, good.size() - 1);
  std::vector<std::uint8_t> noMap = encode(makeImage(ie8g, 3, 3, false, 2));
  noMap[10] &= 0x7F;  // drop the global map flag, leaving its bytes to be misread as records
  // The map bytes start at 13, after the 6-byte signature and the 7-byte screen descriptor. The
  // size bits in byte 10 survive the flag being cleared, so globalMapSize still gives the count of
  // 3-byte entries to erase.
  noMap.erase(noMap.begin() + 13, noMap.begin() + 13 + 3 * globalMapSize(noMap));
  EXPECT_THROW(test::decodeWith(codecs::readGif, noMap), IEReadError);
}

TEST(Gif, ProbeWantsEitherVersion) {
  const std::uint8_t a[] = {'G', 'I', 'F', '8', '7', 'a'}, b[] = {'G', 'I', 'F', '8', '9', 'a'},
                     c[] = {'G', 'I', 'F', '8', '8', 'a'};
  EXPECT_TRUE(codecs::probeGif(a, 6));
  EXPECT_TRUE(codecs::probeGif(b, 6));
  EXPECT_FALSE(codecs::probeGif(c, 6));
  // Five bytes cannot hold the whole signature, so the probe rejects them.
  EXPECT_FALSE(codecs::probeGif(b, 5));
}

TEST(Gif, OtherPixelFormatsAreWrittenAsColour) {
  for (const TIEPixelFormat format : {ie16g, ie32f, ieCMYK, ie48RGB, ieCIELab, ie32RGB}) {
    SCOPED_TRACE(IEPixelFormatName(format));
    // Few enough colours that the file keeps them exactly.
    TIEBitmap image = makeImage(ie24RGB, 13, 11, false, 40);
    IEConvertPixelFormat(image, format);
    ASSERT_EQ(image.PixelFormat(), format);
    const TIEBitmap got = test::decodeWith(codecs::readGif, encode(image));
    TIEBitmap want = image.copy();
    // The reference is the converted image taken back to 24-bit, so only the writer's own loss
    // could show up here.
    IEConvertPixelFormat(want, ie24RGB);
    EXPECT_EQ(test::maxChannelDifference(got, want), 0);
  }
}
