/*
 * Reads and writes the XMP packet, IPTC records and ICC profile of encoded files through Exiv2,
 * opening each file from memory with openInMemory. Every Exiv2 call sits inside a catch-all, so a
 * failure ends as cleared params, the packet unchanged, or the file as it was encoded. profileFor
 * chooses the profile to save from the bitmap's pixel format, whether the reader already converted
 * the pixels to sRGB, and the colour space named in the profile's own header. writeExtra reads the
 * file's existing metadata, replaces what it was given, and hands the image and file to
 * exif::writeBack.
 */
#include "imaging/codecs/Metadata.h"

#include <cstring>
#include <exiv2/exiv2.hpp>

#include "imaging/codecs/Exif.h"
#include "imaging/codecs/Icc.h"

namespace pictaro::metadata {

namespace {

std::unique_ptr<Exiv2::Image> openInMemory(const std::uint8_t* data, std::size_t size) {
  // The size is cast to long for Exiv2, so anything above 0x7FFFFFFF is refused rather than
  // wrapped; Exiv2 is initialised before every open.
  if (!data || size == 0 || size > 0x7FFFFFFF) return {};
  exif::initExiv2();
  auto image = Exiv2::ImageFactory::open(data, static_cast<long>(size));
  if (!image.get()) return {};
  // The image is moved into a std::unique_ptr whatever owning pointer type ImageFactory::open
  // hands back.
  return std::unique_ptr<Exiv2::Image>(image.release());
}

// The four bytes of an ICC profile's header that name the colour space of its data.
std::string profileColorSpace(const std::vector<std::uint8_t>& profile) {
  // The ICC header is 128 bytes long, and bytes 16 to 19 hold the data colour space signature, for
  // example "RGB " with its trailing space or "GRAY".
  if (profile.size() < 128) return {};
  return std::string(reinterpret_cast<const char*>(profile.data()) + 16, 4);
}

}  // namespace

bool formatHoldsMetadata(int formatId) { return formatId == ioJPEG || formatId == ioPNG || formatId == ioTIFF; }

void readExtra(const std::uint8_t* data, std::size_t size, TIOParams& params) {
  // Both fields are cleared first, so a file that cannot be opened or has no such metadata never
  // keeps values from an earlier file.
  params.XMP_Packet.clear();
  params.IPTC_Data.clear();
  try {
    auto image = openInMemory(data, size);
    if (!image) return;
    image->readMetadata();
    params.XMP_Packet = image->xmpPacket();
    if (!image->iptcData().empty()) {
      // The IPTC records are turned back into their binary form, which writeExtra later decodes
      // with IptcParser::decode.
      const Exiv2::DataBuf buf = Exiv2::IptcParser::encode(image->iptcData());
      if (buf.pData_ && buf.size_ > 0) params.IPTC_Data.assign(buf.pData_, buf.pData_ + buf.size_);
    }
  } catch (...) {
    // A throw partway through may have filled one field already; both are dropped so params never
    // holds half a result.
    params.XMP_Packet.clear();
    params.IPTC_Data.clear();
  }
}

std::string xmpWithGeometry(const std::string& packet, int width, int height, int orientation) {
  if (packet.empty()) return packet;
  try {
    exif::initExiv2();
    Exiv2::XmpData xmp;
    // A non-zero result from decode means the packet could not be parsed, and the caller gets its
    // own packet back.
    if (Exiv2::XmpParser::decode(xmp, packet) != 0) return packet;
    const auto setIfPresent = [&xmp](const char* key, int value) {
      // findKey never adds a key, so a packet without these tags gains none.
      auto it = xmp.findKey(Exiv2::XmpKey(key));
      if (it != xmp.end()) it->setValue(std::to_string(value));
    };
    setIfPresent("Xmp.exif.PixelXDimension", width);
    setIfPresent("Xmp.exif.PixelYDimension", height);
    setIfPresent("Xmp.tiff.ImageWidth", width);
    setIfPresent("Xmp.tiff.ImageLength", height);
    // Values outside 1 to 8, such as 0, leave the packet's own orientation as it was.
    if (orientation >= 1 && orientation <= 8) setIfPresent("Xmp.tiff.Orientation", orientation);
    std::string out;
    if (Exiv2::XmpParser::encode(out, xmp) != 0 || out.empty()) return packet;
    return out;
  } catch (...) {
    return packet;
  }
}

void setExifDimensions(std::vector<std::uint8_t>& block, int width, int height) {
  exif::setDimensions(block, width, height);
}

// No profile in params or no pixels means nothing to embed.
std::vector<std::uint8_t> profileFor(const TIEBitmap& bitmap, const TIOParams& params) {
  if (params.ICC_Profile.empty() || bitmap.empty()) return {};
  const TIEPixelFormat format = bitmap.PixelFormat();
  if (format == ie1g) return {};
  // Sixteen-bit gray counts as gray; ie1g has already returned empty above.
  const bool gray = format == ie8g || format == ie16g;
  // ICC_Applied means the reader converted the pixels, so the generated sRGB profile is returned,
  // which is empty when Little CMS cannot build it.
  if (params.ICC_Applied) return icc::srgbProfile(gray);
  const std::string space = profileColorSpace(params.ICC_Profile);
  // The header's colour space must match the pixels: an ieCMYK bitmap with an "RGB " profile gets
  // none, and ie24RGB or ie48RGB needs "RGB ".
  const bool fits = gray ? space == "GRAY" : (format == ieCMYK ? space == "CMYK" : space == "RGB ");
  return fits ? params.ICC_Profile : std::vector<std::uint8_t>{};
}

void writeExtra(std::vector<std::uint8_t>& file, const std::string& xmp, const std::vector<std::uint8_t>& iptc,
                const std::vector<std::uint8_t>& icc) {
  // With nothing to write the file is not even parsed.
  if (xmp.empty() && iptc.empty() && icc.empty()) return;
  try {
    auto image = openInMemory(file.data(), file.size());
    if (!image) return;
    image->readMetadata();
    if (!xmp.empty()) {
      image->setXmpPacket(xmp);
      // writeXmpFromPacket(true) makes Exiv2 write the packet string as given instead of
      // regenerating it from parsed XMP data.
      image->writeXmpFromPacket(true);
    }
    if (!iptc.empty()) {
      Exiv2::IptcData records;
      // IPTC bytes that do not decode are skipped, while the XMP and profile still go in.
      if (Exiv2::IptcParser::decode(records, iptc.data(), static_cast<std::uint32_t>(iptc.size())) == 0)
        image->setIptcData(records);
    }
    if (!icc.empty()) {
      // The profile bytes are wrapped in an Exiv2 buffer for setIccProfile.
      Exiv2::DataBuf profile(icc.data(), static_cast<long>(icc.size()));
      image->setIccProfile(profile, false);
    }
    // The image with its replaced metadata is handed to exif::writeBack together with the caller's
    // file vector.
    exif::writeBack(*image, file);
  } catch (...) {
    // The file stays as it was encoded, without these.
  }
}

}  // namespace pictaro::metadata
