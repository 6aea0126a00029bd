#include "cli/CliOperations.h"
#include "imaging/ops/Geometry.h"

namespace pictaro::cli {

void addGeometryOperations(CliOperationTable& table) {
  table["Rotate"] = {
      4, [](CliContext& c) {
        const double angle = c.doubleArg(0);
        const bool antialias = c.boolArg(1);
        const auto mode = static_cast<TIEAntialiasMode>(c.choiceArg(2, {"ierFast", "ierBilinear", "ierBicubic"}));
        const TRGB background = c.colorArg(3);
        Rotate(c.proc, angle, antialias, mode, background);
      }};
  table["Flip"] = {1, [](CliContext& c) {
                     Flip(c.proc, static_cast<TFlipDir>(c.choiceArg(0, {"fdHorizontal", "fdVertical"})));
                   }};
  table["CropSel"] = {0, [](CliContext& c) { CropSel(c.proc, false); }};
}

}  // namespace pictaro::cli
