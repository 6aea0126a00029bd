#pragma once
// Resampling: changing the pixel dimensions of an image.
//
// ResampleTo is the pure kernel (the print code uses it too); Resample is the whole-image
// operation of the processing object.
//
// Size rules (W x H the current size, w x h the requested one):
//  - w = -1 keeps the aspect ratio: h * W div H; another negative value counts as its absolute
//    value; 0 keeps W. Then h = -1 keeps the aspect ratio from the new width: newW * H div W;
//    other negatives likewise absolute, 0 keeps H. Each side is at least 1.
//  - Both requested sides negative: ResampleTo leaves the destination untouched and Resample
//    does nothing at all (no undo entry), so no request can leave an empty image behind.
//  - An unchanged size copies the source (format included).
//
// Filters and formats:
//  - rfNone: a nearest-pixel stretch in the source's own format (1-bit and palette included);
//    output pixel j takes source pixel (2j + 1) * W div (2 w), the pixel under its centre.
//  - rfFastLinear: the fixed-point box-average / linear-interpolation resizer of the resize
//    dialog on ie24RGB; other formats are converted to ie24RGB first and the result is ie24RGB.
//  - A 1-bit source with rfFastLinear, rfBilinear or rfBicubic: the 1-bit rules (interpolation
//    when either factor is at least 1, otherwise a box count); with a kernel filter it is
//    filtered as 0/255 gray. Either way the result is a 24-bit gray image.
//  - Kernel filters rfTriangle .. rfLinear, and rfBilinear (the triangle kernel) and rfBicubic
//    (the Catmull-Rom cubic, support 2) on everything but 1-bit: a separable filter whose
//    support widens by the reduction factor, weights normalised over the pixels inside the
//    image. ie24RGB, ie8g, ie32RGB and ieCMYK are filtered per byte channel with 14-bit
//    fixed-point weights; ie16g and ie48RGB per 16-bit channel (64-bit accumulation); ieCIELab
//    natively with its signed a, b bytes; ie32f in single precision; ie8p through ie24RGB
//    (the result is ie24RGB, a filtered image needs more than 256 colours).
//  - rfProjectBW / rfProjectWB: a 1-bit result. Each output pixel covers the source pixels
//    [j * W div w, ceil((j + 1) * W / w)) (at least one); it is black if any of them is black
//    (BW) or white if any is white (WB). Sources that are not 1-bit are made gray first; gray
//    128 and above is white.
//  - An alpha channel is resampled on its own with the same filter (for the projection filters
//    it becomes 0 or 255 by the same rule).

#include <cstdint>

#include "imaging/IEBitmap.h"
#include "imaging/ImageProc.h"
#include "imaging/ResampleKernel.h"

namespace pictaro {

// "rfNone" ... "rfProjectWB"; "?" for values outside the enumeration.
const char* IEResampleFilterName(TResampleFilter filter);

// The size ResampleTo produces for a W x H image and the requested width and height. False
// when nothing is produced (empty image, or both requested sides negative).
bool IEResampleSize(int W, int H, int requestedWidth, int requestedHeight, int& newWidth, int& newHeight);

// Fills `destination` with `source` resampled to the size the rules above give. Leaves it
// untouched for an empty source or when both sizes are negative. `source` and `destination`
// may be the same bitmap. Throws IEError when the result would exceed the engine's size limits.
void ResampleTo(const TIEBitmap& source, TIEBitmap& destination, int width, int height, TResampleFilter filter);

// The whole-image operation: undo caption "Resample <width>,<height>" with the requested
// values. Nothing happens (no undo) for no or an empty image, when both requested values equal
// the current size, or when both are negative. Throws IEError, with the image and the undo
// list unchanged, when the new size exceeds the engine's limits.
void Resample(TImageProc& proc, int width, int height, TResampleFilter filter);

}  // namespace pictaro
