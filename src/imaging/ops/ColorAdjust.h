#pragma once
// Colour adjustments behind the preview dialog's pages "Contrast", "RGB", "HSL", "HSV",
// "Gamma Correction" and "Equalization".
//
// Each is a pure kernel on a bitmap: the dialog runs it on its preview copy while the user moves
// the controls and once more on the working region when the user presses OK. All of them change
// ie24RGB bitmaps only and leave any other pixel format (and an empty bitmap) untouched; every
// pixel of the bitmap given is processed. Results are exact to the bit: rounding is halves to
// even, divisions of integers truncate toward zero.

#include "imaging/IEBitmap.h"

namespace pictaro {

// A set of the colour channels red, green and blue.
struct TIERGBChannels {
  bool red = false;
  bool green = false;
  bool blue = false;

  static constexpr TIERGBChannels All() { return {true, true, true}; }
  constexpr bool empty() const { return !red && !green && !blue; }
  friend bool operator==(const TIERGBChannels&, const TIERGBChannels&) = default;
};

// The mean colour the "Contrast" page pivots on: per row, each channel's sum divided by the
// width; the sum of those row means divided by the height (both divisions of integers). All
// three are 128 when the bitmap is empty or not ie24RGB.
void GetMediaContrastRGB(const TIEBitmap& bitmap, int& mR, int& mG, int& mB);

// Stretches (q > 0) or flattens (q < 0) each channel around its mean; q in -100 .. 100
// (100 multiplies the distance from the mean by 11, -100 turns every channel into its mean).
void ContrastRGB(TIEBitmap& bitmap, int q, int mR, int mG, int mB);

// Adds an offset to each channel, limited to 0 .. 255.
void IntensityRGBall(TIEBitmap& bitmap, int dR, int dG, int dB);

// Shifts hue (degrees, -180 .. 180), saturation and luminosity (percent, -100 .. 100) in the
// HSL model, in double precision. All offsets 0 give every colour back unchanged.
void HSLvar(TIEBitmap& bitmap, int h, int s, int l);

// Shifts hue (degrees), saturation and value (percent) in the HSV model, worked in integers on
// a 0 .. 99 scale. That scale loses precision: all offsets 0 still move colours slightly.
void HSVvar(TIEBitmap& bitmap, int h, int s, int v);

// Replaces each channel in `channels` by (c / 255) ^ (1 / gamma) x 255; gamma above 1
// brightens the mid-tones. A gamma that is not a positive finite number changes nothing.
void GammaCorrect(TIEBitmap& bitmap, double gamma, TIERGBChannels channels);

// Per channel: a value at or below `down` becomes `downValue`; then a value above `up` becomes
// `upValue`. Nothing happens when down is (0, 0, 0) and up is (255, 255, 255).
void IEApplyThreshold(TIEBitmap& bitmap, TRGB down, TRGB up, TRGB downValue, TRGB upValue);

// Stretches each channel so that `low` goes to 0 and then `high` to 255.
// Nothing happens when `high` (each channel at least 1) equals `low`.
void IEHistEqualize(TIEBitmap& bitmap, TRGB low, TRGB high);

}  // namespace pictaro
