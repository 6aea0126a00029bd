/*
 * Adds the turning, mirroring and cropping rows to the tool's table. Unlike the effect rows, each
 * calls the engine directly on the context's processing object. Choice arguments are typed by name
 * and become the engine's enumeration through their index.
 */
#include "cli/CliOperations.h"
#include "imaging/ops/Geometry.h"

namespace pictaro::cli {

namespace {

// In the order of the engine's enumerations: a choice's index is its value.
const std::vector<std::string> kAntialiasModes{"ierFast", "ierBilinear", "ierBicubic"};
const std::vector<std::string> kFlipDirections{"fdHorizontal", "fdVertical"};

}  // namespace

// choiceList joins the names with '|', so MODE(ierFast|ierBilinear|ierBicubic) stays one synopsis
// word and Rotate takes 4 arguments.
CliOperationRows geometryOperations() {
  return {
      {"Rotate", "ANGLE ANTIALIAS(0|1) MODE(" + choiceList(kAntialiasModes) + ") BG(#RRGGBB)",
       "turns the picture ANGLE degrees counter-clockwise, the uncovered corners in BG",
       [](CliContext& c) {
         const double angle = c.doubleArg(0);
         const bool antialias = c.boolArg(1);
         const auto mode = static_cast<TIEAntialiasMode>(c.choiceArg(2, kAntialiasModes));
         const TRGB background = c.colorArg(3);
         Rotate(c.proc, angle, antialias, mode, background);
       }},
      {"Flip", "DIRECTION(" + choiceList(kFlipDirections) + ")", "mirrors the picture left to right or top to bottom",
       [](CliContext& c) { Flip(c.proc, static_cast<TFlipDir>(c.choiceArg(0, kFlipDirections))); }},
      {"CropSel", "", "crops to the bounding box of the selection; nothing changes without one",
       [](CliContext& c) { CropSel(c.proc, false); }},
  };
}

}  // namespace pictaro::cli
