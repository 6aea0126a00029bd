#include "imaging/IEError.h"
#include "imaging/codecs/Codecs.h"

namespace pictaro::codecs {

void readJpeg(const TIEReadRequest&, TIEBitmap&, TIOParams&) { throw IEReadError("no Jpeg reader yet"); }
void writeJpeg(const TIEBitmap&, TIOParams&, std::vector<std::uint8_t>&) { throw IEWriteError("no Jpeg writer yet"); }
bool probeJpeg(const std::uint8_t*, std::size_t) { return false; }

}  // namespace pictaro::codecs
