#include "imaging/Orientation.h"

namespace pictaro {

void IEApplyOrientation(TIEBitmap&, int) {}

}  // namespace pictaro
