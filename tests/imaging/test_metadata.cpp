// What a save keeps of the source file's metadata: EXIF, XMP, IPTC and the ICC profile, with the
// size and orientation they state following the saved picture.

#include <gtest/gtest.h>
#include <lcms2.h>

#include <exiv2/exiv2.hpp>

#include "imaging/Orientation.h"
#include "imaging/PixelConvert.h"
#include "imaging/Reduce.h"
#include "imaging/TestIcc.h"
#include "imaging/TestSupport.h"
#include "imaging/codecs/Exif.h"
#include "imaging/codecs/Icc.h"
#include "imaging/codecs/Metadata.h"
#include "imaging/io/ImageIO.h"

using namespace pictaro;

namespace {

using Bytes = std::vector<std::uint8_t>;

using test::linearRgbProfile;

struct Found {
  std::string title, caption;
  long xmpWidth = -1, exifWidth = -1, exifHeight = -1;
  Bytes icc;
};

// Reads a file's metadata with exiv2 directly, apart from the code under test.
Found readWithExiv2(const std::string& path) {
  exif::initExiv2();
  auto image = Exiv2::ImageFactory::open(path);
  image->readMetadata();
  Found f;
  const auto& xmp = image->xmpData();
  if (auto it = xmp.findKey(Exiv2::XmpKey("Xmp.dc.title")); it != xmp.end()) f.title = it->toString();
  if (auto it = xmp.findKey(Exiv2::XmpKey("Xmp.exif.PixelXDimension")); it != xmp.end()) f.xmpWidth = it->toLong();
  const auto& iptc = image->iptcData();
  if (auto it = iptc.findKey(Exiv2::IptcKey("Iptc.Application2.Caption")); it != iptc.end()) f.caption = it->toString();
  const auto& ex = image->exifData();
  if (auto it = ex.findKey(Exiv2::ExifKey("Exif.Photo.PixelXDimension")); it != ex.end()) f.exifWidth = it->toLong();
  if (auto it = ex.findKey(Exiv2::ExifKey("Exif.Photo.PixelYDimension")); it != ex.end()) f.exifHeight = it->toLong();
  if (image->iccProfileDefined())
    f.icc.assign(image->iccProfile()->pData_, image->iccProfile()->pData_ + image->iccProfile()->size_);
  return f;
}

// A 64 x 48 JPEG with a camera's EXIF, an XMP title, an IPTC caption and a linear RGB profile,
// all written by exiv2.
std::string makeTaggedJpeg(const test::TempDir& dir, const Bytes& profile) {
  const std::string path = dir.file("tagged.jpg");
  TImageIO io;
  io.SaveToFile(path, test::makeTestImage(64, 48));
  exif::initExiv2();
  auto image = Exiv2::ImageFactory::open(path);
  image->readMetadata();
  image->exifData()["Exif.Image.Make"] = "Pictaro test camera";
  image->exifData()["Exif.Photo.PixelXDimension"] = static_cast<std::uint32_t>(64);
  image->exifData()["Exif.Photo.PixelYDimension"] = static_cast<std::uint32_t>(48);
  image->xmpData()["Xmp.dc.title"] = "lang=\"x-default\" Harbour at dusk";
  image->xmpData()["Xmp.exif.PixelXDimension"] = "64";
  image->iptcData()["Iptc.Application2.Caption"] = "Boats in the harbour";
  Exiv2::DataBuf icc(profile.data(), static_cast<long>(profile.size()));
  image->setIccProfile(icc);
  image->writeMetadata();
  return path;
}

}  // namespace

