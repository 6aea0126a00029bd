// Quarter turns and mirrors of JPEG files in their DCT blocks, and the lossless save around them.

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <exiv2/exiv2.hpp>
#include <filesystem>

#include "imaging/Orientation.h"
#include "imaging/TestSupport.h"
#include "imaging/codecs/Codecs.h"
#include "imaging/codecs/Exif.h"
#include "imaging/codecs/JpegTransform.h"
#include "imaging/io/ImageIO.h"

using namespace pictaro;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A JPEG of the test picture with the chroma sampling given (TJSAMP_444, TJSAMP_420, ...).
Bytes compress(const TIEBitmap& image, int subsamp) {
  tjhandle h = tjInitCompress();
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  const int rc = tjCompress2(h, image.Scanline(0), image.Width(), static_cast<int>(image.rowBytes()), image.Height(),
                             TJPF_BGR, &buf, &size, subsamp, 90, TJFLAG_ACCURATEDCT);
  Bytes out;
  if (rc == 0) out.assign(buf, buf + size);
  tjFree(buf);
  tjDestroy(h);
  return out;
}

TIEBitmap decode(const Bytes& file) { return test::decodeWith(codecs::readJpeg, file); }

bool sameImage(const TIEBitmap& a, const TIEBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.Scanline(y), b.Scanline(y), static_cast<std::size_t>(a.Width()) * 3) != 0) return false;
  return true;
}

// jpegtran's arguments for each orientation's operation.
const char* jpegtranArgs(int exif) {
  static const char* kArgs[] = {"",           "-flip horizontal", "-rotate 180", "-flip vertical",
                                "-transpose", "-rotate 90",       "-transverse", "-rotate 270"};
  return kArgs[exif - 1];
}

bool haveJpegtran() { return std::system("jpegtran -version >/dev/null 2>&1 </dev/null") == 0; }

// An EXIF block with an orientation, the pixel dimensions and a thumbnail, as cameras write it.
Bytes cameraExif(int orientation, int width, int height, const Bytes& thumbnail) {
  exif::initExiv2();
  Exiv2::ExifData data;
  data["Exif.Image.Make"] = "Pictaro test camera";
  data["Exif.Image.Orientation"] = static_cast<std::uint16_t>(orientation);
  data["Exif.Photo.PixelXDimension"] = static_cast<std::uint32_t>(width);
  data["Exif.Photo.PixelYDimension"] = static_cast<std::uint32_t>(height);
  Exiv2::ExifThumb(data).setJpegThumbnail(thumbnail.data(), static_cast<long>(thumbnail.size()));
  Exiv2::Blob blob;
  Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, data);
  return Bytes(blob.begin(), blob.end());
}

long exifLong(const Bytes& block, const char* key) {
  Exiv2::ExifData data;
  Exiv2::ExifParser::decode(data, block.data(), static_cast<std::uint32_t>(block.size()));
  const auto it = data.findKey(Exiv2::ExifKey(key));
  return it == data.end() ? -1 : it->toLong();
}

}  // namespace

TEST(OrientationOp, ComposesLikeTheTurnsItStandsFor) {
  const TIEBitmap image = test::makeTestImage(7, 4);
  for (int a = 1; a <= 8; ++a)
    for (int b = 1; b <= 8; ++b) {
      SCOPED_TRACE(std::to_string(a) + " then " + std::to_string(b));
      TIEBitmap stepwise = image.copy();
      IEApplyOrientation(stepwise, a);
      IEApplyOrientation(stepwise, b);
      TIEBitmap once = image.copy();
      const TIEOrientationOp op = TIEOrientationOp::fromExif(a).then(TIEOrientationOp::fromExif(b));
      IEApplyOrientation(once, op.exif());
      EXPECT_TRUE(sameImage(stepwise, once));
      EXPECT_TRUE(op.then(op.inverse()).isIdentity());
    }
  // Rotate's sense: positive quarter turns are counter-clockwise, which EXIF calls 8.
  EXPECT_EQ(TIEOrientationOp::turn(1).exif(), 8);
  EXPECT_EQ(TIEOrientationOp::turn(3).exif(), 6);
  EXPECT_EQ(TIEOrientationOp::turn(-1).exif(), 6);
  EXPECT_EQ(TIEOrientationOp::turn(2).exif(), 3);
  EXPECT_EQ(TIEOrientationOp::flip(true).exif(), 2);
  EXPECT_EQ(TIEOrientationOp::flip(false).exif(), 4);
}

