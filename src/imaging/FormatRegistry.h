#pragma once
// The format registry: which file formats exist, their ids, extensions and abilities.
//
// One process-wide ordered list, filled with the built-in table on first use and changed only
// during start-up (IEFileFormatRemove, IEAddExtIOPlugin); after that it is read-only and may be
// read from any thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/IEBitmap.h"
#include "imaging/IOParams.h"

namespace pictaro {

// Save-options dialog pages, by bit.
enum TPreviewParamsPage : std::uint16_t {
  ppALL = 1 << 0,
  ppAUTO = 1 << 1,
  ppJPEG = 1 << 2,
  ppTIFF = 1 << 3,
  ppGIF = 1 << 4,
  ppBMP = 1 << 5,
  ppPCX = 1 << 6,
  ppPNG = 1 << 7,
  ppTGA = 1 << 8,
  ppJ2000 = 1 << 9,
};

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

struct TIEFileFormatInfo {
  int FormatId = 0;
  std::string Description;
  std::string Extensions;  // "TIF;TIFF;..." without dots
  bool BuiltIn = false;
  std::uint16_t DialogPages = 0;
  TIEReadHandler ReadHandler;
  TIEWriteHandler WriteHandler;
  TIEProbeHandler ProbeHandler;
};

// Lower-cased extension of a file name; with keepDot it begins with its ".". Only ".", "\" and
// ":" end the search from the right, "/" is an ordinary character.
std::string IEExtractFileExtW(const std::string& fileName, bool keepDot);
// True when the name's extension belongs to a registered format that can be read.
bool IsKnownFormat(const std::string& fileName);

const TIEFileFormatInfo* IEFileFormatGetInfo2(const std::string& extension);
int IEExtToFileFormat(const std::string& extension);
const TIEFileFormatInfo* IEFileFormatGetInfo(int formatId);
std::string IEFileFormatGetExt(int formatId, int index);
int IEFileFormatGetExtCount(int formatId);
void IEFileFormatAdd(std::unique_ptr<TIEFileFormatInfo> info);
void IEFileFormatRemove(int formatId);

// The registry in order (for the open/save dialogs and the probe).
std::vector<const TIEFileFormatInfo*> IEFileFormats();

// Whether an HD Photo codec is built in; none is, so the HD Photo entry is not registered.
bool IEWICAvailable();

// What the program does while starting: drops the camera-raw entry and registers the three
// optional format plug-ins. Idempotent.
void IEProgramFormatsStartup();

// Ids that a codec for this format exists in this build (used by the registry's built-in table).
namespace codecs {
struct Codec {
  TIEReadHandler read;
  TIEWriteHandler write;
  TIEProbeHandler probe;
};
// The built-in codec for a format id; members are empty where the build has none.
Codec builtInCodec(int formatId);
}  // namespace codecs

}  // namespace pictaro
