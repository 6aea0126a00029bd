#include "imaging/codecs/Icc.h"

namespace pictaro::icc {

void toSRGB(TIEBitmap&, const std::vector<std::uint8_t>&) {}

}  // namespace pictaro::icc
