#pragma once
// Filter and effect operations behind the preview dialog's pages "User filter", "Sharpen",
// "Bump map", "Lens", "Wave" and "Morph filters".
//
// Each is a pure kernel on a whole bitmap: the dialog (or pictaro-cli) hands it the working copy
// of the selection's bounding box and writes the result back through the mask. They change
// ie24RGB bitmaps only and return without touching any other pixel format, except wave, which
// handles every format (see there). The alpha channel and the palette are never changed.
// Arithmetic is integer where integer is written and double elsewhere, so results are equal to
// the bit on every machine. Single-threaded; no state is kept between calls.

#include <array>

#include "imaging/IEBitmap.h"

namespace pictaro {

using TIEFilterMatrix = std::array<std::array<int, 3>, 3>;

// 3 x 3 convolution with edge replication: value := limit(|sum| div divisor), per channel.
// matrix[i][k] weighs the pixel at (x + k - 1, y + i - 1). A divisor of 0 counts as 1; a
// negative divisor makes every value 0 (|sum| is never negative).
void ApplyFilter(TIEBitmap& bitmap, const TIEFilterMatrix& matrix, int divisor);
void ApplyFilter(TIEBitmap& bitmap, const int matrix[3][3], int divisor);

// Pushes each pixel away from the mean of its N x N neighbourhood by amplitude / 10. The
// neighbourhood leaves out the pixel's own row and the window's last column. N below 1 acts as 1.
void Sharpen(TIEBitmap& bitmap, int amplitude, int windowSize);

// Lights the image as a relief of its gray values with a light of `colour` over the rectangle
// (x, y, lightWidth, lightHeight); `sourcePercent` of the original is kept. Nothing happens when
// the light's width or height is 0.
void BumpMapping(TIEBitmap& bitmap, int x, int y, int lightWidth, int lightHeight, TRGB colour, int sourcePercent);

// A lens of refraction n over the ellipse of size lensWidth x lensHeight centred at (x, y).
// Nothing happens when -1 < n < 1.
void lens(TIEBitmap& bitmap, int x, int y, int lensWidth, int lensHeight, double n);

// A circular wave around the image centre: amplitude in pixels, wave length in pixels, phase in
// degrees. Nothing happens when the amplitude or the wave length is 0.
//
// Every pixel format is handled, each by sampling the unchanged image bilinearly as ie24RGB is:
// byte, 16-bit and signed (CIELab a, b) channels each on their own, truncated toward zero;
// ie32f without truncation; ie1g by sampling 0 / 255 and keeping white from 128 up; ie8p by
// taking the index of the sample with the largest weight (blending indices would invent
// colours). A bitmap one pixel wide (or high) samples its only column (row) twice.
void wave(TIEBitmap& bitmap, int amplitude, int waveLength, int phase, bool reflective);

// Gray-value morphology that moves whole pixels: filter 0 maximum, 1 minimum, 2 opening
// (minimum, then maximum), 3 closing (maximum, then minimum); any other filter does nothing.
// The window is (2r + 1) x (2r + 1); r below 0 acts as 0.
void MorphFilter(TIEBitmap& bitmap, int r, int filter);

}  // namespace pictaro
