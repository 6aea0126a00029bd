#pragma once
// The rotation by any angle as the preview dialog's Rotate page asks for it, without a window:
// the angle and the flips, how the angle field and its track bar (in hundredths of a degree)
// agree, what the choice does to a bitmap and how its undo entry reads. Any thread.

#include <string>

#include "imaging/IEBitmap.h"

namespace pictaro {

// The track bar's ends and marks, in hundredths of a degree.
inline constexpr int kRotateMaxHundredths = 18000;
inline constexpr int kRotateMarkHundredths = 500;

// What the page asks for: the angle in degrees (positive turns counter-clockwise), then the
// flips, in this order.
struct TRotateChoice {
  double angle = 0.0;
  bool flipHorizontal = false;
  bool flipVertical = false;
  bool changesNothing() const { return angle == 0.0 && !flipHorizontal && !flipVertical; }
  bool operator==(const TRotateChoice&) const = default;
};

// The track bar's position for a typed angle (to the nearest hundredth, halves away from zero),
// and the angle a position stands for.
int IERotateAngleToHundredths(double degrees);
double IERotateHundredthsToAngle(int hundredths);

// The choice carried out on a bitmap: the antialiased shear rotation (`ierFast`) on `background`,
// then the flips.
void IEApplyRotateChoice(TIEBitmap& bitmap, const TRotateChoice& choice, TRGB background);
// The undo caption of the whole choice: Rotate's own ("Rotate 90") when it only turns, followed
// by "Flip horizontal" and "Flip vertical" for the flips, so that the record says all it did.
std::string IERotateChoiceCaption(const TRotateChoice& choice);

}  // namespace pictaro
