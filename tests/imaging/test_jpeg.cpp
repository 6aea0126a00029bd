// JPEG codec, EXIF block handling and ICC conversion.

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/IEError.h"
#include "imaging/PixelConvert.h"
#include "imaging/TestIcc.h"
#include "imaging/TestSupport.h"
#include "imaging/codecs/Codecs.h"
#include "imaging/codecs/Exif.h"
#include "imaging/codecs/Icc.h"
#include "imaging/io/ImageIO.h"

using namespace pictaro;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Writes the bitmap with only quality and resolution set, leaving every other TIOParams field at
// its default, so tests can compare sizes or feed the bytes straight back to readJpeg.
Bytes encode(const TIEBitmap& b, int quality = 90, int dpiX = 72, int dpiY = 72) {
  TIOParams p;
  p.JPEG_Quality = quality;
  p.DpiX = dpiX;
  p.DpiY = dpiY;
  Bytes out;
  codecs::writeJpeg(b, p, out);
  return out;
}

// Copies the bytes into a std::string, the form test::writeBytes takes, so a file on disk holds
// exactly the encoded stream.
void writeFile(const std::string& name, const Bytes& b) { test::writeBytes(name, std::string(b.begin(), b.end())); }

// Channel bytes compared in the bitmaps' own (equal) format.
struct Diff {
  // Largest absolute difference between any two matching channel bytes.
  int max = 0;
  // Average absolute difference over every channel byte of every row.
  double mean = 0;
};
// Format and size mismatches are reported with EXPECT rather than ASSERT, so the byte loop still
// runs and the test reports every mismatch at once.
Diff compare(const TIEBitmap& a, const TIEBitmap& b) {
  EXPECT_EQ(a.PixelFormat(), b.PixelFormat());
  EXPECT_EQ(a.Width(), b.Width());
  EXPECT_EQ(a.Height(), b.Height());
  Diff d;
  // Bytes per row that carry pixels, e.g. 13 pixels of 24 bits give 39; row padding beyond that is
  // never read.
  const int n = a.Width() * a.BitsPerPixel() / 8;
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int i = 0; i < n; ++i) {
      const int v = std::abs(a.Scanline(y)[i] - b.Scanline(y)[i]);
      d.max = std::max(d.max, v);
      sum += v;
    }
  // Divides by bytes per row times rows, so a 13x11 RGB pair averages over 39 * 11 = 429 values.
  d.mean = sum / (double(n) * a.Height());
  return d;
}

// A smooth picture (JPEG keeps it well): gentle ramps with a little texture.
TIEBitmap smoothImage(int w, int h, TIEPixelFormat f = ie24RGB) {
  TIEBitmap b(w, h, f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Red climbs with x and wraps every 45 columns, green falls with y and wraps every 50 rows,
      // and blue varies by at most 6 along diagonals, giving texture without sharp edges that
      // would make JPEG errors large.
      const int r = 40 + (4 * x) % 180, g = 200 - (3 * y) % 150, bl = 90 + (x + y) % 7;
      std::uint8_t* p = b.Scanline(y);
      // Gray pixels take the average of the red and green ramps; colour pixels are written blue,
      // green, red at byte offsets 0, 1 and 2.
      if (f == ie8g)
        p[x] = static_cast<std::uint8_t>((r + g) / 2);
      else
        p[3 * x] = static_cast<std::uint8_t>(bl), p[3 * x + 1] = static_cast<std::uint8_t>(g),
              p[3 * x + 2] = static_cast<std::uint8_t>(r);
    }
  return b;
}

// Every pixel gets the first three bytes of c in memory order, so the TRGB field order decides
// which byte lands where.
TIEBitmap filled(int w, int h, TRGB c) {
  TIEBitmap b(w, h, ie24RGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) std::memcpy(b.Scanline(y) + 3 * x, &c, 3);
  return b;
}

// Inserts a marker segment right after SOI and the JFIF APP0 segment.
Bytes insertSegment(const Bytes& jpeg, std::uint8_t marker, const Bytes& payload) {
  std::size_t at = 2;
  // A JFIF APP0 segment at offset 2 is skipped: its two marker bytes sit at 2..3 and its length at
  // 4..5 counts itself, so the segment ends at 4 + length, e.g. length 16 puts the insertion point
  // at 20.
  if (jpeg[2] == 0xFF && jpeg[3] == 0xE0) at = 4 + (jpeg[4] << 8 | jpeg[5]);
  // The big-endian length field counts its own two bytes plus the payload, so a 100-byte payload
  // is written as 102.
  Bytes seg = {0xFF, marker, static_cast<std::uint8_t>((payload.size() + 2) >> 8),
               static_cast<std::uint8_t>((payload.size() + 2) & 0xFF)};
  seg.insert(seg.end(), payload.begin(), payload.end());
  // Output is the prefix up to the insertion point, the new segment, then the rest of the original
  // stream unchanged.
  Bytes out(jpeg.begin(), jpeg.begin() + at);
  out.insert(out.end(), seg.begin(), seg.end());
  out.insert(out.end(), jpeg.begin() + at, jpeg.end());
  return out;
}

// Wraps a TIFF-structured block in an APP1 segment with the six-byte Exif identifier in front;
// TIFF offsets inside the block stay relative to its own header.
Bytes withExif(const Bytes& jpeg, const Bytes& block) {
  Bytes payload = {'E', 'x', 'i', 'f', 0, 0};
  payload.insert(payload.end(), block.begin(), block.end());
  return insertSegment(jpeg, 0xE1, payload);
}