TEST(SaveMetadata, TravelsToJpegPngAndTiffWithTheSavedSize) {
  test::TempDir dir;
  const Bytes linear = linearRgbProfile();
  const std::string source = makeTaggedJpeg(dir, linear);
  struct Case {
    bool applyProfile;
    Bytes wantIcc;  // the profile the saved file must carry
  };
  // Converted to sRGB at load, the pixels are sRGB: the file says so. Left alone, they keep
  // the file's own profile.
  for (const Case& c : {Case{true, icc::srgbProfile(false)}, Case{false, linear}}) {
    for (const char* ext : {"jpg", "png", "tif"}) {
      SCOPED_TRACE(std::string(ext) + (c.applyProfile ? " converted" : " as stored"));
      TImageIO io;
      io.Params.ApplyICCProfile = c.applyProfile;
      TIEBitmap image;
      io.LoadFromFile(source, image);
      ASSERT_FALSE(io.Params.XMP_Packet.empty());
      ASSERT_FALSE(io.Params.IPTC_Data.empty());
      ASSERT_EQ(io.Params.ICC_Applied, c.applyProfile);
      // Saved at another size, as after a resize.
      const TIEBitmap smaller = IEResizeTriangle(image, 32, 24);
      const std::string target = dir.file(std::string("out.") + ext);
      io.SaveToFile(target, smaller);

      const Found f = readWithExiv2(target);
      EXPECT_EQ(f.title, "lang=\"x-default\" Harbour at dusk");
      EXPECT_EQ(f.caption, "Boats in the harbour");
      EXPECT_EQ(f.xmpWidth, 32);
      EXPECT_EQ(f.exifWidth, 32);
      EXPECT_EQ(f.exifHeight, 24);
      ASSERT_FALSE(c.wantIcc.empty());
      EXPECT_EQ(f.icc, c.wantIcc);

      // And the file reads back through the program with the same.
      TImageIO back;
      TIEBitmap again;
      back.LoadFromFile(target, again);
      EXPECT_EQ(again.Width(), 32);
      EXPECT_EQ(back.Params.ICC_Profile, c.wantIcc);
      EXPECT_FALSE(back.Params.XMP_Packet.empty());
    }
  }
}

TEST(SaveMetadata, ProfileFollowsTheColoursOfTheSavedPixels) {
  TIOParams converted;
  converted.ICC_Profile = linearRgbProfile();
  converted.ICC_Applied = true;
  TIOParams asStored = converted;
  asStored.ICC_Applied = false;
  const auto space = [](const Bytes& p) {
    return p.size() < 20 ? std::string() : std::string(p.begin() + 16, p.begin() + 20);
  };

  EXPECT_EQ(space(metadata::profileFor(test::makeTestImage(4, 4), converted)), "RGB ");
  EXPECT_EQ(space(metadata::profileFor(test::makeTestImage(4, 4, ie8g), converted)), "GRAY");
  EXPECT_TRUE(metadata::profileFor(test::makeTestImage(4, 4, ie1g), converted).empty());
  EXPECT_EQ(metadata::profileFor(test::makeTestImage(4, 4), asStored), asStored.ICC_Profile);
  // An RGB profile cannot describe gray pixels written from it.
  EXPECT_TRUE(metadata::profileFor(test::makeTestImage(4, 4, ie8g), asStored).empty());
  EXPECT_TRUE(metadata::profileFor(test::makeTestImage(4, 4), TIOParams{}).empty());
}

TEST(SaveMetadata, FormatsWithoutMetadataAndDamagedPacketsAreLeftAlone) {
  test::TempDir dir;
  const std::string source = makeTaggedJpeg(dir, linearRgbProfile());
  TImageIO io;
  TIEBitmap image;
  io.LoadFromFile(source, image);
  io.SaveToFile(dir.file("out.bmp"), image);
  TIEBitmap back;
  TImageIO reader;
  reader.LoadFromFile(dir.file("out.bmp"), back);
  EXPECT_EQ(test::maxChannelDifference(back, image), 0);

  EXPECT_EQ(metadata::xmpWithGeometry("not xml at all", 1, 2, 3), "not xml at all");
  // A packet without size tags gets none added.
  const std::string packet = metadata::xmpWithGeometry(io.Params.XMP_Packet, 10, 20, 1);
  EXPECT_EQ(packet.find("ImageLength"), std::string::npos);
  EXPECT_NE(packet.find("10"), std::string::npos);
}

TEST(SaveMetadata, LosslessTurnKeepsTheFilesOwnProfile) {
  // The blocks are moved, not decoded: the pixels keep the colours of the file's profile, so the
  // profile stays, converted preview or not.
  test::TempDir dir;
  const Bytes linear = linearRgbProfile();
  const std::string source = makeTaggedJpeg(dir, linear);
  TImageIO io;
  TIEBitmap shown;
  io.LoadFromFile(source, shown);
  ASSERT_TRUE(io.Params.ICC_Applied);
  IEApplyOrientation(shown, TIEOrientationOp::turn(1).exif());
  const Bytes file = test::fileBytes(source);
  ASSERT_TRUE(IESaveJpegLossless(source, file.data(), file.size(), TIEOrientationOp::turn(1), io.Params, shown));
  const Found f = readWithExiv2(source);
  EXPECT_EQ(f.icc, linear);
  EXPECT_EQ(f.caption, "Boats in the harbour");
  EXPECT_EQ(f.title, "lang=\"x-default\" Harbour at dusk");
  EXPECT_EQ(f.xmpWidth, 48);
  EXPECT_EQ(f.exifWidth, 48);
  EXPECT_EQ(f.exifHeight, 64);
}
