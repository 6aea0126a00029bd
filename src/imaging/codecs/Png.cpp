#include "imaging/IEError.h"
#include "imaging/codecs/Codecs.h"

namespace pictaro::codecs {

void readPng(const TIEReadRequest&, TIEBitmap&, TIOParams&) { throw IEReadError("no Png reader yet"); }
void writePng(const TIEBitmap&, TIOParams&, std::vector<std::uint8_t>&) { throw IEWriteError("no Png writer yet"); }
bool probePng(const std::uint8_t*, std::size_t) { return false; }

}  // namespace pictaro::codecs