// Counts APP1 segments whose payload starts with the Exif identifier, looking only at the header
// segments before image data.
int countExifSegments(const Bytes& jpeg) {
  int n = 0;
  // The walk starts after SOI and stops at the SOS marker (0xDA), at a byte that is not a marker
  // prefix, or when fewer than four bytes remain for a marker and length.
  for (std::size_t pos = 2; pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF && jpeg[pos + 1] != 0xDA;) {
    const std::size_t len = jpeg[pos + 2] << 8 | jpeg[pos + 3];
    if (jpeg[pos + 1] == 0xE1 && std::memcmp(&jpeg[pos + 4], "Exif\0\0", 6) == 0) ++n;
    // Moves past two marker bytes plus the length, which already includes the length field itself.
    pos += 2 + len;
  }
  return n;
}

// A TIFF-structured EXIF block written by hand, in either byte order.
struct ExifSpec {
  // Chooses the MM (big-endian) header and byte order for every value instead of II.
  bool bigEndian = false;
  int orientation = 0;           // 0 = no tag
  std::string description = {};  // ImageDescription, empty = no tag
  // The same numerator is used for both axes, each stored as the rational xres/1.
  std::uint32_t xres = 0;        // XResolution/YResolution numerator over 1, 0 = no tags
  int resolutionUnit = 0;        // 0 = no tag
  // When non-empty, IFD0 links to an IFD1 that points at these bytes as a JPEG thumbnail.
  Bytes thumbnail = {};          // IFD1 JPEG, empty = no IFD1
};

// Builds IFD0 from the spec, optionally IFD1, and returns header, directories, out-of-line values
// and thumbnail in one buffer with offsets counted from the buffer's start.
Bytes buildExif(const ExifSpec& s) {
  struct Tag {
    std::uint16_t tag, type;
    std::uint32_t count;
    // Already encoded in the block's byte order; values of four bytes or less are stored in the
    // entry itself, longer ones out of line.
    Bytes value;  // raw bytes in file order
  };
  auto u16 = [&](std::uint32_t v) {
    return s.bigEndian ? Bytes{std::uint8_t(v >> 8), std::uint8_t(v)} : Bytes{std::uint8_t(v), std::uint8_t(v >> 8)};
  };
  auto u32 = [&](std::uint32_t v) {
    return s.bigEndian ? Bytes{std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)}
                       : Bytes{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
  };
  // Takes its first argument by value and returns it extended, so nested calls build a new buffer
  // without touching the operands.
  auto cat = [](Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Tags are pushed in ascending tag number (0x010E, 0x0112, 0x011A, 0x011B, 0x0128), the order
  // TIFF directories keep.
  std::vector<Tag> ifd0, ifd1;
  if (!s.description.empty()) {
    Bytes v(s.description.begin(), s.description.end());
    v.push_back(0);
    // Type 2 is ASCII; the count includes the terminating zero, so "x" is stored as two bytes.
    ifd0.push_back({0x010E, 2, std::uint32_t(v.size()), v});
  }
  // A SHORT value is left-justified in the four-byte field, followed by a zero SHORT as padding.
  if (s.orientation) ifd0.push_back({0x0112, 3, 1, cat(u16(s.orientation), u16(0))});
  if (s.xres) {
    // Type 5 is RATIONAL: eight bytes, numerator then denominator, so it always goes out of line.
    ifd0.push_back({0x011A, 5, 1, cat(u32(s.xres), u32(1))});
    ifd0.push_back({0x011B, 5, 1, cat(u32(s.xres), u32(1))});
  }
  if (s.resolutionUnit) ifd0.push_back({0x0128, 3, 1, cat(u16(s.resolutionUnit), u16(0))});

  Bytes out = s.bigEndian ? Bytes{'M', 'M', 0, 42} : Bytes{'I', 'I', 42, 0};
  // IFD0 starts right after the eight-byte header.
  out = cat(out, u32(8));
  // Appends one directory at the current end of out, followed by its out-of-line values.
  auto writeIfd = [&](std::vector<Tag>& tags, bool hasNext) {
    const std::size_t start = out.size();
    // Out-of-line data begins after the two-byte entry count, 12 bytes per entry and the four-byte
    // next-IFD offset; with three tags and a directory at offset 8 that is 8 + 2 + 36 + 4 = 50.
    std::size_t data = start + 2 + tags.size() * 12 + 4;
    Bytes entries = u16(std::uint32_t(tags.size())), extra;
    for (Tag& t : tags) {
      entries = cat(entries, cat(u16(t.tag), cat(u16(t.type), u32(t.count))));
      if (t.value.size() <= 4) {
        // Short values are padded with zeros to exactly four bytes so every entry stays 12 bytes
        // long.
        t.value.resize(4, 0);
        entries = cat(entries, t.value);
      } else {
        // Longer values get the offset where they will land in the data area, advancing by the
        // size of each value already placed there.
        entries = cat(entries, u32(std::uint32_t(data + extra.size())));
        extra = cat(extra, t.value);
      }
    }
    // The next directory, when there is one, is written right after this one's data, so its offset
    // is the end of that data.
    const std::uint32_t next = hasNext ? std::uint32_t(data + extra.size()) : 0;
    out = cat(out, cat(cat(entries, u32(next)), extra));
  };
  writeIfd(ifd0, !s.thumbnail.empty());
  if (!s.thumbnail.empty()) {
    // IFD1 has three entries whose values all fit inline and has no next pointer, so the thumbnail
    // starts right after its 2 + 36 + 4 bytes.
    const std::uint32_t thumbAt = std::uint32_t(out.size() + 2 + 3 * 12 + 4);
    // Compression 6 marks the IFD1 image as JPEG; 0x0201 and 0x0202 give its offset and byte
    // length.
    ifd1.push_back({0x0103, 3, 1, cat(u16(6), u16(0))});
    ifd1.push_back({0x0201, 4, 1, u32(thumbAt)});
    ifd1.push_back({0x0202, 4, 1, u32(std::uint32_t(s.thumbnail.size()))});
    writeIfd(ifd1, false);
    // Appended last, so the offset computed above points exactly at its first byte.
    out = cat(out, s.thumbnail);
  }
  return out;
}

// The profile as bytes; the profile itself is closed.
using test::linearRgbProfile;
using test::profileBytes;

// A gray profile with D50 white and gamma 1.0; the tone curve is freed once the profile has been
// serialised.
Bytes linearGrayProfile() {
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  const Bytes out = profileBytes(cmsCreateGrayProfile(cmsD50_xyY(), linear));
  cmsFreeToneCurve(linear);
  return out;
}

// A CMYK output profile whose colours are neutral: lightness falls with the amount of ink.
Bytes neutralCmykProfile() {
  cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
  // Device class, colour space and PCS together make this a CMYK-to-Lab output profile.
  cmsSetProfileVersion(p, 2.1);  // a plain CLUT fits a v2 lut16 tag
  cmsSetDeviceClass(p, cmsSigOutputClass);
  cmsSetColorSpace(p, cmsSigCmykData);
  cmsSetPCS(p, cmsSigLabData);
  cmsPipeline* lut = cmsPipelineAlloc(nullptr, 4, 3);
  // A CLUT stage with two grid points per input, mapping four inks to three Lab outputs, so only
  // the corner values are sampled and the rest is interpolated.
  cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 2, 4, 3, nullptr);
  cmsStageSampleCLut16bit(
      clut,
      [](const cmsUInt16Number in[], cmsUInt16Number out[], void*) -> cmsInt32Number {
        // cmy is the mean of the three colour inks and k the black ink, each from 0 to 1;
        // lightness is (1 - cmy)(1 - k), so no ink gives L* 100 and full black gives 0.
        const double cmy = (in[0] + in[1] + in[2]) / (3.0 * 65535), k = in[3] / 65535.0;
        out[0] = static_cast<cmsUInt16Number>(65535 * (1 - cmy) * (1 - k));  // L* 0..100
        out[1] = out[2] = 0x8080;                                            // a* = b* = 0
        return TRUE;
      },
      nullptr, 0);
  cmsPipelineInsertStage(lut, cmsAT_BEGIN, clut);
  // The pipeline becomes the AToB0 tag, the device-to-PCS direction used when converting CMYK to
  // sRGB.
  cmsWriteTag(p, cmsSigAToB0Tag, lut);
  cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  cmsPipelineFree(lut);
  return profileBytes(p);
}

