#pragma once
// Rotation, mirroring and cropping: the whole-image operations that change the image's shape.
//
// Angles are in degrees; positive angles turn the picture counter-clockwise as seen on screen
// (rows run from the top down). Rotate and Flip take every pixel format as it is; CropSel is
// defined by the view's selection.

#include <string>

#include "imaging/IEBitmap.h"
#include "imaging/ImageProc.h"

namespace pictaro {

enum TFlipDir {
  fdHorizontal = 0,  // mirror left-right
  fdVertical = 1,    // mirror top-bottom
};

enum TIEAntialiasMode {
  ierFast = 0,
  ierBilinear = 1,
  ierBicubic = 2,
};

// A background colour that may be left to the view: default-constructed (ieViewBackground) it
// stands for the attached view's own background colour, resolved when the operation runs;
// constructed from a TRGB it is that colour.
struct TIEColor {
  bool fromView = true;
  TRGB rgb{};

  constexpr TIEColor() = default;
  constexpr TIEColor(TRGB color) : fromView(false), rgb(color) {}  // NOLINT: a colour is a TIEColor
};
inline constexpr TIEColor ieViewBackground{};

// Turns the image by `angle` degrees. An angle of exactly 0 does nothing at all (no undo entry).
// 24-bit images with `antialias` use the shear rotation (mode ierFast, or any angle that is a
// multiple of 90) or an interpolating rotation (ierBilinear, ierBicubic); 1-bit images with
// `antialias` their own rule; everything else a nearest-pixel rotation. Multiples of 90 degrees
// are exact. The alpha channel turns the same way, transparent where nothing covers it.
void Rotate(TImageProc& proc, double angle, bool antialias, TIEAntialiasMode mode,
            TIEColor background = ieViewBackground);

// Mirrors the image (and its alpha channel); size and pixel values stay.
void Flip(TImageProc& proc, TFlipDir direction);

// Crops the image to the bounding box of the view's selection; unselected pixels inside the box
// take the view's background colour. With `alphaOnly` the image keeps its size and the selection
// becomes its alpha channel instead. Without a selection only the undo entry is recorded.
void CropSel(TImageProc& proc, bool alphaOnly = false);

// ---- Kernels (no undo, no view) ----

// The undo caption of Rotate: "Rotate " and the angle as "%.15g" prints it in the C library's
// current locale.
std::string IERotateCaption(double angle);

// Rotate's work on a bitmap, with the background already resolved.
void IERotate(TIEBitmap& bitmap, double angle, bool antialias, TIEAntialiasMode mode, TRGB background);

// Flip's work on a bitmap.
void IEFlip(TIEBitmap& bitmap, TFlipDir direction);

// The sizes of the shear rotation of a width x height image by `angle` degrees. The angle is
// cut to thousandths of a degree and brought into -45 .. 45 by quarter turns; the letters are
// those of the three passes: pass 1 is m x H, pass 2 m x V, the result F x V.
struct TIEShearPlan {
  int quarterTurns = 0;  // counter-clockwise quarter turns made first; negative: clockwise
  double residual = 0;   // degrees left for the shears; 0 when the quarter turns are all
  int W = 0, H = 0;      // the size after the quarter turns
  double t = 0, s = 0;   // |tan(residual / 2)| and |sin(residual)|
  int m = 0, h = 0, v = 0, w = 0, V = 0, F = 0;
};
TIEShearPlan IEShearRotatePlan(int width, int height, double angle);

// The shear rotation of an ie24RGB bitmap, or of one ie8g channel (the gray value of
// `background` then fills). Any alpha channel is dropped: IERotate turns it separately.
void IEShearRotate(TIEBitmap& bitmap, double angle, bool antialias, TRGB background);

}  // namespace pictaro
