#pragma once
// Colour-mode conversions of the Edit menu: gray, 24-bit, three black-and-white conversions,
// negative and the split into red, green and blue channels.
//
// The operations take the processing object first and act on its attached view's image through
// the processing frame (format check, undo, selection). The kernels beside them work on a bare
// bitmap; they expect ie24RGB input unless said otherwise and leave other formats alone.
// Gray always means IEGray: (21 R + 71 G + 8 B) div 100.

#include "imaging/IEBitmap.h"
#include "imaging/ImageProc.h"

namespace pictaro {

// ---- Kernels -------------------------------------------------------------------------------

// Writes each pixel's gray value into all three bytes.
void convertToGray(TIEBitmap& rgb);
// A new ie1g bitmap of the image's size: white where gray >= threshold.
TIEBitmap bwThreshold(const TIEBitmap& rgb, int threshold);
// A new ie1g bitmap dithered with the 8 x 8 Bayer matrix; near-white pixels (every channel
// above 250) are always white.
TIEBitmap bwOrdered(const TIEBitmap& rgb);
// A new ie1g bitmap by Floyd-Steinberg error diffusion, serpentine rows, first row left to right.
TIEBitmap bwFloydSteinberg(const TIEBitmap& rgb);
// Inverts any pixel format in place: bits, palette colours, gray levels, RGB samples; CMYK and
// CIE Lab through RGB; the fourth byte of ie32RGB stays.
void negative(TIEBitmap& bitmap);

// ---- Operations ----------------------------------------------------------------------------

void ConvertToGray(TImageProc& proc);
// Only for ie1g images: any other image is left alone, with no undo entry and no event.
void ConvertTo24Bit(TImageProc& proc);
void ConvertToBWThreshold(TImageProc& proc, int threshold);
void ConvertToBWOrdered(TImageProc& proc);
void ConvertToBW_FloydSteinberg(TImageProc& proc);
void Negative(TImageProc& proc);
// Fills red, green and blue with ie24RGB images of the shown image's size holding (R, R, R),
// (G, G, G) and (B, B, B). Records no undo and does not refresh the view, though the image itself
// may have been converted to ie24RGB.
void GetRGBChannelAll(TImageProc& proc, TIEBitmap& red, TIEBitmap& green, TIEBitmap& blue);

}  // namespace pictaro