Bytes iccSegment(const Bytes& profile) {
  // APP2 payload: the ICC identifier with its terminating zero, then chunk number 1 of 1 chunks,
  // then the whole profile.
  Bytes payload = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 1};
  payload.insert(payload.end(), profile.begin(), profile.end());
  return payload;
}

// Reads the three bytes of a 24-bit pixel into a TRGB in memory order.
TRGB pixel(const TIEBitmap& b, int x, int y) {
  TRGB c;
  std::memcpy(&c, b.Scanline(y) + 3 * x, 3);
  return c;
}

std::filesystem::path fixture(const std::string& name) { return test::dataDir() / "read" / "jpeg" / name; }

}  // namespace

// ---- Codec --------------------------------------------------------------------------------

TEST(JpegCodec, RoundTripsAtOddSizes) {
  struct Case {
    int w, h;
    TIEPixelFormat format;
  };
  for (const Case& c : {Case{1, 1, ie24RGB}, Case{7, 5, ie24RGB}, Case{13, 11, ie24RGB}, Case{33, 17, ie24RGB},
                        Case{1, 1, ie8g}, Case{7, 5, ie8g}, Case{33, 17, ie8g}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + IEPixelFormatName(c.format));
    const TIEBitmap src = smoothImage(c.w, c.h, c.format);
    TIOParams p;
    // Quality 95 keeps the loss within the bounds checked below for this smooth picture.
    const TIEBitmap got = test::decodeWith(codecs::readJpeg, encode(src, 95), &p);
    ASSERT_EQ(got.PixelFormat(), c.format);  // gray stays gray
    EXPECT_EQ(p.SamplesPerPixel, c.format == ie8g ? 1 : 3);
    const Diff d = compare(src, got);
    EXPECT_LE(d.max, 12);
    EXPECT_LE(d.mean, 3.0);
  }
}

