/*
 * Lists the colour-mode operations of the command-line tool. The ones built by plain take no
 * arguments and call their routine on the image processor. ConvertToBWThreshold reads one integer.
 * AdjustBrightnessContrastSaturation reads three. GetRGBChannelAll saves three gray images next to
 * OUTPUT and clears saveOutput.
 */
#include <filesystem>

#include "cli/CliOperations.h"
#include "imaging/ops/ColorModes.h"
#include "imaging/ops/RedEye.h"
#include "imaging/ops/Tone.h"

namespace pictaro::cli {

namespace {

// OUTPUT with a suffix before its extension: "out.png" -> "out_Red.png".
std::string withSuffix(const std::string& output, const std::string& suffix) {
  // A path without an extension just gains the suffix: "dir/out" gives "dir/out_Red".
  const std::filesystem::path p(output);
  return (p.parent_path() / (p.stem().string() + suffix + p.extension().string())).string();
}

// The empty synopsis gives argCount 0.
CliOperation plain(const char* name, const char* description, void (*op)(TImageProc&)) {
  return {name, "", description, [op](CliContext& c) { op(c.proc); }};
}

}  // namespace

CliOperationRows colorModeOperations() {
  return {
      plain("ConvertToGray", "turns the picture into shades of gray", ConvertToGray),
      plain("ConvertTo24Bit", "turns a black-and-white (1-bit) picture into 24-bit colour; any other stays as it is",
            ConvertTo24Bit),
      plain("ConvertToBWOrdered", "black and white by ordered dithering", ConvertToBWOrdered),
      plain("ConvertToBW_FloydSteinberg", "black and white by Floyd-Steinberg error diffusion",
            ConvertToBW_FloydSteinberg),
      plain("Negative", "inverts every colour", Negative),
      plain("RemoveRedEyes", "darkens the red of red eyes inside the selection", RemoveRedEyes),
      plain("HistAutoEqualize", "stretches each channel's histogram over the whole range", HistAutoEqualize),
      {"ConvertToBWThreshold", "T", "black and white: white where the gray level is T or more",
       [](CliContext& c) { ConvertToBWThreshold(c.proc, c.intArg(0)); }},
      {"GetRGBChannelAll", "",
       "writes the red, green and blue channels as gray pictures to OUTPUT with _Red, _Green, _Blue before the "
       "extension",
       [](CliContext& c) {
         TIEBitmap red, green, blue;
         GetRGBChannelAll(c.proc, red, green, blue);
         c.io.SaveToFile(withSuffix(c.output, "_Red"), red);
         c.io.SaveToFile(withSuffix(c.output, "_Green"), green);
         c.io.SaveToFile(withSuffix(c.output, "_Blue"), blue);
         // After the three channel files are written, saveOutput is cleared, so the file set by
         // the suffixed names is the result of this operation.
         c.saveOutput = false;
       }},
      {"AdjustBrightnessContrastSaturation", "B C S", "changes brightness, contrast and saturation by B, C and S",
       [](CliContext& c) { AdjustBrightnessContrastSaturation(c.proc, c.intArg(0), c.intArg(1), c.intArg(2)); }},
  };
}

}  // namespace pictaro::cli
