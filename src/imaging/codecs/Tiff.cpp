#include "imaging/IEError.h"
#include "imaging/codecs/Codecs.h"

namespace pictaro::codecs {

void readTiff(const TIEReadRequest&, TIEBitmap&, TIOParams&) { throw IEReadError("no Tiff reader yet"); }
void writeTiff(const TIEBitmap&, TIOParams&, std::vector<std::uint8_t>&) { throw IEWriteError("no Tiff writer yet"); }
bool probeTiff(const std::uint8_t*, std::size_t) { return false; }

}  // namespace pictaro::codecs
