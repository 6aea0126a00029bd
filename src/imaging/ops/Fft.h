#pragma once
// Frequency-domain filtering behind the preview dialog's page "FFT".
//
// The page shows the image's spectrum, centred (the zero frequency in the middle, at column
// width / 2 and row height / 2, integer division), and lets the user mark rectangles on it whose
// frequencies are cleared. The filter transforms each colour channel (or, in gray scale, the
// gray version of the image), sets the coefficients inside the marked rectangles to zero,
// transforms back and rounds the result into bytes.
//
// A real image's spectrum is point-symmetric about the centre (each coefficient is the complex
// conjugate of its mirror), so clearing a rectangle also clears its mirror image through the
// centre: that keeps the result a real picture, and periodic noise shows as such a pair anyway.
//
// Both functions change or read ie24RGB bitmaps only; other formats are left alone. They may be
// called from several threads at once (the transform planner is guarded internally).

#include <vector>

#include "imaging/IEBitmap.h"

namespace pictaro {

// A rectangle of the centred spectrum in its pixels, right and bottom exclusive. Parts outside
// the spectrum are ignored.
struct TIEFftRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const TIEFftRect&, const TIEFftRect&) = default;
};

// Filters `bitmap` in place. With `grayScale` the result is gray (all three channels equal),
// computed from the gray value of each pixel. Without cleared rectangles a colour image comes
// back unchanged. Does nothing when the transform would pass its size limit (4 GiB); raises
// std::bad_alloc, with `bitmap` unchanged, when its memory cannot be had.
void IEFftFilter(TIEBitmap& bitmap, bool grayScale, const std::vector<TIEFftRect>& cleared);

// The centred spectrum of `bitmap` for display, the size of the bitmap, in ie24RGB: the
// logarithm of each coefficient's magnitude scaled so that the largest is 255, with the cleared
// rectangles (and their mirrors) black. With `grayScale` the spectrum of the gray version in
// all three channels; otherwise each channel shows its own spectrum, on one common scale.
// `spectrum` is emptied when `bitmap` is empty or not ie24RGB, or the transform would pass its
// size limit; raises std::bad_alloc, with `spectrum` unchanged, when memory cannot be had.
void IEFftSpectrum(const TIEBitmap& bitmap, bool grayScale, const std::vector<TIEFftRect>& cleared,
                   TIEBitmap& spectrum);

}  // namespace pictaro
