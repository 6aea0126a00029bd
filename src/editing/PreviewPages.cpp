#include "editing/PreviewPages.h"

#include <algorithm>
#include <cmath>

#include "imaging/ops/ColorAdjust.h"
#include "imaging/ops/Effects.h"

namespace pictaro {

TPreviewEffects IEBuiltPreviewPages() { return {peContrast, peHSV, peHSL, peRGB, peGamma, peSharpen}; }

TPreviewEffects IEAllColorAdjustPages() {
  return {peContrast, peHSV, peHSL, peRGB, peEqualize, peFFT, peGamma, peSharpen};
}

TPreviewEffects IEAllEffectsPages() { return {peUserFilt, peBumpMap, peLens, peWave, peMorph, peRotate}; }

void IESetContrastMean(TPreviewValues& values, const TIEBitmap& source) {
  GetMediaContrastRGB(source, values.meanR, values.meanG, values.meanB);
}

TPreviewValues IEPreviewValuesAtScale(const TPreviewValues& values, double scale) {
  TPreviewValues scaled = values;
  (void)scale;  // each page whose values are measured in pixels scales them here
  // Sharpen: the window reaches windowSize / 2 pixels each way; that reach is scaled, but kept
  // at 1 at least, since a window below 2 takes no neighbours at all and changes the look.
  if (values.sharpenWindow >= 2) {
    const int reach = values.sharpenWindow / 2;
    const int scaledReach = std::clamp(int(std::lround(reach * scale)), 1, reach);
    if (scaledReach != reach) scaled.sharpenWindow = 2 * scaledReach;
  }
  return scaled;
}

void IEApplyPreviewPage(TPreviewEffect page, const TPreviewValues& v, TIEBitmap& bitmap) {
  switch (page) {
    case peContrast:
      ContrastRGB(bitmap, v.contrast, v.meanR, v.meanG, v.meanB);
      IntensityRGBall(bitmap, v.brightness, v.brightness, v.brightness);
      break;
    case peHSV: HSVvar(bitmap, v.hsvHue, v.hsvSaturation, v.hsvValue); break;
    case peHSL: HSLvar(bitmap, v.hslHue, v.hslSaturation, v.hslLuminosity); break;
    case peRGB: IntensityRGBall(bitmap, v.red, v.green, v.blue); break;
    case peGamma: {
      TIERGBChannels channels;
      channels.red = v.gammaRed;
      channels.green = v.gammaGreen;
      channels.blue = v.gammaBlue;
      GammaCorrect(bitmap, v.gammaPosition / 10.0, channels);
      break;
    }
    case peSharpen: Sharpen(bitmap, v.sharpenAmplitude, v.sharpenWindow); break;
    default: break;
  }
}

const char* IEPreviewPageCaption(TPreviewEffect page) {
  switch (page) {
    case peContrast: return "Contrast";
    case peHSV: return "HSV";
    case peHSL: return "HSL";
    case peRGB: return "RGB";
    case peUserFilt: return "User filter";
    case peEqualize: return "Equalization";
    case peBumpMap: return "Bump map";
    case peLens: return "Lens";
    case peWave: return "Wave";
    case peMorph: return "Morph filters";
    case peRotate: return "Rotate";
    case peFFT: return "FFT";
    case peGamma: return "Gamma Correction";
    case peSharpen: return "Sharpen";
    default: return "";
  }
}

}  // namespace pictaro