TEST(JpegCodec, OtherFormatsAreWrittenAsGrayOrColour) {
  struct Case {
    TIEPixelFormat format, written;
  };
  // Each source format is converted first, then the decoded result is compared with the same
  // source converted to the format the codec writes.
  for (const Case& c : {Case{ie1g, ie8g}, Case{ie16g, ie8g}, Case{ie32f, ie8g}, Case{ie8p, ie24RGB},
                        Case{ieCMYK, ie24RGB}, Case{ie48RGB, ie24RGB}, Case{ie32RGB, ie24RGB}}) {
    SCOPED_TRACE(IEPixelFormatName(c.format));
    TIEBitmap src = smoothImage(13, 11);
    IEConvertPixelFormat(src, c.format);
    ASSERT_EQ(src.PixelFormat(), c.format);
    const TIEBitmap got = test::decodeWith(codecs::readJpeg, encode(src, 100));
    ASSERT_EQ(got.PixelFormat(), c.written);
    TIEBitmap want = src.copy();
    IEConvertPixelFormat(want, c.written);
    // One-bit and paletted sources get a looser mean bound of 12.
    EXPECT_LE(compare(want, got).mean, c.format == ie1g || c.format == ie8p ? 12.0 : 3.0);
  }
}

TEST(JpegCodec, QualityChangesTheSizeAndIsClamped) {
  const TIEBitmap img = test::makeTestImage(64, 48);
  const std::size_t q10 = encode(img, 10).size(), q50 = encode(img, 50).size(), q95 = encode(img, 95).size();
  EXPECT_LT(q10, q50);
  EXPECT_LT(q50, q95);
  // Out-of-range qualities are clamped: 0 yields the same bytes as 1, and 500 the same as 100.
  EXPECT_EQ(encode(img, 0), encode(img, 1));
  EXPECT_EQ(encode(img, 500), encode(img, 100));
}

TEST(JpegCodec, ResolutionTravelsInTheJfifHeader) {
  TIOParams p;
  const Bytes file = encode(smoothImage(9, 9), 90, 300, 150);
  test::decodeWith(codecs::readJpeg, file, &p);
  EXPECT_EQ(p.DpiX, 300);
  EXPECT_EQ(p.DpiY, 150);

  // Dots per centimetre: 118 / cm = 299.72 dpi.
  Bytes perCm = file;
  // JFIF layout after SOI: APP0 marker at 2, length at 4, identifier at 6..10, version at 11..12,
  // units at 13, then big-endian X and Y densities at 14..17.
  ASSERT_EQ(std::memcmp(&perCm[6], "JFIF", 5), 0);
  // Unit 2 is dots per centimetre: 118 * 2.54 = 299.72, which the reader rounds to 300.
  perCm[13] = 2;
  perCm[14] = 0, perCm[15] = 118, perCm[16] = 0, perCm[17] = 118;
  test::decodeWith(codecs::readJpeg, perCm, &p);
  EXPECT_EQ(p.DpiX, 300);
  EXPECT_EQ(p.DpiY, 300);

  // No unit: the EXIF resolution counts (in inches, or centimetres), else 72.
  Bytes noUnit = file;
  // Unit 0 leaves the densities as an aspect ratio only, so the reader falls back to 72 when there
  // is no EXIF.
  noUnit[13] = 0;
  test::decodeWith(codecs::readJpeg, noUnit, &p);
  EXPECT_EQ(p.DpiX, 72);
  test::decodeWith(codecs::readJpeg, withExif(noUnit, buildExif({.xres = 240, .resolutionUnit = 2})), &p);
  EXPECT_EQ(p.DpiX, 240);
  // EXIF unit 3 is centimetres: 100 per cm * 2.54 = 254 dpi, read here from a big-endian block.
  test::decodeWith(codecs::readJpeg, withExif(noUnit, buildExif({.bigEndian = true, .xres = 100, .resolutionUnit = 3})),
                   &p);
  EXPECT_EQ(p.DpiY, 254);
}

TEST(JpegCodec, ParamsOnlyReadsTheHeader) {
  struct Case {
    const char* file;
    int w, h, samples;
    const char* type;
  };
  for (const Case& c :
       {Case{"baseline.jpg", 13, 11, 3, "JPEG Bitmap (JPG) YCbCr"},
        Case{"progressive.jpg", 17, 13, 3, "JPEG Bitmap (JPG) YCbCr"},
        Case{"gray.jpg", 13, 11, 1, "JPEG Bitmap (JPG) Gray level"},
        Case{"cmyk.jpg", 7, 5, 4, "JPEG Bitmap (JPG) CMYK"}, Case{"ycck.jpg", 7, 5, 4, "JPEG Bitmap (JPG) YCbCrK"},
        Case{"rgb.jpg", 7, 5, 3, "JPEG Bitmap (JPG)"}}) {
    SCOPED_TRACE(c.file);
    const Bytes file = test::fileBytes(fixture(c.file));
    TIOParams p;
    // With the last argument true the returned bitmap is empty while p still receives the header
    // values.
    EXPECT_TRUE(test::decodeWith(codecs::readJpeg, file, &p, true).empty());
    EXPECT_EQ(p.Width, c.w);
    EXPECT_EQ(p.Height, c.h);
    EXPECT_EQ(p.SamplesPerPixel, c.samples);
    EXPECT_EQ(p.BitsPerSample, 8);

    TImageIO io;
    io.ParamsFromFile(fixture(c.file).string());
    // The type string also names the colour space stored in the file, or none for plain RGB.
    EXPECT_EQ(io.Params.GetFileTypeStr(), c.type);
    EXPECT_EQ(io.Params.Width, c.w);
  }
}

