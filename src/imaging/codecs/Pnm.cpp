#include "imaging/IEError.h"
#include "imaging/codecs/Codecs.h"

namespace pictaro::codecs {

void readPnm(const TIEReadRequest&, TIEBitmap&, TIOParams&) { throw IEReadError("no Pnm reader yet"); }
void writePnm(const TIEBitmap&, TIOParams&, std::vector<std::uint8_t>&) { throw IEWriteError("no Pnm writer yet"); }
bool probePnm(const std::uint8_t*, std::size_t) { return false; }

}  // namespace pictaro::codecs
