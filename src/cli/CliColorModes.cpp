#include <filesystem>

#include "cli/CliOperations.h"
#include "imaging/ops/ColorModes.h"
#include "imaging/ops/RedEye.h"
#include "imaging/ops/Tone.h"

namespace pictaro::cli {

namespace {

// OUTPUT with a suffix before its extension: "out.png" -> "out_Red.png".
std::string withSuffix(const std::string& output, const std::string& suffix) {
  const std::filesystem::path p(output);
  return (p.parent_path() / (p.stem().string() + suffix + p.extension().string())).string();
}

CliOperation plain(void (*op)(TImageProc&)) {
  return {0, [op](CliContext& c) { op(c.proc); }};
}

}  // namespace

void addColorModeOperations(CliOperationTable& table) {
  table["RemoveRedEyes"] = plain(RemoveRedEyes);
  table["ConvertToGray"] = plain(ConvertToGray);
  table["ConvertTo24Bit"] = plain(ConvertTo24Bit);
  table["ConvertToBWOrdered"] = plain(ConvertToBWOrdered);
  table["ConvertToBW_FloydSteinberg"] = plain(ConvertToBW_FloydSteinberg);
  table["Negative"] = plain(Negative);
  table["HistAutoEqualize"] = plain(HistAutoEqualize);
  table["ConvertToBWThreshold"] = {1, [](CliContext& c) { ConvertToBWThreshold(c.proc, c.intArg(0)); }};
  table["AdjustBrightnessContrastSaturation"] = {
      3, [](CliContext& c) { AdjustBrightnessContrastSaturation(c.proc, c.intArg(0), c.intArg(1), c.intArg(2)); }};
  table["GetRGBChannelAll"] = {0, [](CliContext& c) {
                                 TIEBitmap red, green, blue;
                                 GetRGBChannelAll(c.proc, red, green, blue);
                                 c.io.SaveToFile(withSuffix(c.output, "_Red"), red);
                                 c.io.SaveToFile(withSuffix(c.output, "_Green"), green);
                                 c.io.SaveToFile(withSuffix(c.output, "_Blue"), blue);
                                 c.saveOutput = false;
                               }};
}

}  // namespace pictaro::cli
