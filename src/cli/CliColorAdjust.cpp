// The colour-adjustment pages of the preview dialog, applied as its OK does: on the selection's
// bounding box (or the whole image), written back through the selection, one undo entry.

#include <cstdio>
#include <string>

#include "cli/CliOperations.h"
#include "imaging/PixelConvert.h"
#include "imaging/ops/ColorAdjust.h"
#include "imaging/ops/Fft.h"

namespace pictaro::cli {

namespace {

// Takes "R,G,B" within 0 … 255 and stores it reversed, so "10,20,30" gives TRGB{30, 20, 10}.
TRGB channelsArg(const CliContext& c, std::size_t i) {
  const std::vector<int> v = c.intListArg(i, 3);
  for (int x : v)
    if (x < 0 || x > 255)
      throw UsageError("argument " + std::to_string(i + 1) + " \"" + c.args[i] + "\" needs values 0 .. 255");
  return TRGB{static_cast<std::uint8_t>(v[2]), static_cast<std::uint8_t>(v[1]), static_cast<std::uint8_t>(v[0])};
}

// Each of R, G and B may appear once. An unknown or repeated letter, as in "RR" or "RX", empties
// the set, and an empty set, which an empty text also gives, is refused.
TIERGBChannels channelSetArg(const CliContext& c, std::size_t i) {
  const std::string& text = c.args.at(i);
  TIERGBChannels set;
  for (char ch : text) {
    bool* member = ch == 'R' ? &set.red : ch == 'G' ? &set.green : ch == 'B' ? &set.blue : nullptr;
    if (!member || *member) {
      member = nullptr;
      set = {};
      break;
    }
    *member = true;
  }
  if (set.empty())
    throw UsageError("argument " + std::to_string(i + 1) + " \"" + text + "\" is not a set of the letters R, G, B");
  return set;
}

// "-" means no rectangles, and items are split on ';'. An empty item, such as the one after a
// trailing ';', fails.
std::vector<TIEFftRect> rectsArg(const CliContext& c, std::size_t i) {
  const std::string& text = c.args.at(i);
  std::vector<TIEFftRect> rects;
  if (text == "-") return rects;
  std::size_t start = 0;
  while (true) {
    const std::size_t semi = text.find(';', start);
    const std::string item = text.substr(start, semi - start);
    int v[4];
    char tail = 0;
    // The trailing %c makes any text after the fourth number raise the count to 5 and fail. %d
    // still skips blanks before each number.
    if (std::sscanf(item.c_str(), "%d,%d,%d,%d%c", &v[0], &v[1], &v[2], &v[3], &tail) != 4)
      throw UsageError("argument " + std::to_string(i + 1) + " \"" + text +
                       "\" is not a list of rectangles L,T,R,B separated by ';' (or -)");
    rects.push_back({v[0], v[1], v[2], v[3]});
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  return rects;
}

}  // namespace

// Each row gives the operation name, its synopsis, a description and a handler. The handlers parse
// their arguments before PreviewDialogOperation, so a usage error comes before any change to the
// image.
CliOperationRows colorAdjustOperations() {
  return {
      {"ContrastRGB", "Q",
       "stretches (Q > 0) or flattens (Q < 0) each channel around the region's mean colour; Q in -100 .. 100",
       [](CliContext& c) {
         const int q = c.intArg(0);
         c.proc.PreviewDialogOperation("ContrastRGB", [&](TIEBitmap& work) {
           // The mean is measured on the same work bitmap that is then stretched, so it follows
           // the selection's box.
           int mR, mG, mB;
           GetMediaContrastRGB(work, mR, mG, mB);
           ContrastRGB(work, q, mR, mG, mB);
         });
       }},
      {"IntensityRGBall", "DR DG DB", "adds DR, DG and DB to the red, green and blue channels",
       [](CliContext& c) {
         const int r = c.intArg(0), g = c.intArg(1), b = c.intArg(2);
         c.proc.PreviewDialogOperation("IntensityRGBall", [&](TIEBitmap& work) { IntensityRGBall(work, r, g, b); });
       }},
      {"HSLvar", "H S L", "shifts hue (degrees), saturation and luminosity (percent) in the HSL model",
       [](CliContext& c) {
         const int h = c.intArg(0), s = c.intArg(1), l = c.intArg(2);
         c.proc.PreviewDialogOperation("HSLvar", [&](TIEBitmap& work) { HSLvar(work, h, s, l); });
       }},
      {"HSVvar", "H S V", "shifts hue (degrees), saturation and value (percent) in the HSV model",
       [](CliContext& c) {
         const int h = c.intArg(0), s = c.intArg(1), v = c.intArg(2);
         c.proc.PreviewDialogOperation("HSVvar", [&](TIEBitmap& work) { HSVvar(work, h, s, v); });
       }},
      {"GammaCorrect", "GAMMA CHANNELS",
       "gamma correction of the channels CHANNELS names with the letters R, G, B; a GAMMA above 1 brightens",
       [](CliContext& c) {
         const double gamma = c.doubleArg(0);
         // Refuses 0 and negative gammas.
         if (!(gamma > 0)) throw UsageError("argument 1 \"" + c.args[0] + "\" is not a positive gamma");
         const TIERGBChannels set = channelSetArg(c, 1);
         c.proc.PreviewDialogOperation("GammaCorrect", [&](TIEBitmap& work) { GammaCorrect(work, gamma, set); });
       }},
      {"IEApplyThreshold", "DR,DG,DB UR,UG,UB",
       "per channel, a value at or below the down value turns black, then one above the up value white",
       [](CliContext& c) {
         const TRGB down = channelsArg(c, 0), up = channelsArg(c, 1);
         c.proc.PreviewDialogOperation("IEApplyThreshold", [&](TIEBitmap& work) {
           // Values at or below the down levels become black, and values above the up levels
           // become white.
           IEApplyThreshold(work, down, up, TRGB{0, 0, 0}, TRGB{255, 255, 255});
         });
       }},
      {"IEHistEqualize", "LR,LG,LB HR,HG,HB", "stretches each channel so that the low value goes to 0, the high to 255",
       [](CliContext& c) {
         const TRGB low = channelsArg(c, 0), high = channelsArg(c, 1);
         c.proc.PreviewDialogOperation("IEHistEqualize", [&](TIEBitmap& work) { IEHistEqualize(work, low, high); });
       }},
      {"FFT", "GRAY(0|1) RECTS",
       "clears the frequencies in RECTS (\"L,T,R,B;...\" in the centred spectrum, right and bottom exclusive, or "
       "- for none) and transforms back",
       [](CliContext& c) {
         const bool gray = c.boolArg(0);
         const std::vector<TIEFftRect> rects = rectsArg(c, 1);
         c.proc.PreviewDialogOperation("FFT", [&](TIEBitmap& work) { IEFftFilter(work, gray, rects); });
       }},
      {"FFTSpectrum", "GRAY(0|1) RECTS",
       "writes the spectrum the FFT page shows, RECTS cleared, instead of the picture",
       [](CliContext& c) {
         const bool gray = c.boolArg(0);
         const std::vector<TIEFftRect> rects = rectsArg(c, 1);
         // The page shows the spectrum of what it works on: the selection's box.
         int x1, y1, x2, y2;
         const TIEMask* mask = nullptr;
         c.proc.GetReSel(x1, y1, x2, y2, mask);
         TIEBitmap image = c.view.Bitmap.copy();
         // The copy is converted to 24-bit so that copyRect reads the same pixel format the region
         // has.
         IEConvertPixelFormat(image, ie24RGB);
         TIEBitmap region(x2 - x1, y2 - y1, ie24RGB);
         region.copyRect(image, x1, y1, x2 - x1, y2 - y1, 0, 0);
         TIEBitmap spectrum;
         IEFftSpectrum(region, gray, rects, spectrum);
         // The spectrum replaces the view's bitmap outright, so the output holds it in place of
         // the picture.
         c.view.Bitmap = std::move(spectrum);
       }},
  };
}

}  // namespace pictaro::cli
