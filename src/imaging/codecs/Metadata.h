#pragma once
// The metadata a picture carries besides its EXIF block: the XMP packet, the IPTC records and the
// ICC profile, read from a file and written into the files saved from it. JPEG, PNG and TIFF hold
// all of them; other formats none. Nothing here raises for damaged metadata: it is left out.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/IEBitmap.h"
#include "imaging/IOParams.h"

namespace pictaro::metadata {

// Whether files of this format can carry XMP, IPTC and an ICC profile.
bool formatHoldsMetadata(int formatId);

// Fills params.XMP_Packet and params.IPTC_Data from the encoded file (empty when it has none).
void readExtra(const std::uint8_t* data, std::size_t size, TIOParams& params);

// The XMP packet with the picture's size and orientation in it set to these values (an
// orientation of 0 leaves the packet's own); the tags are only changed where the packet has
// them. An unreadable packet comes back unchanged.
std::string xmpWithGeometry(const std::string& packet, int width, int height, int orientation);

// Sets PixelXDimension and PixelYDimension of an EXIF block where it has them.
void setExifDimensions(std::vector<std::uint8_t>& exifBlock, int width, int height);

// The ICC profile that describes the pixels of `bitmap` when it is saved with these parameters:
// the file's own profile while the pixels are still in its colours; the sRGB profile (colour or
// gray, as the bitmap is) once the reader converted them to sRGB; none for bilevel pictures, for
// pictures that never had one, and for a profile of another colour space than the bitmap's.
std::vector<std::uint8_t> profileFor(const TIEBitmap& bitmap, const TIOParams& params);

// Writes the XMP packet, the IPTC records and the ICC profile into an encoded JPEG, PNG or TIFF
// file held in memory, replacing any it had; the EXIF the file holds stays. Empty values remove
// nothing and add nothing.
void writeExtra(std::vector<std::uint8_t>& file, const std::string& xmp, const std::vector<std::uint8_t>& iptc,
                const std::vector<std::uint8_t>& icc);

}  // namespace pictaro::metadata
