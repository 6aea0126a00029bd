#include "imaging/codecs/Exif.h"

namespace pictaro::exif {

Block readFromFile(const std::uint8_t*, std::size_t) { return {}; }
int orientation(const Block&) { return 1; }
void setOrientation(Block&, int) {}
std::vector<std::uint8_t> thumbnail(const Block&) { return {}; }
void setThumbnail(Block&, const std::vector<std::uint8_t>&) {}
void writeIntoFile(std::vector<std::uint8_t>&, const Block&) {}

}  // namespace pictaro::exif
