/*
 * Converts between the Rotate page's angle field and its track bar in hundredths, carries a choice
 * out on a bitmap, and names it for undo.
 */
#include "editing/RotateChoice.h"

#include <cmath>

#include "imaging/ops/Geometry.h"

namespace pictaro {

int IERotateAngleToHundredths(double degrees) { return int(std::lround(degrees * 100.0)); }

double IERotateHundredthsToAngle(int hundredths) { return hundredths / 100.0; }

void IEApplyRotateChoice(TIEBitmap& bitmap, const TRotateChoice& choice, TRGB background) {
  // A zero angle makes no rotation call at all, so a flips-only choice only flips.
  if (choice.angle != 0.0) IERotate(bitmap, choice.angle, true, ierFast, background);
  if (choice.flipHorizontal) IEFlip(bitmap, fdHorizontal);
  if (choice.flipVertical) IEFlip(bitmap, fdVertical);
}

std::string IERotateChoiceCaption(const TRotateChoice& choice) {
  std::string caption;
  auto add = [&caption](const std::string& part) { caption += (caption.empty() ? "" : ", ") + part; };
  if (choice.angle != 0.0) add(IERotateCaption(choice.angle));
  if (choice.flipHorizontal) add("Flip horizontal");
  if (choice.flipVertical) add("Flip vertical");
  // Empty when the choice changes nothing; flips alone read "Flip horizontal, Flip vertical".
  return caption;
}

}  // namespace pictaro
