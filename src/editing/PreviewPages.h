#pragma once
// What each page of the preview dialog does with its values, without a window: the page set a
// command asks for, the values of every page with their ranges and start values, and the engine
// operations a page runs on a bitmap. The dialog's live preview and its OK both go through
// IEApplyPreviewPage, so what the user sees on the reduced copy is what OK does to the image.
// Any thread: nothing here keeps state.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "editing/RotateChoice.h"
#include "editing/FilterFile.h"
#include "imaging/IEBitmap.h"
#include "imaging/ImageProc.h"
#include "imaging/ops/Fft.h"

namespace pictaro {

enum TPreviewEffect {
  peAll = 0,
  peContrast = 1,
  peHSV = 2,
  peHSL = 3,
  peRGB = 4,
  peUserFilt = 5,
  peEqualize = 6,
  peBumpMap = 7,
  peLens = 8,
  peWave = 9,
  peMorph = 10,
  peRotate = 11,
  peFFT = 12,
  peGamma = 13,
  peSharpen = 14,
};

// A set of pages, in the order of the members (the order the dialog's tabs take).
class TPreviewEffects {
 public:
  TPreviewEffects() = default;
  TPreviewEffects(std::initializer_list<TPreviewEffect> members) {
    for (TPreviewEffect e : members) m_bits |= bit(e);
  }
  bool contains(TPreviewEffect e) const { return m_bits & bit(e); }
  bool empty() const { return m_bits == 0; }
  TPreviewEffects operator&(const TPreviewEffects& other) const { return fromBits(m_bits & other.m_bits); }
  bool operator==(const TPreviewEffects&) const = default;

 private:
  static std::uint32_t bit(TPreviewEffect e) { return std::uint32_t(1) << int(e); }
  static TPreviewEffects fromBits(std::uint32_t bits) {
    TPreviewEffects s;
    s.m_bits = bits;
    return s;
  }
  std::uint32_t m_bits = 0;
};

// The pages the dialog can show so far; a command's set is cut down to these.
TPreviewEffects IEBuiltPreviewPages();
// The pages of the "All ..." colour-adjustment command.
TPreviewEffects IEAllColorAdjustPages();
// The pages of the "All Effects ..." command.
TPreviewEffects IEAllEffectsPages();

// The values of every page, at their start values. Ranges are the dialog's controls'.
struct TPreviewValues {
  // Contrast: contrast and brightness -100 .. 100; the mean colour of the source as it was when
  // the dialog last reset (the centre the contrast stretches around).
  int contrast = 0;
  int brightness = 0;
  int meanR = 128, meanG = 128, meanB = 128;
  // HSV: hue -180 .. 180, saturation and value -100 .. 100.
  int hsvHue = 0, hsvSaturation = 0, hsvValue = 0;
  // HSL: hue -180 .. 180, saturation and luminosity -100 .. 100.
  int hslHue = 0, hslSaturation = 0, hslLuminosity = 0;
  // RGB: offsets -255 .. 255.
  int red = 0, green = 0, blue = 0;
  // Gamma Correction: track bar 1 .. 100, gamma = position / 10 (10 leaves the image as it is);
  // the channels it corrects.
  int gammaPosition = 10;
  bool gammaRed = true, gammaGreen = true, gammaBlue = true;
  // Sharpen: amplitude 1 .. 50 (tenths), window size 1 .. 64.
  int sharpenAmplitude = 10;
  int sharpenWindow = 4;
  // FFT: whether the filter works on the gray version of the image; the rectangles whose
  // frequencies are cleared, in the centred spectrum of an image fftWidth x fftHeight (the
  // dialog's source; 0 x 0 for the spectrum of whatever image the page runs on). An image of
  // another size, such as the reduced preview, gets them at the same offsets from its own centre.
  bool fftGrayScale = true;
  std::vector<TIEFftRect> fftCleared;
  int fftWidth = 0, fftHeight = 0;
  // Rotate: the angle (hundredths of a degree on the track bar) and the flips; the colour of the
  // corners the turn uncovers, the preview's background.
  TRotateChoice rotate;
  TRGB rotateBackground{160, 160, 160};
  // User filter: the 3 x 3 kernel and the divisor, each -100 .. 100.
  TUserFilter userFilter;
  // Morph filters: 0 maximum, 1 minimum, 2 opening, 3 closing; the window reaches
  // morphWindow pixels (1 .. 64) to each side.
  int morphFilter = 0;
  int morphWindow = 1;
  // Bump map: the light in source pixels (0 .. 32767 each): (bumpLeft, bumpTop) is where it is
  // brightest, and it fades out over bumpWidth to the sides and bumpHeight up and down; its
  // colour; the percent of the source kept, 0 .. 100. IESetDistortStart centres the light.
  int bumpLeft = 0, bumpTop = 0, bumpWidth = 0, bumpHeight = 0;
  TRGB bumpColor{255, 255, 255};
  int bumpQuantity = 50;
  // Lens: the centre ("Left:", "Top:"), width and height in source pixels (0 .. 32767 each); the
  // field "Refraction:" (0 .. 32767), for n = field / 10 + 1. IESetDistortStart centres the lens.
  int lensLeft = 0, lensTop = 0, lensWidth = 0, lensHeight = 0;
  int lensRefraction = 10;
  // Wave: amplitude (source pixels; a factor when reflective) and wave length in source pixels,
  // 0 .. 32767; phase 0 .. 359 degrees. IESetDistortStart sizes the wave to the source.
  int waveAmplitude = 0, waveLength = 0, wavePhase = 0;
  bool waveReflective = false;
  // Equalization: the threshold limits Down and Up (a channel at or below Down turns black, then
  // one above Up white), the equalisation limits Low and High (stretched to 0 and 255), per
  // channel; and whether "Equalize" is down (the automatic equalisation after the two).
  TRGB equalizeDown{0, 0, 0}, equalizeUp{255, 255, 255};
  TRGB equalizeLow{0, 0, 0}, equalizeHigh{255, 255, 255};
  bool equalizeAuto = false;

