#include "imaging/PixelConvert.h"

namespace pictaro {

TIEPixelFormat IEPreferredFormat(TIEPixelFormat, TIEPixelFormatSet accepted) { return accepted.highest(); }
void IEConvertPixelFormat(TIEBitmap&, TIEPixelFormat) {}

}  // namespace pictaro
