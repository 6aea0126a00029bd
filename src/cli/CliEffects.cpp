// The filter and effect pages of the preview dialog, applied as its OK does: on the selection's
// bounding box (or the whole image), written back through the selection, one undo entry.
//
//   ApplyFilter m00 m01 m02 m10 m11 m12 m20 m21 m22 DIVISOR   row 0 weighs the row above
//   Sharpen A N
//   BumpMapping X Y LW LH #RRGGBB SQ
//   lens X Y LW LH REFRACTION                                  the refraction n itself
//   wave A L P REFLECTIVE(0/1)
//   MorphFilter R FILTER                                       0 max, 1 min, 2 opening, 3 closing
//
// Values outside the dialog's ranges are passed on as they are; the operations define them.

#include "cli/CliOperations.h"
#include "imaging/ops/Effects.h"

namespace pictaro::cli {

void addEffectOperations(CliOperationTable& table) {
  table["ApplyFilter"] = {10, [](CliContext& c) {
                            TIEFilterMatrix m;
                            for (int i = 0; i < 9; ++i) m[i / 3][i % 3] = c.intArg(i);
                            const int divisor = c.intArg(9);
                            c.proc.PreviewDialogOperation("ApplyFilter",
                                                          [&](TIEBitmap& work) { ApplyFilter(work, m, divisor); });
                          }};
  table["Sharpen"] = {2, [](CliContext& c) {
                        const int amplitude = c.intArg(0), windowSize = c.intArg(1);
                        c.proc.PreviewDialogOperation("Sharpen",
                                                      [&](TIEBitmap& work) { Sharpen(work, amplitude, windowSize); });
                      }};
  table["BumpMapping"] = {6, [](CliContext& c) {
                            const int x = c.intArg(0), y = c.intArg(1), lw = c.intArg(2), lh = c.intArg(3);
                            const TRGB colour = c.colorArg(4);
                            const int sq = c.intArg(5);
                            c.proc.PreviewDialogOperation(
                                "BumpMapping", [&](TIEBitmap& work) { BumpMapping(work, x, y, lw, lh, colour, sq); });
                          }};
  table["lens"] = {5, [](CliContext& c) {
                     const int x = c.intArg(0), y = c.intArg(1), lw = c.intArg(2), lh = c.intArg(3);
                     const double n = c.doubleArg(4);
                     c.proc.PreviewDialogOperation("lens", [&](TIEBitmap& work) { lens(work, x, y, lw, lh, n); });
                   }};
  table["wave"] = {4, [](CliContext& c) {
                     const int amplitude = c.intArg(0), waveLength = c.intArg(1), phase = c.intArg(2);
                     const bool reflective = c.boolArg(3);
                     c.proc.PreviewDialogOperation(
                         "wave", [&](TIEBitmap& work) { wave(work, amplitude, waveLength, phase, reflective); });
                   }};
  table["MorphFilter"] = {2, [](CliContext& c) {
                            const int r = c.intArg(0), filter = c.intArg(1);
                            c.proc.PreviewDialogOperation("MorphFilter",
                                                          [&](TIEBitmap& work) { MorphFilter(work, r, filter); });
                          }};
}

}  // namespace pictaro::cli
