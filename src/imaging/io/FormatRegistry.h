#pragma once
// The format registry: which file formats exist, their ids, extensions and abilities.
//
// One process-wide ordered list, filled with the built-in table on first use (the codecs serve
// what this build has) and changed only during start-up (IEFileFormatRemove, IEFileFormatAdd
// from the plug-in loader); after that it is read-only and may be read from any thread.
// TIOParams::GetFileTypeStr is defined with the registry: the name of a format is its entry's.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/IOParams.h"
#include "imaging/codecs/CodecContract.h"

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

}  // namespace pictaro
