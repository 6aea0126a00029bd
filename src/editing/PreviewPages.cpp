#include "editing/PreviewPages.h"

#include "imaging/ops/ColorAdjust.h"
#include "imaging/ops/Effects.h"

namespace pictaro {

TPreviewEffects IEBuiltPreviewPages() { return {peContrast, peHSV, peHSL, peRGB, peGamma, peSharpen, peRotate}; }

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
    case peRotate: IEApplyRotateChoice(bitmap, v.rotate, v.rotateBackground); break;
    default: break;
  }
}

namespace {

const TPreviewEffects kWholeImagePages{peRotate};
const TPreviewEffects kRegionPages{peContrast, peHSV,  peHSL,   peRGB, peUserFilt, peEqualize, peBumpMap,
                                   peLens,     peWave, peMorph, peFFT, peGamma,    peSharpen};

}  // namespace

bool IEPreviewPageIsWholeImage(TPreviewEffect page) { return kWholeImagePages.contains(page); }

bool IEPreviewPagesAreWholeImage(TPreviewEffects pages) {
  return !pages.empty() && (pages & kWholeImagePages) == pages;
}

TPreviewEffects IEPreviewPagesOnSelection(TPreviewEffects pages) {
  const TPreviewEffects onSelection = pages & kRegionPages;
  return onSelection.empty() ? pages : onSelection;
}

std::string IEPreviewUndoCaption(TPreviewEffect page, const TPreviewValues& values) {
  if (page == peRotate && !values.rotate.changesNothing()) return IERotateChoiceCaption(values.rotate);
  return IEPreviewPageCaption(page);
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