TEST(JpegTransform, EachOperationMovesThePictureAndLosesNothing) {
  // 4:4:4 and whole MCUs. Mirrors decode to the mirrored picture exactly; the operations that
  // swap the axes run the inverse DCT along the other axis first, whose rounding differs by a
  // few levels. What proves nothing is lost: the operation and its inverse give back the
  // original picture exactly.
  const Bytes file = compress(test::makeTestImage(64, 48), TJSAMP_444);
  ASSERT_FALSE(file.empty());
  const TIEBitmap original = decode(file);
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE("orientation " + std::to_string(o));
    const TIEOrientationOp op = TIEOrientationOp::fromExif(o);
    Bytes out, back;
    ASSERT_TRUE(codecs::transformJpegLossless(file.data(), file.size(), op, out));
    TIEBitmap want = original.copy();
    IEApplyOrientation(want, o);
    const TIEBitmap got = decode(out);
    if (op.swapsAxes())
      EXPECT_LE(test::maxChannelDifference(got, want), 3);
    else
      EXPECT_TRUE(sameImage(got, want)) << "largest difference " << test::maxChannelDifference(got, want);
    ASSERT_TRUE(codecs::transformJpegLossless(out.data(), out.size(), op.inverse(), back));
    EXPECT_TRUE(sameImage(decode(back), original));
  }
}

TEST(JpegTransform, GivesWhatJpegtranGives) {
  if (!haveJpegtran()) GTEST_SKIP() << "jpegtran is not installed";
  test::TempDir dir;
  // 4:2:0 with 16 x 16 MCUs, and a progressive file, which must stay progressive.
  Bytes baseline = compress(test::makeTestImage(64, 48), TJSAMP_420);
  test::writeBytes(dir.file("in.jpg"), std::string(baseline.begin(), baseline.end()));
  ASSERT_EQ(
      std::system(
          ("jpegtran -progressive -copy all -outfile " + dir.file("prog.jpg") + " " + dir.file("in.jpg")).c_str()),
      0);
  for (const char* input : {"in.jpg", "prog.jpg"}) {
    const Bytes file = test::fileBytes(dir.file(input));
    const bool progressive = std::string(input) == "prog.jpg";
    for (int o = 2; o <= 8; ++o) {
      SCOPED_TRACE(std::string(input) + " orientation " + std::to_string(o));
      Bytes out;
      ASSERT_TRUE(codecs::transformJpegLossless(file.data(), file.size(), TIEOrientationOp::fromExif(o), out));
      const std::string ref = dir.file("ref.jpg");
      const std::string cmd = std::string("jpegtran -perfect -copy all ") + (progressive ? "-progressive " : "") +
                              jpegtranArgs(o) + " -outfile " + ref + " " + dir.file(input);
      ASSERT_EQ(std::system(cmd.c_str()), 0);
      EXPECT_TRUE(sameImage(decode(out), decode(test::fileBytes(ref))));
      // Progressive files have start-of-frame marker C2.
      const auto hasSof2 = [](const Bytes& f) {
        for (std::size_t i = 0; i + 1 < f.size(); ++i)
          if (f[i] == 0xFF && f[i + 1] == 0xC2) return true;
        return false;
      };
      EXPECT_EQ(hasSof2(out), progressive);
    }
  }
}

TEST(JpegTransform, EdgesOfPartialBlocksAreRefusedWhereTheyWouldMove) {
  // 67 x 45 with 16 x 16 MCUs: neither edge is whole. Only the transpose keeps the partial
  // blocks at the right and bottom.
  const Bytes file = compress(test::makeTestImage(67, 45), TJSAMP_420);
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE("orientation " + std::to_string(o));
    Bytes out;
    const bool perfect = o == 1 || o == 5;
    EXPECT_EQ(codecs::transformJpegLossless(file.data(), file.size(), TIEOrientationOp::fromExif(o), out), perfect);
    EXPECT_EQ(out.empty(), !perfect);
  }
  // Whole in width only (64 x 45): mirroring and the counter-clockwise turn work.
  const Bytes wide = compress(test::makeTestImage(64, 45), TJSAMP_420);
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE("64 x 45, orientation " + std::to_string(o));
    const bool perfect = o == 1 || o == 2 || o == 5 || o == 8;
    EXPECT_EQ(codecs::jpegTransformIsPerfect(wide.data(), wide.size(), TIEOrientationOp::fromExif(o)), perfect);
    Bytes out;
    EXPECT_EQ(codecs::transformJpegLossless(wide.data(), wide.size(), TIEOrientationOp::fromExif(o), out), perfect);
  }
  Bytes out;
  const Bytes junk = {0xFF, 0xD8, 0xFF, 0xE0, 0, 2, 1, 2, 3};
  EXPECT_FALSE(codecs::transformJpegLossless(junk.data(), junk.size(), TIEOrientationOp::turn(1), out));
}

