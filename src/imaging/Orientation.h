#pragma once
// Turning a bitmap upright by its EXIF orientation.

#include "imaging/IEBitmap.h"

namespace pictaro {

// Rotates or mirrors the bitmap (any pixel format, alpha too) so that an image stored with
// EXIF orientation `orientation` (1..8) shows upright. 1 and values out of range do nothing.
void IEApplyOrientation(TIEBitmap& bitmap, int orientation);

}  // namespace pictaro

namespace pictaro {

// One of the eight ways of turning and mirroring a picture that move pixels without changing
// any, named by the EXIF orientation value whose display step it is: 1 leaves the picture, 2
// mirrors left-right, 3 turns it half round, 4 mirrors top-bottom, 5 transposes, 6 turns a
// quarter clockwise, 7 transposes across the other diagonal, 8 turns a quarter
// counter-clockwise. They compose like the quarter turns and flips they stand for.
class TIEOrientationOp {
 public:
  TIEOrientationOp() = default;
  // Values out of 1 .. 8 give the identity, as IEApplyOrientation treats them.
  static TIEOrientationOp fromExif(int orientation);
  // `quarters` quarter turns counter-clockwise (negative: clockwise), as Rotate turns.
  static TIEOrientationOp turn(int quarters);
  static TIEOrientationOp flip(bool horizontal);

  // This first, then `next`.
  TIEOrientationOp then(TIEOrientationOp next) const;
  TIEOrientationOp inverse() const;
  int exif() const;
  bool isIdentity() const { return exif() == 1; }
  bool swapsAxes() const { return m_m[0] == 0; }
  bool operator==(const TIEOrientationOp&) const = default;

 private:
  // The map of pixel positions measured from the centre, x to the right and y down:
  // (x', y') = (m0 x + m1 y, m2 x + m3 y).
  int m_m[4] = {1, 0, 0, 1};
};

}  // namespace pictaro
