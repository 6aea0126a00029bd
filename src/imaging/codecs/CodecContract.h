#pragma once
// What a format's reader, writer and probe are handed, and their signatures: the contract
// between the format registry, which stores handlers, and whatever serves a format (the
// built-in codecs, the plug-in bridge). Nothing here knows the registry.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/IEBitmap.h"
#include "imaging/IOParams.h"

namespace pictaro {

// A read request handed to a format's reader.
struct TIEReadRequest {
  const std::uint8_t* data = nullptr;  // the whole file
  std::size_t size = 0;
  bool paramsOnly = false;   // fill the parameters, leave the bitmap alone
  bool nativeFormat = true;  // keep the file's pixel format where the engine has it
  // When non-zero, the reader may return any image at least this large that still covers the
  // box in both directions (a fast reduced decode); OriginalWidth/Height keep the full size.
  int boxWidth = 0;
  int boxHeight = 0;
  std::function<void(int)> progress;  // percent, may be empty
};

using TIEReadHandler = std::function<void(const TIEReadRequest&, TIEBitmap&, TIOParams&)>;
// Encodes the bitmap into `out` (the whole file).
using TIEWriteHandler = std::function<void(const TIEBitmap&, TIOParams&, std::vector<std::uint8_t>& out)>;
// True when the bytes look like this format.
using TIEProbeHandler = std::function<bool(const std::uint8_t* data, std::size_t size)>;

}  // namespace pictaro