TEST(JpegCodec, CmykIsStoredWithZeroAsNoInk) {
  const Bytes adobe = test::fileBytes(fixture("cmyk.jpg"));
  const TIEBitmap b = test::decodeWith(codecs::readJpeg, adobe);
  ASSERT_EQ(b.PixelFormat(), ieCMYK);
  // Values as an independent decoder reports them.
  const std::uint8_t* p00 = b.Scanline(0);
  const std::uint8_t* p32 = b.Scanline(2) + 4 * 3;
  const int want00[4] = {252, 182, 1, 146}, want32[4] = {1, 116, 35, 60};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(p00[i], want00[i], 1);
    EXPECT_NEAR(p32[i], want32[i], 1);
  }
  // Without the Adobe marker the samples are taken as they are stored.
  ASSERT_EQ(adobe[3], 0xEE);
  Bytes plain = adobe;
  // Erases from offset 2 to 4 plus the segment length, removing the whole APP14 segment.
  plain.erase(plain.begin() + 2, plain.begin() + 4 + (adobe[4] << 8 | adobe[5]));
  const TIEBitmap inv = test::decodeWith(codecs::readJpeg, plain);
  ASSERT_EQ(inv.PixelFormat(), ieCMYK);
  // Without that segment every sample comes back as 255 minus the value read with it.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(inv.Scanline(0)[i], 255 - p00[i]);
}

TEST(JpegCodec, BoxRequestDecodesAtTheSmallestCoveringScale) {
  const Bytes file = encode(smoothImage(100, 60));
  struct Case {
    int boxW, boxH, w, h;
  };
  // Every expected size equals 100 and 60 times n/8 rounded up, with n the smallest that covers
  // the box: 51 needs 5/8 (62.5 becomes 63) because 4/8 gives only 50, and a box larger than the
  // image keeps the full 100x60.
  for (const Case& c : {Case{13, 8, 13, 8}, Case{14, 8, 25, 15}, Case{20, 23, 38, 23}, Case{51, 1, 63, 38},
                        Case{100, 60, 100, 60}, Case{200, 200, 100, 60}}) {
    SCOPED_TRACE(std::to_string(c.boxW) + "x" + std::to_string(c.boxH));
    TIEReadRequest box;
    box.boxWidth = c.boxW;
    box.boxHeight = c.boxH;
    TIOParams p;
    // The request box changes the decoded size, while OriginalWidth and OriginalHeight keep the
    // size stored in the file.
    const TIEBitmap b = test::decodeWith(codecs::readJpeg, file, box, &p);
    EXPECT_EQ(b.Width(), c.w);
    EXPECT_EQ(b.Height(), c.h);
    EXPECT_EQ(p.Width, c.w);
    EXPECT_EQ(p.Height, c.h);
    EXPECT_EQ(p.OriginalWidth, 100);
    EXPECT_EQ(p.OriginalHeight, 60);
  }
}

TEST(JpegCodec, ReportsProgressUpToAHundred) {
  const Bytes file = encode(smoothImage(40, 70));
  std::vector<int> seen;
  TIEReadRequest r;
  r.progress = [&](int percent) { seen.push_back(percent); };
  test::decodeWith(codecs::readJpeg, file, r);
  ASSERT_GE(seen.size(), 2u);
  // Values may repeat but never go back, and the last one is always 100.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 100);
}

TEST(JpegCodec, DamagedFilesRaiseWithTheReason) {
  struct Case {
    const char* file;
    const char* reason;
  };
  for (const Case& c :
       {Case{"jpeg_truncated.jpg", "Premature end"}, Case{"jpeg_progressive_truncated.jpg", "Premature end"},
        Case{"jpeg_badmarker.jpg", "marker"}, Case{"jpeg_huge_dimensions.jpg", "too large"}}) {
    SCOPED_TRACE(c.file);
    test::expectReadError(codecs::readJpeg, test::fileBytes(test::dataDir() / "bad" / c.file), c.reason);
  }
  // SOI followed directly by EOI has no frame and must raise, as must an empty buffer.
  EXPECT_THROW(test::decodeWith(codecs::readJpeg, Bytes{0xFF, 0xD8, 0xFF, 0xD9}), IEReadError);
  EXPECT_THROW(test::decodeWith(codecs::readJpeg, Bytes{}), IEReadError);
  // Three bytes are enough for the probe to accept the start of a real stream, while two are
  // rejected.
  EXPECT_TRUE(codecs::probeJpeg(encode(smoothImage(2, 2)).data(), 3));
  EXPECT_FALSE(codecs::probeJpeg(reinterpret_cast<const std::uint8_t*>("\xFF\xD8"), 2));
}

TEST(JpegCodec, WriterRefusesAnEmptyImage) {
  Bytes out;
  TIOParams p;
  EXPECT_THROW(codecs::writeJpeg(TIEBitmap(), p, out), IEWriteError);
}

// ---- EXIF -----------------------------------------------------------------------------------

