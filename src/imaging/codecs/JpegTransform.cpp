// Lossless JPEG transforms through libjpeg-turbo's TurboJPEG transform API.

#include "imaging/codecs/JpegTransform.h"

#include <turbojpeg.h>

#include <memory>

namespace pictaro::codecs {

namespace {

struct HandleDeleter {
  void operator()(void* h) const { tjDestroy(h); }
};
using Handle = std::unique_ptr<void, HandleDeleter>;

int transformOp(TIEOrientationOp op) {
  switch (op.exif()) {
    case 2: return TJXOP_HFLIP;
    case 3: return TJXOP_ROT180;
    case 4: return TJXOP_VFLIP;
    case 5: return TJXOP_TRANSPOSE;
    case 6: return TJXOP_ROT90;  // TurboJPEG turns clockwise
    case 7: return TJXOP_TRANSVERSE;
    case 8: return TJXOP_ROT270;
    default: return TJXOP_NONE;
  }
}

// A start-of-frame marker of a progressive process (SOF2, SOF6, SOF10, SOF14) before the scan.
bool isProgressive(const std::uint8_t* data, std::size_t size) {
  std::size_t pos = 2;
  while (pos + 4 <= size && data[pos] == 0xFF) {
    const std::uint8_t marker = data[pos + 1];
    if (marker == 0xFF) {
      ++pos;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) break;
    if (marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE) return true;
    pos += 2 + (std::size_t(data[pos + 2]) << 8 | data[pos + 3]);
  }
  return false;
}

// Whether the edges `op` moves are whole MCUs: the right edge for anything that ends up
// mirrored left-right in the source's terms, the bottom edge likewise top-bottom.
bool perfectFor(int width, int height, int subsamp, TIEOrientationOp op) {
  if (subsamp < 0 || subsamp >= TJ_NUMSAMP) return false;
  const bool wholeWidth = width % tjMCUWidth[subsamp] == 0;
  const bool wholeHeight = height % tjMCUHeight[subsamp] == 0;
  switch (op.exif()) {
    case 2: return wholeWidth;   // mirror
    case 4: return wholeHeight;  // flip
    case 5: return true;         // transpose keeps the origin
    case 6: return wholeHeight;  // clockwise: the bottom rows become the left columns
    case 8: return wholeWidth;   // counter-clockwise: the right columns become the top rows
    case 3:
    case 7: return wholeWidth && wholeHeight;
    default: return true;
  }
}

bool readHeader(void* handle, const std::uint8_t* data, std::size_t size, int& width, int& height, int& subsamp) {
  int colorspace = 0;
  return tjDecompressHeader3(handle, data, static_cast<unsigned long>(size), &width, &height, &subsamp, &colorspace) ==
         0;
}

}  // namespace

bool jpegTransformIsPerfect(const std::uint8_t* data, std::size_t size, TIEOrientationOp op) {
  Handle handle(tjInitTransform());
  int width = 0, height = 0, subsamp = -1;
  if (!handle || !data || !readHeader(handle.get(), data, size, width, height, subsamp)) return false;
  return perfectFor(width, height, subsamp, op);
}

bool transformJpegLossless(const std::uint8_t* data, std::size_t size, TIEOrientationOp op,
                           std::vector<std::uint8_t>& out) {
  out.clear();
  if (!data || size < 4 || size > 0xFFFFFFFFu) return false;
  Handle handle(tjInitTransform());
  int width = 0, height = 0, subsamp = -1;
  if (!handle || !readHeader(handle.get(), data, size, width, height, subsamp)) return false;
  if (!perfectFor(width, height, subsamp, op)) return false;

  tjtransform xform{};
  xform.op = transformOp(op);
  xform.options = TJXOPT_PERFECT;
  if (isProgressive(data, size)) xform.options |= TJXOPT_PROGRESSIVE;
  unsigned char* buffer = nullptr;
  unsigned long bufferSize = 0;
  const int rc = tjTransform(handle.get(), data, static_cast<unsigned long>(size), 1, &buffer, &bufferSize, &xform, 0);
  const std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(buffer, tjFree);
  // Even a warning (a damaged scan) means the blocks may not all have come across.
  if (rc != 0 || !buffer || bufferSize == 0) return false;
  out.assign(buffer, buffer + bufferSize);
  return true;
}

}  // namespace pictaro::codecs
