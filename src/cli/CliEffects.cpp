// The filter and effect pages of the preview dialog, applied as its OK does: on the selection's
// bounding box (or the whole image), written back through the selection, one undo entry.
//
// Values outside the dialog's ranges are passed on as they are; the operations define them.

#include "cli/CliOperations.h"
#include "imaging/ops/Effects.h"

namespace pictaro::cli {

// Each row's run reads its arguments by their place in the synopsis, so a word's index in the
// synopsis is the index passed to intArg or colorArg. The word count is also the number of
// arguments the tool accepts: 10 for ApplyFilter and 6 for BumpMapping. Names are matched exactly,
// so lens and wave must be typed in lower case.
CliOperationRows effectOperations() {
  return {
      {"ApplyFilter", "m00 m01 m02 m10 m11 m12 m20 m21 m22 DIVISOR",
       "3 x 3 convolution divided by DIVISOR; row 0 weighs the row above, column 0 the column to the left",
       [](CliContext& c) {
         TIEFilterMatrix m;
         // Arguments 0 to 8 fill the matrix row by row, with i / 3 as the row and i % 3 as the
         // column, so argument 5 (m12) lands in m[1][2].
         for (int i = 0; i < 9; ++i) m[i / 3][i % 3] = c.intArg(i);
         const int divisor = c.intArg(9);
         // The lambda captures the matrix and divisor by reference, so it must run before this
         // row's function returns. A malformed argument has already thrown UsageError before
         // anything is applied.
         c.proc.PreviewDialogOperation("ApplyFilter", [&](TIEBitmap& work) { ApplyFilter(work, m, divisor); });
       }},
      {"Sharpen", "A N", "sharpens with amplitude A over an N x N neighbourhood",
       [](CliContext& c) {
         const int amplitude = c.intArg(0), windowSize = c.intArg(1);
         c.proc.PreviewDialogOperation("Sharpen", [&](TIEBitmap& work) { Sharpen(work, amplitude, windowSize); });
       }},
      {"BumpMapping", "X Y LW LH #RRGGBB SQ",
       "lights the picture as a relief with a light of that colour over X, Y, LW x LH, keeping SQ percent of it",
       [](CliContext& c) {
         const int x = c.intArg(0), y = c.intArg(1), lw = c.intArg(2), lh = c.intArg(3);
         // Index 4 is the #RRGGBB word, between the light's size and SQ.
         const TRGB colour = c.colorArg(4);
         const int sq = c.intArg(5);
         c.proc.PreviewDialogOperation("BumpMapping",
                                       [&](TIEBitmap& work) { BumpMapping(work, x, y, lw, lh, colour, sq); });
       }},
      {"lens", "X Y LW LH REFRACTION", "a lens of that refraction over the LW x LH ellipse centred at X, Y",
       [](CliContext& c) {
         const int x = c.intArg(0), y = c.intArg(1), lw = c.intArg(2), lh = c.intArg(3);
         const double n = c.doubleArg(4);
         c.proc.PreviewDialogOperation("lens", [&](TIEBitmap& work) { lens(work, x, y, lw, lh, n); });
       }},
      {"wave", "A L P REFLECTIVE(0|1)",
       "a circular wave around the centre: amplitude A and wave length L in pixels, phase P in degrees",
       [](CliContext& c) {
         const int amplitude = c.intArg(0), waveLength = c.intArg(1), phase = c.intArg(2);
         const bool reflective = c.boolArg(3);
         c.proc.PreviewDialogOperation("wave",
                                       [&](TIEBitmap& work) { wave(work, amplitude, waveLength, phase, reflective); });
       }},
      {"MorphFilter", "R FILTER",
       "gray-value morphology in a (2R + 1)-pixel square; FILTER 0 maximum, 1 minimum, 2 opening, 3 closing",
       [](CliContext& c) {
         // R and FILTER reach the engine as given; R = 2 makes a 5-pixel square.
         const int r = c.intArg(0), filter = c.intArg(1);
         c.proc.PreviewDialogOperation("MorphFilter", [&](TIEBitmap& work) { MorphFilter(work, r, filter); });
       }},
  };
}

}  // namespace pictaro::cli