TEST(JpegExif, OrientationInBothByteOrdersAndDamagedBlocks) {
  EXPECT_EQ(exif::orientation(buildExif({.orientation = 6})), 6);
  EXPECT_EQ(exif::orientation(buildExif({.bigEndian = true, .orientation = 8})), 8);
  // Values outside 1..8 read as 1, as do a block without the tag and a cut or damaged block.
  EXPECT_EQ(exif::orientation(buildExif({.orientation = 9})), 1);
  EXPECT_EQ(exif::orientation(buildExif({.description = "x"})), 1);
  Bytes cut = buildExif({.orientation = 6});
  // Header (8) plus entry count (2) end at offset 10, so the only 12-byte entry, at 10..21, is cut
  // off at 18.
  cut.resize(18);  // the entry is cut off
  EXPECT_EQ(exif::orientation(cut), 1);
  Bytes wild = buildExif({.orientation = 6});
  // In a little-endian block byte 4 is the low byte of the IFD0 offset, so the offset becomes 240,
  // far past the 26-byte block.
  wild[4] = 0xF0;  // IFD0 past the end
  EXPECT_EQ(exif::orientation(wild), 1);
  EXPECT_EQ(exif::orientation(Bytes{'I', 'I', 42}), 1);
}

TEST(JpegExif, SetOrientationPatchesOrAddsTheTag) {
  for (bool big : {false, true}) {
    Bytes b = buildExif({.bigEndian = big, .orientation = 6, .description = "keep me"});
    const std::size_t size = b.size();
    exif::setOrientation(b, 1);
    // An unchanged size shows the existing SHORT value was patched in place rather than a new
    // entry being added.
    EXPECT_EQ(b.size(), size);
    EXPECT_EQ(exif::orientation(b), 1);
  }
  Bytes noTag = buildExif({.description = "keep me"});
  // A block without the tag gets one added, keeping the other tags readable.
  exif::setOrientation(noTag, 3);
  EXPECT_EQ(exif::orientation(noTag), 3);
  Bytes empty;
  exif::setOrientation(empty, 6);
  // An empty block stays empty rather than a new one being created.
  EXPECT_TRUE(empty.empty());
}

TEST(JpegExif, ThumbnailIsFoundAndCheckedAgainstTheBlock) {
  const Bytes thumb = encode(filled(16, 12, {0, 0, 255}));
  for (bool big : {false, true}) {
    const Bytes b = buildExif({.bigEndian = big, .orientation = 1, .thumbnail = thumb});
    EXPECT_EQ(exif::thumbnail(b), thumb);
    Bytes cut = b;
    // Removing the last ten bytes leaves the stored thumbnail offset plus length past the end, so
    // no thumbnail is returned.
    cut.resize(cut.size() - 10);
    EXPECT_TRUE(exif::thumbnail(cut).empty());
  }
  EXPECT_TRUE(exif::thumbnail(buildExif({.orientation = 1})).empty());

  Bytes replaced = buildExif({.orientation = 6, .thumbnail = thumb});
  const Bytes other = encode(filled(32, 24, {0, 255, 0}));
  exif::setThumbnail(replaced, other);
  EXPECT_EQ(exif::thumbnail(replaced), other);
  EXPECT_EQ(exif::orientation(replaced), 6);
}

TEST(JpegExif, WriteIntoJpegReplacesTheSegment) {
  const Bytes plain = encode(smoothImage(8, 8));
  Bytes file = withExif(plain, buildExif({.orientation = 3}));
  exif::writeIntoFile(file, buildExif({.orientation = 5}));
  // Writing into a file that already has an EXIF segment replaces it instead of adding a second
  // one.
  EXPECT_EQ(countExifSegments(file), 1);
  TIOParams p;
  test::decodeWith(codecs::readJpeg, file, &p);
  EXPECT_EQ(exif::orientation(p.EXIF_Data), 5);
  EXPECT_EQ(p.EXIF_Orientation, 5);
  // After SOI and JFIF, where readers expect it.
  EXPECT_EQ(file[2], 0xFF);
  EXPECT_EQ(file[3], 0xE0);
  // At 4 + APP0 length sits the marker prefix of the next segment, so one byte later must be 0xE1.
  EXPECT_EQ(file[4 + (file[4] << 8 | file[5]) + 1], 0xE1);
  EXPECT_EQ(exif::orientation(exif::readFromFile(file.data(), file.size())), 5);
}

