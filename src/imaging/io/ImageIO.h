#pragma once
// TImageIO: loading and saving images by file name.
//
// The format is chosen by the file's extension; when the extension is unknown, or the content
// is not of the format the extension names, the registry's probes find it by content. Saving
// writes the format the extension names, through a temporary file in the same folder that is
// renamed over the target, so a failed save never harms an existing file. Errors raise
// IEReadError / IEWriteError with a message naming the file.
// One TImageIO may be used by one thread at a time; separate instances are independent.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imaging/IEBitmap.h"
#include "imaging/IOParams.h"
#include "imaging/Orientation.h"

namespace pictaro {

class TImageIO {
 public:
  TIOParams Params;
  std::function<void(int)> OnProgress;  // percent while reading or writing; may be empty

  // Loads the file into `bitmap` in the pixel format it holds; Params describes the file.
  void LoadFromFile(const std::string& fileName, TIEBitmap& bitmap);
  // Loads from an encoded file held in memory, the format found by content (fileName only
  // names it in messages and may be empty).
  void LoadFromMemory(const std::uint8_t* data, std::size_t size, TIEBitmap& bitmap, const std::string& fileName = {});
  // Reads the file's parameters without decoding the pixels.
  void ParamsFromFile(const std::string& fileName);
  // Saves in the format the extension names, with the save options of Params.
  void SaveToFile(const std::string& fileName, const TIEBitmap& bitmap);
  // Encodes into memory in the given format.
  std::vector<std::uint8_t> SaveToMemory(int formatId, const TIEBitmap& bitmap);
};

// The format of an encoded file found by content (registry order), 0 when none matches.
int IEFindFormatByContent(const std::uint8_t* data, std::size_t size);

// A fast reduced decode for thumbnails: the smallest image that still covers boxWidth x
// boxHeight (never larger than the picture), turned upright by its EXIF orientation, as
// ie24RGB (alpha kept). JPEG uses DCT scaling or the embedded EXIF thumbnail when that is
// large enough. `params`, when given, receives the file's parameters (full size in
// OriginalWidth/OriginalHeight). Thread-safe: may run on worker threads.
TIEBitmap IELoadThumbnail(const std::string& fileName, int boxWidth, int boxHeight, TIOParams* params = nullptr);

// Saves the JPEG file `source` (the whole file, as loaded into `params`) turned and mirrored by
// `op` in its DCT blocks, to `fileName`, atomically: no pixel is decoded or encoded again. `shown`
// is the picture the result decodes to, as the caller shows it: the EXIF block written is
// params' (its orientation as it stands) with the dimensions and thumbnail of `shown`; the
// file's XMP follows the same; IPTC and the ICC profile come across unchanged. False, with
// nothing written, when the transform cannot be made losslessly (see transformJpegLossless);
// a failed write raises IEWriteError. On success params name the new file.
bool IESaveJpegLossless(const std::string& fileName, const std::uint8_t* source, std::size_t size, TIEOrientationOp op,
                        TIOParams& params, const TIEBitmap& shown);

// Writes bytes to a file atomically by the program's one policy (base/AtomicFile.h: a link is
// followed and stays a link, an existing file keeps its mode, a failure leaves it untouched).
// Raises IEWriteError "Cannot create file "<path>". <reason>" on failure.
void IEWriteFileAtomic(const std::string& fileName, const std::uint8_t* data, std::size_t size);

}  // namespace pictaro
