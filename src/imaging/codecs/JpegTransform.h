#pragma once
// Quarter turns and mirrors of a JPEG file done on its DCT blocks, so that no pixel is decoded
// or encoded again and nothing of the picture is lost.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/Orientation.h"

namespace pictaro::codecs {

// Turns the JPEG file `data` by `op` into `out`. Every marker of the file (EXIF, XMP, IPTC, ICC
// profile, comments) is carried over unchanged; a progressive file stays progressive.
//
// Only perfect transforms are made: when an edge that the operation moves is not a whole number
// of MCU blocks, the blocks there cannot be moved losslessly, and the answer is false with `out`
// left empty, for the caller to decode and encode instead (trimming them would make the file
// smaller than the picture shown). The same answer comes for a file the library cannot read
// or reads only with warnings.
// Thread-safe: each call has its own handle.
bool transformJpegLossless(const std::uint8_t* data, std::size_t size, TIEOrientationOp op,
                           std::vector<std::uint8_t>& out);

// Whether `op` can be made losslessly on this file (see above); false for a file that is not a
// readable JPEG.
bool jpegTransformIsPerfect(const std::uint8_t* data, std::size_t size, TIEOrientationOp op);

}  // namespace pictaro::codecs