TEST(JpegExif, WriteIntoTiffKeepsTheImage) {
  // An uncompressed 4x2 gray TIFF.
  const Bytes pixels = {0, 50, 100, 150, 200, 250, 255, 1};
  // Little-endian header with IFD0 at offset 8, then an entry count of 8.
  Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 8, 0};
  // Each entry has count 1 and puts its value in the low two bytes of the value field; all values
  // here fit in 16 bits.
  auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
    const std::uint8_t e[12] = {std::uint8_t(tag),
                                std::uint8_t(tag >> 8),
                                std::uint8_t(type),
                                0,
                                1,
                                0,
                                0,
                                0,
                                std::uint8_t(value),
                                std::uint8_t(value >> 8),
                                0,
                                0};
    tiff.insert(tiff.end(), e, e + 12);
  };
  // The pixels follow the header (8), entry count (2), eight entries (96) and next offset (4), at
  // 110.
  const std::uint32_t dataAt = 8 + 2 + 8 * 12 + 4;
  entry(0x0100, 3, 4), entry(0x0101, 3, 2), entry(0x0102, 3, 8), entry(0x0103, 3, 1);
  // Photometric 1 makes zero black; strip offset, rows per strip 2 and byte count 8 describe the
  // single strip.
  entry(0x0106, 3, 1), entry(0x0111, 4, dataAt), entry(0x0116, 3, 2), entry(0x0117, 4, 8);
  tiff.insert(tiff.end(), {0, 0, 0, 0});
  tiff.insert(tiff.end(), pixels.begin(), pixels.end());

  Bytes file = tiff;
  exif::writeIntoFile(file, buildExif({.orientation = 6, .description = "tiff test"}));
  ASSERT_NE(file, tiff);
  const Bytes block = exif::readFromFile(file.data(), file.size());
  EXPECT_EQ(exif::orientation(block), 6);
  // The image structure is still there and points at the same pixels.
  ASSERT_EQ(file[0], 'I');
  // The file stays little-endian, so the IFD0 offset is read low byte first, wherever the writer
  // put the directory.
  const std::uint32_t ifd = file[4] | file[5] << 8 | file[6] << 16 | file[7] << 24;
  const int n = file[ifd] | file[ifd + 1] << 8;
  std::uint32_t strip = 0, width = 0;
  for (int i = 0; i < n; ++i) {
    const std::uint8_t* e = &file[ifd + 2 + 12 * i];
    const int tag = e[0] | e[1] << 8;
    const std::uint32_t v = e[8] | e[9] << 8 | e[10] << 16 | e[11] << 24;
    if (tag == 0x0111) strip = v;
    // Width is stored as SHORT, so only the low two bytes of the value field are used.
    if (tag == 0x0100) width = v & 0xFFFF;
  }
  EXPECT_EQ(width, 4u);
  ASSERT_LE(strip + pixels.size(), file.size());
  // The strip offset may have moved, but it must still point at the same eight pixel bytes.
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), file.begin() + strip));
}

TEST(JpegExif, OrientationSixLoadsUprightAndSavesAsOne) {
  test::TempDir dir;
  // Only the pixels that differ are overwritten next, so the left ten columns keep the fill
  // colour.
  TIEBitmap img = filled(20, 10, {255, 0, 0});  // stored landscape: blue left half, red right half
  for (int y = 0; y < 10; ++y)
    for (int x = 10; x < 20; ++x) std::memcpy(img.Scanline(y) + 3 * x, "\x00\x00\xff", 3);
  const std::string name = dir.file("turned.jpg");
  writeFile(name, withExif(encode(img, 95), buildExif({.orientation = 6, .description = "pictaro"})));

  TImageIO plain;
  TIEBitmap asStored;
  plain.LoadFromFile(name, asStored);
  EXPECT_EQ(asStored.Width(), 20);
  EXPECT_EQ(plain.Params.EXIF_Orientation, 6);

  TImageIO io;
  io.Params.EnableAdjustOrientation = true;
  TIEBitmap b;
  io.LoadFromFile(name, b);
  // With EnableAdjustOrientation set, orientation 6 swaps the 20x10 stored size to 10x20 in the
  // bitmap and in Params.
  EXPECT_EQ(b.Width(), 10);
  EXPECT_EQ(b.Height(), 20);
  EXPECT_EQ(io.Params.Width, 10);
  EXPECT_EQ(io.Params.Height, 20);
  // Once the picture is turned, the stored orientation is reset to 1 so it is not applied twice.
  EXPECT_EQ(io.Params.EXIF_Orientation, 1);
  // Turned a quarter clockwise: the stored left (blue) is now on top.
  EXPECT_GT(pixel(b, 5, 2).b, 200);
  EXPECT_GT(pixel(b, 5, 17).r, 200);

  const std::string saved = dir.file("saved.jpg");
  io.SaveToFile(saved, b);
  TImageIO again;
  again.ParamsFromFile(saved);
  // Saving writes orientation 1 both in Params and in the EXIF block of the new file.
  EXPECT_EQ(again.Params.EXIF_Orientation, 1);
  EXPECT_EQ(exif::orientation(again.Params.EXIF_Data), 1);
  EXPECT_EQ(again.Params.Width, 10);
}

TEST(JpegExif, KeptWhenSavingAndThumbnailRebuilt) {
  test::TempDir dir;
  const std::string name = dir.file("camera.jpg");
  const Bytes oldThumb = encode(filled(16, 12, {0, 255, 0}));
  writeFile(name, withExif(encode(smoothImage(300, 200)),
                           buildExif({.orientation = 3, .description = "holiday", .thumbnail = oldThumb})));
  TImageIO io;
  TIEBitmap b;
  io.LoadFromFile(name, b);
  ASSERT_TRUE(io.Params.EXIF_HasEXIFData());

  const std::string kept = dir.file("kept.jpg");
  io.SaveToFile(kept, b);
  TImageIO reread;
  reread.ParamsFromFile(kept);
  EXPECT_EQ(reread.Params.EXIF_Orientation, 3);
  const std::string keptText = test::readBytes(kept);
  EXPECT_NE(keptText.find("holiday"), std::string::npos);
  // With UpdateEXIFThumbnail not yet set, the saved block carries the original thumbnail byte for
  // byte.
  EXPECT_EQ(exif::thumbnail(reread.Params.EXIF_Data), oldThumb);

  io.Params.UpdateEXIFThumbnail = true;
  const std::string rebuilt = dir.file("rebuilt.jpg");
  io.SaveToFile(rebuilt, b);
  TImageIO withThumb;
  withThumb.ParamsFromFile(rebuilt);
  EXPECT_EQ(withThumb.Params.EXIF_Orientation, 3);
  const Bytes thumb = exif::thumbnail(withThumb.Params.EXIF_Data);
  ASSERT_FALSE(thumb.empty());
  TIOParams tp;
  const TIEBitmap t = test::decodeWith(codecs::readJpeg, thumb, &tp);
  EXPECT_EQ(t.Width(), 160);
  // The rebuilt thumbnail keeps the 300x200 aspect at width 160: 160 * 200 / 300 = 106.67, rounded
  // to 107.
  EXPECT_EQ(t.Height(), 107);  // 160 * 200 / 300, rounded
}

