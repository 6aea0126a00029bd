/*
 * Holds free functions shared by the preview dialog's pages. They cover the page sets, start and
 * scaled values for the distortion effects, and moving FFT rectangles between sizes or from view
 * fractions, or writing them as text. One switch applies a page's values to a bitmap. A finished
 * result goes into TImageProc under an undo caption: Rotate replaces the whole image, and every
 * other page goes through the preview-result path.
 */
#include "editing/PreviewPages.h"

#include <algorithm>
#include <cmath>

#include "imaging/ops/ColorAdjust.h"
#include "imaging/ops/Effects.h"
#include "imaging/ops/Tone.h"

namespace pictaro {

TPreviewEffects IEBuiltPreviewPages() {
  return {peContrast, peHSV,  peHSL,   peRGB,    peUserFilt, peEqualize, peBumpMap,
          peLens,     peWave, peMorph, peRotate, peFFT,      peGamma,    peSharpen};
}

TPreviewEffects IEAllColorAdjustPages() {
  // This set and IEAllEffectsPages split IEBuiltPreviewPages's fourteen pages with no overlap.
  return {peContrast, peHSV, peHSL, peRGB, peEqualize, peFFT, peGamma, peSharpen};
}

TPreviewEffects IEAllEffectsPages() { return {peUserFilt, peBumpMap, peLens, peWave, peMorph, peRotate}; }

void IESetContrastMean(TPreviewValues& values, const TIEBitmap& source) {
  GetMediaContrastRGB(source, values.meanR, values.meanG, values.meanB);
}

void IESetDistortStart(TPreviewValues& values, int width, int height) {
  // Each value is clamped to 0 .. 32767. For 800 x 600 the bump gets 400, 300, 800 and 600, and
  // the lens gets 400, 300 and a size of 300. The wave length is 40 and its amplitude 8. For 10 x
  // 10 the wave length and amplitude both fall to 0 and are raised to 1.
  auto field = [](long v) { return int(std::clamp(v, 0L, 32767L)); };
  values.bumpLeft = field(width / 2);
  values.bumpTop = field(height / 2);
  values.bumpWidth = field(width);
  values.bumpHeight = field(height);
  values.lensLeft = field(width / 2);
  values.lensTop = field(height / 2);
  values.lensWidth = values.lensHeight = field(std::min(width, height) / 2);
  values.waveLength = field(std::max(1, std::max(width, height) / 20));
  values.waveAmplitude = field(std::max(1, values.waveLength / 5));
}

TPreviewValues IEPreviewValuesAtScale(const TPreviewValues& values, double scale) {
  TPreviewValues scaled = values;
  // Sharpen: the window reaches windowSize / 2 pixels each way; that reach is scaled, but kept
  // at 1 at least, since a window below 2 takes no neighbours at all and changes the look.
  if (values.sharpenWindow >= 2) {
    const int reach = values.sharpenWindow / 2;
    // Window 9 has reach 4. At scale 0.5 that gives 2, so the window becomes 4. At scale 0.1 the
    // reach rounds to 0 and is raised to 1, giving window 2. At scale 1 or above the reach is
    // unchanged, so window 9 stays 9 instead of becoming 8.
    const int scaledReach = std::clamp(int(std::lround(reach * scale)), 1, reach);
    if (scaledReach != reach) scaled.sharpenWindow = 2 * scaledReach;
  }
  // The morph window shrinks with the picture, but never below one pixel: the page would show
  // nothing at all.
  scaled.morphWindow = std::max(1, int(std::lround(values.morphWindow * scale)));
  {
    // Bump map, Lens and Wave. A size stays at least 1, as 0 switches the effect off.
    auto at = [scale](int v) { return int(std::lround(v * scale)); };
    // at() rounds positions. size() keeps 0 and negative sizes at 0 and raises any positive one to
    // at least 1.
    auto size = [&at](int v) { return v > 0 ? std::max(1, at(v)) : 0; };
    scaled.bumpLeft = at(values.bumpLeft);
    scaled.bumpTop = at(values.bumpTop);
    scaled.bumpWidth = size(values.bumpWidth);
    scaled.bumpHeight = size(values.bumpHeight);
    scaled.lensLeft = at(values.lensLeft);
    scaled.lensTop = at(values.lensTop);
    scaled.lensWidth = size(values.lensWidth);
    scaled.lensHeight = size(values.lensHeight);
    // A reflective wave's amplitude scales the distance to the centre: no pixels to scale.
    if (!values.waveReflective) scaled.waveAmplitude = at(values.waveAmplitude);
    scaled.waveLength = size(values.waveLength);
  }
  return scaled;
}

std::vector<TIEFftRect> IEFftRectsForSize(const std::vector<TIEFftRect>& rects, int fromWidth, int fromHeight,
                                          int toWidth, int toHeight) {
  // Each rectangle keeps its offset from the centre pixel (size / 2). From 512 x 512 to 256 x 256,
  // dx = 128 - 256 = -128, so columns 200 .. 300 move to 72 .. 172. Each rectangle is then clipped
  // to the new size, and one left empty is dropped.
  const int dx = toWidth / 2 - fromWidth / 2, dy = toHeight / 2 - fromHeight / 2;
  std::vector<TIEFftRect> moved;
  for (const TIEFftRect& r : rects) {
    const TIEFftRect m{std::max(r.left + dx, 0), std::max(r.top + dy, 0), std::min(r.right + dx, toWidth),
                       std::min(r.bottom + dy, toHeight)};
    if (m.left < m.right && m.top < m.bottom) moved.push_back(m);
  }
  return moved;
}

TIEFftRect IEFftRectFromView(double x1, double y1, double x2, double y2, int width, int height) {
  // Converts view fractions from 0 to 1 into pixels. A reversed drag is swapped first, and floor
  // and ceil cover every pixel the drag touches. With width 100, x from 0.123 to 0.456 gives
  // columns 12 .. 46.
  auto span = [](double a, double b, int n, int& from, int& to) {
    if (a > b) std::swap(a, b);
    from = std::clamp(int(std::floor(a * n)), 0, n);
    to = std::clamp(int(std::ceil(b * n)), 0, n);
  };
  TIEFftRect r;
  span(x1, x2, width, r.left, r.right);
  span(y1, y2, height, r.top, r.bottom);
  // A drag that covers no whole pixel returns a default-constructed rectangle.
  if (r.left >= r.right || r.top >= r.bottom) return {};
  return r;
}

std::string IEFftRectsText(const std::vector<TIEFftRect>& rects) {
  // For example, two rectangles {1,2,3,4} and {5,6,7,8} give "1,2,3,4;5,6,7,8"; no rectangles give
  // "-".
  if (rects.empty()) return "-";
  std::string text;
  for (const TIEFftRect& r : rects) {
    if (!text.empty()) text += ';';
    text += std::to_string(r.left) + ',' + std::to_string(r.top) + ',' + std::to_string(r.right) + ',' +
            std::to_string(r.bottom);
  }
  return text;
}

void IEApplyPreviewPage(TPreviewEffect page, const TPreviewValues& v, TIEBitmap& bitmap) {
  switch (page) {
    case peContrast:
      // A value of 0 maps every level to itself: that pass is left out, as it changes nothing.
      if (v.contrast != 0) ContrastRGB(bitmap, v.contrast, v.meanR, v.meanG, v.meanB);
      if (v.brightness != 0) IntensityRGBall(bitmap, v.brightness, v.brightness, v.brightness);
      break;
    case peHSV: HSVvar(bitmap, v.hsvHue, v.hsvSaturation, v.hsvValue); break;
    case peHSL: HSLvar(bitmap, v.hslHue, v.hslSaturation, v.hslLuminosity); break;
    case peRGB: IntensityRGBall(bitmap, v.red, v.green, v.blue); break;
    case peGamma: {
      TIERGBChannels channels;
      channels.red = v.gammaRed;
      channels.green = v.gammaGreen;
      channels.blue = v.gammaBlue;
      // The position is in tenths, so 15 passes 1.5.
      GammaCorrect(bitmap, v.gammaPosition / 10.0, channels);
      break;
    }
    case peSharpen: Sharpen(bitmap, v.sharpenAmplitude, v.sharpenWindow); break;
    case peFFT:
      // When the values record the spectrum's size, the rectangles are moved to this bitmap's
      // size, for example a preview smaller than the source.
      IEFftFilter(bitmap, v.fftGrayScale,
                  v.fftWidth > 0 && v.fftHeight > 0
                      ? IEFftRectsForSize(v.fftCleared, v.fftWidth, v.fftHeight, bitmap.Width(), bitmap.Height())
                      : v.fftCleared);
      break;
    case peRotate: IEApplyRotateChoice(bitmap, v.rotate, v.rotateBackground); break;
    case peUserFilt: ApplyFilter(bitmap, v.userFilter.matrix, v.userFilter.divisor); break;
    case peMorph: MorphFilter(bitmap, v.morphWindow, v.morphFilter); break;
    case peBumpMap:
      BumpMapping(bitmap, v.bumpLeft, v.bumpTop, v.bumpWidth, v.bumpHeight, v.bumpColor, v.bumpQuantity);
      break;
    // The refraction is in tenths, plus 1, so 5 passes 1.5.
    case peLens: lens(bitmap, v.lensLeft, v.lensTop, v.lensWidth, v.lensHeight, v.lensRefraction / 10.0 + 1); break;
    case peWave: wave(bitmap, v.waveAmplitude, v.waveLength, v.wavePhase, v.waveReflective); break;
    case peEqualize:
      IEApplyThreshold(bitmap, v.equalizeDown, v.equalizeUp, TRGB{0, 0, 0}, TRGB{255, 255, 255});
      // Low 0 and High 255 in every channel map each level to itself: no pass for it.
      if (!(v.equalizeLow == TRGB{0, 0, 0} && v.equalizeHigh == TRGB{255, 255, 255}))
        IEHistEqualize(bitmap, v.equalizeLow, v.equalizeHigh);
      if (v.equalizeAuto) histAutoEqualize(bitmap);
      break;
    // A page with no case here leaves the bitmap unchanged.
    default: break;
  }
}

namespace {

// Rotate is the only page that works on the whole image.
const TPreviewEffects kWholeImagePages{peRotate};
const TPreviewEffects kRegionPages{peContrast, peHSV,  peHSL,   peRGB, peUserFilt, peEqualize, peBumpMap,
                                   peLens,     peWave, peMorph, peFFT, peGamma,    peSharpen};

}  // namespace

bool IEPreviewPageIsWholeImage(TPreviewEffect page) { return kWholeImagePages.contains(page); }

bool IEPreviewPagesAreWholeImage(TPreviewEffects pages) {
  // True only when the set is non-empty and every page in it is whole-image. {peRotate, peHSV}
  // gives false.
  return !pages.empty() && (pages & kWholeImagePages) == pages;
}

TPreviewEffects IEPreviewPagesOnSelection(TPreviewEffects pages) {
  const TPreviewEffects onSelection = pages & kRegionPages;
  // On a selection only the region pages apply. A set with none of them is returned as it is, so
  // {peRotate} stays {peRotate}.
  return onSelection.empty() ? pages : onSelection;
}

std::string IEPreviewUndoCaption(TPreviewEffect page, const TPreviewValues& values) {
  // A Rotate choice that changes something gets its own caption; any other case uses the page's
  // name.
  if (page == peRotate && !values.rotate.changesNothing()) return IERotateChoiceCaption(values.rotate);
  return IEPreviewPageCaption(page);
}

void IEPutPreviewResult(TImageProc& proc, TPreviewEffect page, const TPreviewValues& values, TIEBitmap&& result) {
  const std::string caption = IEPreviewUndoCaption(page, values);
  // The page decides the path: a whole-image page replaces the image, and any other page is handed
  // over as a preview-dialog result.
  if (IEPreviewPageIsWholeImage(page))
    proc.ReplaceImage(caption, std::move(result));
  else
    proc.PreviewDialogResult(caption, std::move(result));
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
    // An unknown page has an empty caption.
    default: return "";
  }
}

}  // namespace pictaro
