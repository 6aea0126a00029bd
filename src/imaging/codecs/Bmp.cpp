#include "imaging/IEError.h"
#include "imaging/codecs/Codecs.h"

namespace pictaro::codecs {

void readBmp(const TIEReadRequest&, TIEBitmap&, TIOParams&) { throw IEReadError("no Bmp reader yet"); }
void writeBmp(const TIEBitmap&, TIOParams&, std::vector<std::uint8_t>&) { throw IEWriteError("no Bmp writer yet"); }
bool probeBmp(const std::uint8_t*, std::size_t) { return false; }

}  // namespace pictaro::codecs
