#pragma once
// The built-in codecs. Each reads a whole file held in memory and writes a whole file into a
// byte vector; the image input/output component does the file handling around them.
//
// Readers fill TIOParams (size, samples, resolution, per-format details, EXIF, ICC) and, unless
// the request is parameters-only, the bitmap in the pixel format the file holds where the
// engine has one (1-bit as ie1g, 8-bit gray as ie8g, palette as ie8p, 16-bit gray as ie16g,
// 16-bit colour as ie48RGB, CMYK as ieCMYK, alpha into the alpha channel). They check sizes
// with TIEBitmap::checkSize before allocating and raise IEReadError with the reason on any
// fault, never crash on a hostile file. Writers take any pixel format (converting a copy when
// the format cannot hold it) and raise IEWriteError.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/IEBitmap.h"
#include "imaging/IEError.h"
#include "imaging/IOParams.h"
#include "imaging/codecs/CodecContract.h"

namespace pictaro::codecs {

#define PICTARO_DECLARE_CODEC(Name)                                                             \
  void read##Name(const TIEReadRequest& request, TIEBitmap& bitmap, TIOParams& params);         \
  void write##Name(const TIEBitmap& bitmap, TIOParams& params, std::vector<std::uint8_t>& out); \
  bool probe##Name(const std::uint8_t* data, std::size_t size);

PICTARO_DECLARE_CODEC(Jpeg)
PICTARO_DECLARE_CODEC(Png)
PICTARO_DECLARE_CODEC(Tiff)
PICTARO_DECLARE_CODEC(Gif)
PICTARO_DECLARE_CODEC(Bmp)
PICTARO_DECLARE_CODEC(Pnm)

#undef PICTARO_DECLARE_CODEC

// The handlers of the built-in codec for a format id; members are empty where this build has
// none. The format registry builds its built-in entries from it.
struct Codec {
  TIEReadHandler read;
  TIEWriteHandler write;
  TIEProbeHandler probe;
};
Codec builtInCodec(int formatId);

// TIEBitmap::checkSize for a decoder: a refusal is a read error.
inline void checkReadSize(std::int64_t width, std::int64_t height, TIEPixelFormat format) {
  try {
    TIEBitmap::checkSize(width, height, format);
  } catch (const IEError& e) {
    throw IEReadError(e.what());
  }
}

}  // namespace pictaro::codecs