TEST(JpegLosslessSave, UpdatesOrientationDimensionsAndThumbnail) {
  test::TempDir dir;
  const TIEBitmap picture = test::makeTestImage(64, 48);
  Bytes file = compress(picture, TJSAMP_420);
  const Bytes oldThumb = compress(test::makeTestImage(32, 24), TJSAMP_420);
  // Stored sideways: orientation 6 shows it turned a quarter clockwise.
  exif::writeIntoFile(file, cameraExif(6, 64, 48, oldThumb));
  const std::string path = dir.file("photo.jpg");
  test::writeBytes(path, std::string(file.begin(), file.end()));

  // Loaded upright, as the preview loads it, then turned back counter-clockwise by the user.
  TImageIO io;
  io.Params.EnableAdjustOrientation = true;
  TIEBitmap shown;
  io.LoadFromFile(path, shown);
  ASSERT_EQ(io.Params.EXIF_AppliedOrientation, 6);
  ASSERT_EQ(shown.Width(), 48);
  IEApplyOrientation(shown, TIEOrientationOp::turn(1).exif());
  io.Params.UpdateEXIFThumbnail = true;
  const TIEOrientationOp op = TIEOrientationOp::fromExif(6).then(TIEOrientationOp::turn(1));
  ASSERT_TRUE(op.isIdentity());
  ASSERT_TRUE(IESaveJpegLossless(path, file.data(), file.size(), op, io.Params, shown));

  TIOParams saved;
  const TIEBitmap back = test::decodeWith(codecs::readJpeg, test::fileBytes(path), &saved);
  EXPECT_TRUE(sameImage(back, shown));
  EXPECT_EQ(exif::orientation(saved.EXIF_Data), 1);
  EXPECT_EQ(exifLong(saved.EXIF_Data, "Exif.Photo.PixelXDimension"), 64);
  EXPECT_EQ(exifLong(saved.EXIF_Data, "Exif.Photo.PixelYDimension"), 48);
  const TIEBitmap thumb = decode(exif::thumbnail(saved.EXIF_Data));
  EXPECT_EQ(thumb.Width(), 160);
  EXPECT_EQ(thumb.Height(), 120);
  EXPECT_EQ(io.Params.EXIF_AppliedOrientation, 1);
}

TEST(JpegLosslessSave, TurnsAFileKeptAsStoredAndKeepsItsOrientationTag) {
  // Without the upright adjustment the preview shows the stored pixels and the tag stays as it was.
  test::TempDir dir;
  Bytes file = compress(test::makeTestImage(64, 48), TJSAMP_420);
  exif::writeIntoFile(file, cameraExif(3, 64, 48, compress(test::makeTestImage(32, 24), TJSAMP_420)));
  const std::string path = dir.file("photo.jpg");
  test::writeBytes(path, std::string(file.begin(), file.end()));
  TImageIO io;
  TIEBitmap shown;
  io.LoadFromFile(path, shown);
  ASSERT_EQ(io.Params.EXIF_AppliedOrientation, 1);
  const TIEOrientationOp op = TIEOrientationOp::turn(3);
  IEApplyOrientation(shown, op.exif());
  const std::uintmax_t before = fs::file_size(path);
  ASSERT_TRUE(IESaveJpegLossless(path, file.data(), file.size(), op, io.Params, shown));
  TIOParams saved;
  // A quarter turn: the inverse DCT's rounding along the other axis, nothing more.
  EXPECT_LE(test::maxChannelDifference(test::decodeWith(codecs::readJpeg, test::fileBytes(path), &saved), shown), 3);
  EXPECT_EQ(exif::orientation(saved.EXIF_Data), 3);
  EXPECT_EQ(exifLong(saved.EXIF_Data, "Exif.Photo.PixelXDimension"), 48);
  EXPECT_EQ(exifLong(saved.EXIF_Data, "Exif.Photo.PixelYDimension"), 64);
  // The scan is the same data moved about: the size stays close.
  EXPECT_NEAR(static_cast<double>(fs::file_size(path)), static_cast<double>(before), before * 0.1);
}

TEST(JpegLosslessSave, WritesNothingWhenTheEdgesCannotMove) {
  test::TempDir dir;
  const Bytes file = compress(test::makeTestImage(67, 45), TJSAMP_420);
  const std::string path = dir.file("odd.jpg");
  test::writeBytes(path, std::string(file.begin(), file.end()));
  TImageIO io;
  TIEBitmap shown;
  io.LoadFromFile(path, shown);
  IEApplyOrientation(shown, 8);
  EXPECT_FALSE(IESaveJpegLossless(path, file.data(), file.size(), TIEOrientationOp::turn(1), io.Params, shown));
  EXPECT_EQ(test::fileBytes(path), file);
}