  bool operator==(const TPreviewValues&) const = default;
};

// The mean colour the Contrast page stretches around, taken from `source`.
void IESetContrastMean(TPreviewValues& values, const TIEBitmap& source);

// The start values of the Bump map, Lens and Wave pages for a source of width x height pixels:
// a white light at the centre that fades to about 30 % at the corners, a round lens of half the
// shorter side at the centre with n = 2, and a wave of a twentieth of the longer side.
void IESetDistortStart(TPreviewValues& values, int width, int height);

// The values to run on a copy of the source reduced by `scale` (0 < scale <= 1), so that the
// reduced preview looks like what OK makes of the whole source: values measured in source
// pixels (positions, sizes, distances, windows) are scaled; the others stay.
TPreviewValues IEPreviewValuesAtScale(const TPreviewValues& values, double scale);

// The FFT page's rectangles of the centred spectrum of a fromWidth x fromHeight image moved to
// that of a toWidth x toHeight one: an offset from the centre is a frequency in cycles per image,
// the same at any scale, so each rectangle keeps its offsets from the centre; it is cut to the
// new spectrum, and one left empty goes.
std::vector<TIEFftRect> IEFftRectsForSize(const std::vector<TIEFftRect>& rects, int fromWidth, int fromHeight,
                                          int toWidth, int toHeight);
// The rectangle of a width x height spectrum under one drawn on a picture of it between two
// points given as fractions of the picture's width and height (either corner first): every
// spectrum pixel the drawn rectangle touches, cut to the spectrum; empty when it touches none.
TIEFftRect IEFftRectFromView(double x1, double y1, double x2, double y2, int width, int height);
// Rectangles as pictaro-cli's FFT takes them: "L,T,R,B;L,T,R,B", or "-" for none.
std::string IEFftRectsText(const std::vector<TIEFftRect>& rects);

// Runs `page`'s operations with `values` on `bitmap` (a page not built yet changes nothing).
void IEApplyPreviewPage(TPreviewEffect page, const TPreviewValues& values, TIEBitmap& bitmap);
// Pages that work on the whole image whatever the selection and may change its size (Rotate):
// OK runs them as a whole-image operation.
bool IEPreviewPageIsWholeImage(TPreviewEffect page);
// Whether every page of `pages` is such a page: the dialog then works on the whole image.
bool IEPreviewPagesAreWholeImage(TPreviewEffects pages);
// The pages of `pages` a dialog shows while the preview holds a selection: those that work on
// the selection, or the whole-image pages when there are no others.
TPreviewEffects IEPreviewPagesOnSelection(TPreviewEffects pages);
// The undo caption of OK on `page`: the page's caption, or for Rotate what it turned and flipped.
std::string IEPreviewUndoCaption(TPreviewEffect page, const TPreviewValues& values);
// OK's write-back of `result`, the page computed on the dialog's copy, into the picture of
// `proc`, with one undo entry captioned as above: the whole picture for Rotate, else the
// selection's box through its mask (or the whole picture without a selection).
void IEPutPreviewResult(TImageProc& proc, TPreviewEffect page, const TPreviewValues& values, TIEBitmap&& result);

// The page's tab caption ("Contrast", "Gamma Correction"); also its undo caption.
const char* IEPreviewPageCaption(TPreviewEffect page);

}  // namespace pictaro
