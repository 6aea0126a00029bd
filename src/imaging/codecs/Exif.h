#pragma once
// EXIF blocks: the TIFF-structured data that follows "Exif\0\0" in a JPEG APP1 segment.
// All functions raise nothing for a damaged block: they treat it as absent.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/IEBitmap.h"

namespace Exiv2 {
class Image;
}

namespace pictaro::exif {

using Block = std::vector<std::uint8_t>;

// Writes the metadata of an exiv2 image opened over an encoded file in memory and puts the
// rewritten file into `file`; on failure `file` stays as it was. Raises what exiv2 raises.
void writeBack(Exiv2::Image& image, std::vector<std::uint8_t>& file);
// Sets exiv2 up once (quiet log, the XMP toolkit's lock); every user of exiv2 calls it first.
void initExiv2();

// The EXIF block of a file of any format that exiv2 understands (JPEG, TIFF, PNG, ...); empty
// when there is none.
Block readFromFile(const std::uint8_t* data, std::size_t size);
// The Orientation tag (1..8), 1 when missing or out of range.
int orientation(const Block& block);
// Sets the Orientation tag; an empty block stays empty.
void setOrientation(Block& block, int orientation);
// The resolution of the first directory in dots per inch (per-centimetre values times 2.54; a
// missing vertical value is the horizontal one). False, with both left alone, when the block
// has no usable resolution: none, another unit, or a value outside 1 .. 65535.
bool resolutionDpi(const Block& block, int& dpiX, int& dpiY);
// Sets PixelXDimension and PixelYDimension where the block has them.
void setDimensions(Block& block, int width, int height);
// The embedded JPEG thumbnail (IFD1), empty when none.
std::vector<std::uint8_t> thumbnail(const Block& block);
// Replaces the embedded thumbnail by the given JPEG file.
void setThumbnail(Block& block, const std::vector<std::uint8_t>& jpeg);
// Writes the block into an encoded JPEG or TIFF file held in memory (replacing what it had).
void writeIntoFile(std::vector<std::uint8_t>& file, const Block& block);

}  // namespace pictaro::exif
