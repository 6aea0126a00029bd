#include "imaging/IEError.h"
#include "imaging/codecs/Codecs.h"

namespace pictaro::codecs {

void readGif(const TIEReadRequest&, TIEBitmap&, TIOParams&) { throw IEReadError("no Gif reader yet"); }
void writeGif(const TIEBitmap&, TIOParams&, std::vector<std::uint8_t>&) { throw IEWriteError("no Gif writer yet"); }
bool probeGif(const std::uint8_t*, std::size_t) { return false; }

}  // namespace pictaro::codecs