// ---- ICC ------------------------------------------------------------------------------------

TEST(JpegIcc, LinearProfilesBrightenTowardsSRGB) {
  // Linear 50% is sRGB 188 (0.5 ^ (1 / 2.4) etc.).
  const Bytes rgbProfile = linearRgbProfile(), grayProfile = linearGrayProfile();
  TIEBitmap rgb = filled(3, 2, {128, 128, 128});
  icc::toSRGB(rgb, rgbProfile);
  const TRGB c = pixel(rgb, 2, 1);
  EXPECT_NEAR(c.r, 188, 2);
  EXPECT_NEAR(c.g, 188, 2);
  EXPECT_NEAR(c.b, 188, 2);

  TIEBitmap deep(2, 2, ie48RGB);
  // Pixel 1 of row 1 gets about half of full scale in each 16-bit channel.
  for (int i = 0; i < 3; ++i) reinterpret_cast<std::uint16_t*>(deep.Scanline(1))[3 + i] = 32768;
  icc::toSRGB(deep, rgbProfile);
  // The 8-bit expectation is scaled by 257, since 255 * 257 = 65535, with a tolerance of two 8-bit
  // steps.
  EXPECT_NEAR(reinterpret_cast<std::uint16_t*>(deep.Scanline(1))[4], 188 * 257, 2 * 257);

  TIEBitmap gray(3, 3, ie8g);
  gray.Scanline(2)[2] = 128;
  icc::toSRGB(gray, grayProfile);
  EXPECT_EQ(gray.PixelFormat(), ie8g);
  EXPECT_NEAR(gray.Scanline(2)[2], 188, 2);
  // Black maps to black under any of these curves.
  EXPECT_EQ(gray.Scanline(0)[0], 0);
}

TEST(JpegIcc, UnusableOrMismatchedProfilesChangeNothing) {
  const TIEBitmap original = smoothImage(5, 4);
  // A gray profile on an RGB image, 200 bytes that are not a profile, and an empty profile all
  // leave the pixels unchanged.
  for (const Bytes& profile : {linearGrayProfile(), Bytes(200, 0x42), Bytes{}}) {
    TIEBitmap b = original.copy();
    icc::toSRGB(b, profile);
    EXPECT_EQ(compare(b, original).max, 0);
  }
  TIEBitmap gray = smoothImage(5, 4, ie8g);
  const TIEBitmap grayOriginal = gray.copy();
  // The reverse mismatch, an RGB profile on a gray image, changes nothing either.
  icc::toSRGB(gray, linearRgbProfile());
  EXPECT_EQ(compare(gray, grayOriginal).max, 0);
}

TEST(JpegIcc, CmykThroughAProfileBecomesRgb) {
  TIEBitmap cmyk(3, 1, ieCMYK);
  const std::uint8_t inks[12] = {0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 128};  // none, full black, half black
  std::memcpy(cmyk.Scanline(0), inks, 12);
  icc::toSRGB(cmyk, neutralCmykProfile());
  ASSERT_EQ(cmyk.PixelFormat(), ie24RGB);
  // No ink reads nearly white and full black nearly black; half black at L* about 50 gives a
  // neutral gray whose channels stay within 2 of each other.
  EXPECT_GE(pixel(cmyk, 0, 0).g, 250);
  EXPECT_LE(pixel(cmyk, 1, 0).g, 5);
  const TRGB half = pixel(cmyk, 2, 0);
  EXPECT_NEAR(half.g, 119, 6);  // L* 50
  EXPECT_NEAR(half.r, half.g, 2);
  EXPECT_NEAR(half.b, half.g, 2);
}

TEST(JpegIcc, EmbeddedProfileIsReadAndApplied) {
  test::TempDir dir;
  const Bytes profile = linearRgbProfile();
  const std::string name = dir.file("linear.jpg");
  // The APP2 segment goes right after the JFIF header; quality 100 keeps the flat 128 gray close
  // to its value.
  writeFile(name, insertSegment(encode(filled(16, 16, {128, 128, 128}), 100), 0xE2, iccSegment(profile)));

  TImageIO io;
  TIEBitmap b;
  io.LoadFromFile(name, b);
  // The profile bytes are kept in Params exactly as they were embedded.
  EXPECT_EQ(io.Params.ICC_Profile, profile);
  EXPECT_NEAR(pixel(b, 8, 8).g, 188, 3);

  TImageIO raw;
  raw.Params.ApplyICCProfile = false;
  raw.LoadFromFile(name, b);
  // With ApplyICCProfile off the stored value comes back unchanged, within JPEG rounding.
  EXPECT_NEAR(pixel(b, 8, 8).g, 128, 2);
}
