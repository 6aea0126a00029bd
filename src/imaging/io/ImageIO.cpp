/*
 * Loads images from files or memory and saves them, using the format registry to choose readers
 * and writers. Loading picks a format by extension confirmed by its probe, or else by content, and
 * runs the reader so that its failures become errors naming the file. It then fills in the
 * original size and extra metadata and may convert to sRGB and turn the picture upright. Saving
 * runs the writer into memory, splices EXIF, XMP, IPTC and a profile into JPEG and TIFF output,
 * writes the file atomically and records its identity in the parameters. The lossless JPEG save
 * and the thumbnail loader reuse these helpers.
 */
#include "imaging/io/ImageIO.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "base/AtomicFile.h"
#include "imaging/IEError.h"
#include "imaging/Orientation.h"
#include "imaging/PixelConvert.h"
#include "imaging/Reduce.h"
#include "imaging/codecs/Codecs.h"
#include "imaging/codecs/Exif.h"
#include "imaging/codecs/Icc.h"
#include "imaging/codecs/JpegTransform.h"
#include "imaging/codecs/Metadata.h"
#include "imaging/io/FormatRegistry.h"
#include "imaging/io/MappedFile.h"

namespace pictaro {

namespace {

// EXIF orientations 5 to 8 include a quarter turn, so width and height trade places; 1 to 4 keep
// them.
bool swapsAxes(int orientation) { return orientation >= 5 && orientation <= 8; }

// Null both for an unknown id, including the 0 of a failed content search, and for write-only
// formats.
const TIEFileFormatInfo* readableFormat(int formatId) {
  const TIEFileFormatInfo* info = IEFileFormatGetInfo(formatId);
  return info && info->ReadHandler ? info : nullptr;
}

// The format to read a file with: the extension's when its probe agrees (or it has none that
// can tell), else whatever the content says.
const TIEFileFormatInfo* chooseReadFormat(const std::string& fileName, const std::uint8_t* data, std::size_t size) {
  // "photo.png" holding JPEG data fails the PNG probe and is read as JPEG by content. Once content
  // names a format, the extension is no longer considered.
  const TIEFileFormatInfo* byExt = IEFileFormatGetInfo2(IEExtractFileExtW(fileName, true));
  if (byExt && byExt->ReadHandler && byExt->ProbeHandler && byExt->ProbeHandler(data, size)) return byExt;
  if (const int byContent = IEFindFormatByContent(data, size)) return readableFormat(byContent);
  // Nothing recognised the content: let the extension's reader try and report what is wrong.
  return byExt && byExt->ReadHandler ? byExt : nullptr;
}

// The empty name comes from memory loads made without a file name.
std::string describe(const std::string& fileName) {
  return fileName.empty() ? std::string("image") : "\"" + fileName + "\"";
}

// The read error of a file: the message names it, the reason stays apart.
[[noreturn]] void cannotRead(const std::string& fileName, const std::string& reason) {
  // The bare reason travels separately, so runReader passes on e.reason() and the message is built
  // from the reader's reason rather than from its whole message.
  throw IEReadError("Cannot read file " + describe(fileName) + ". " + reason, reason);
}

// Runs a reader and turns its failures into errors naming the file.
void runReader(const TIEFileFormatInfo& format, const TIEReadRequest& request, TIEBitmap& bitmap, TIOParams& params,
               const std::string& fileName) {
  // IEReadError is caught before IEError so that its separate reason is used; exceptions of other
  // types pass through unwrapped.
  try {
    format.ReadHandler(request, bitmap, params);
  } catch (const std::bad_alloc&) {
    cannotRead(fileName, "Not enough memory");
  } catch (const IEReadError& e) {
    cannotRead(fileName, e.reason());
  } catch (const IEError& e) {
    cannotRead(fileName, e.what());
  }
}

// The orientation is read from EXIF even for params-only loads. The ICC conversion runs before the
// turn. After the turn, orientation 1 is stored in both the parameters and the EXIF block so a
// later save does not turn the picture again; EXIF_AppliedOrientation remembers what was done.
void finishRead(TIEBitmap& bitmap, TIOParams& params, bool paramsOnly) {
  if (params.EXIF_HasEXIFData()) params.EXIF_Orientation = exif::orientation(params.EXIF_Data);
  if (paramsOnly || bitmap.empty()) return;
  // False when the option is off, when there is no profile, or when the conversion reports
  // failure.
  params.ICC_Applied = params.ApplyICCProfile && !params.ICC_Profile.empty() && icc::toSRGB(bitmap, params.ICC_Profile);
  if (params.EnableAdjustOrientation && params.EXIF_Orientation != 1) {
    IEApplyOrientation(bitmap, params.EXIF_Orientation);
    // With orientation 6, stored 4000x3000 pixels become 3000x4000, and the sizes and resolutions
    // are swapped to match.
    if (swapsAxes(params.EXIF_Orientation)) {
      std::swap(params.Width, params.Height);
      std::swap(params.OriginalWidth, params.OriginalHeight);
      std::swap(params.DpiX, params.DpiY);
    }
    params.EXIF_AppliedOrientation = params.EXIF_Orientation;
    params.EXIF_Orientation = 1;
    exif::setOrientation(params.EXIF_Data, 1);
  }
}

// ResetInfo clears the previous load's information first. The reader fills a local bitmap that is
// moved into the caller's only at the end, so a failed load leaves the caller's bitmap untouched.
// A params-only load never touches it.
void loadInto(const TIEFileFormatInfo* format, const std::string& fileName, const std::uint8_t* data, std::size_t size,
              TIEBitmap& bitmap, TIOParams& params, bool paramsOnly, const std::function<void(int)>& progress) {
  if (!format) cannotRead(fileName, "Unknown file format");
  params.ResetInfo();
  params.FileName = fileName;
  params.FileType = format->FormatId;
  TIEReadRequest request;
  request.data = data;
  request.size = size;
  request.paramsOnly = paramsOnly;
  request.progress = progress;
  TIEBitmap result;
  runReader(*format, request, result, params, fileName);
  if (!paramsOnly && result.empty()) cannotRead(fileName, "The file holds no image");
  if (metadata::formatHoldsMetadata(format->FormatId)) metadata::readExtra(data, size, params);
  // Readers that do not report an original size get the decoded size.
  if (params.OriginalWidth == 0) params.OriginalWidth = params.Width;
  if (params.OriginalHeight == 0) params.OriginalHeight = params.Height;
  finishRead(result, params, paramsOnly);
  if (!paramsOnly) bitmap = std::move(result);
}

// Raises the save error for a file, with the system's reason.
[[noreturn]] void cannotCreate(const std::string& fileName, const std::string& reason) {
  throw IEWriteError("Cannot create file \"" + fileName + "\". " + reason);
}

// Rebuilds the EXIF thumbnail (160 pixels wide) from the picture the file will show.
void setExifThumbnail(exif::Block& block, const TIEBitmap& bitmap) {
  const int tw = 160;
  // Keeps the aspect ratio: 4000x3000 gives 160x120, and 1600x10 would round to 1, kept at the
  // minimum of 1.
  const int th = std::max(1, static_cast<int>(std::lround(160.0 * bitmap.Height() / bitmap.Width())));
  const TIEBitmap small = IEResizeTriangle(bitmap, tw, th);
  TIOParams thumbParams;
  thumbParams.JPEG_Quality = 75;
  std::vector<std::uint8_t> jpeg;
  codecs::writeJpeg(small, thumbParams, jpeg);
  exif::setThumbnail(block, jpeg);
}

// Sets the size that the EXIF block and the XMP packet state to the picture's, and the XMP
// orientation to the EXIF one (without EXIF the packet keeps its own).
void setGeometry(TIOParams& params, const TIEBitmap& bitmap) {
  if (params.EXIF_HasEXIFData()) exif::setDimensions(params.EXIF_Data, bitmap.Width(), bitmap.Height());
  params.XMP_Packet = metadata::xmpWithGeometry(params.XMP_Packet, bitmap.Width(), bitmap.Height(),
                                                params.EXIF_HasEXIFData() ? params.EXIF_Orientation : 0);
}

// Only LoadFromFile, SaveToFile and IESaveJpegLossless set these fields.
void setIdentity(TIOParams& params, const MappedFile::Identity& id) {
  params.FileInode = id.inode;
  params.FileSize = id.size;
  params.FileModifiedNs = id.modifiedNs;
}

// Falls back to the name as given when the absolute path cannot be formed.
std::string absolute(const std::string& fileName) {
  std::error_code ec;
  const auto p = std::filesystem::absolute(fileName, ec);
  return ec ? fileName : p.string();
}

}  // namespace

// The first readable format in registry order whose probe accepts wins, so the table order settles
// overlaps; returns 0 when none accepts.
int IEFindFormatByContent(const std::uint8_t* data, std::size_t size) {
  for (const TIEFileFormatInfo* info : IEFileFormats())
    if (info->ReadHandler && info->ProbeHandler && info->ProbeHandler(data, size)) return info->FormatId;
  return 0;
}

// The mapping stays alive through loadInto because the reader gets pointers into it. The identity
// is recorded only after a successful load.
void TImageIO::LoadFromFile(const std::string& fileName, TIEBitmap& bitmap) {
  const MappedFile file(fileName);
  loadInto(chooseReadFormat(fileName, file.data(), file.size()), fileName, file.data(), file.size(), bitmap, Params,
           false, OnProgress);
  setIdentity(Params, file.identity());
}

// Only the content decides; fileName is used just for messages and Params.FileName.
void TImageIO::LoadFromMemory(const std::uint8_t* data, std::size_t size, TIEBitmap& bitmap,
                              const std::string& fileName) {
  loadInto(readableFormat(IEFindFormatByContent(data, size)), fileName, data, size, bitmap, Params, false, OnProgress);
}

// Refreshes Params only: no pixels are kept, no orientation is applied and no identity is
// recorded.
void TImageIO::ParamsFromFile(const std::string& fileName) {
  const MappedFile file(fileName);
  TIEBitmap unused;
  loadInto(chooseReadFormat(fileName, file.data(), file.size()), fileName, file.data(), file.size(), unused, Params,
           true, {});
}

// Params are changed by setGeometry before the writer runs and stay changed even if it then fails.
// The EXIF thumbnail is built from the bitmap being saved.
std::vector<std::uint8_t> TImageIO::SaveToMemory(int formatId, const TIEBitmap& bitmap) {
  const TIEFileFormatInfo* format = IEFileFormatGetInfo(formatId);
  if (!format || !format->WriteHandler) throw IEWriteError("this file format cannot be written");
  if (bitmap.empty()) throw IEWriteError("there is no image to save");
  // The metadata describes the picture being saved: its size (the orientation is the
  // parameters' already).
  setGeometry(Params, bitmap);
  std::vector<std::uint8_t> out;
  try {
    format->WriteHandler(bitmap, Params, out);
  } catch (const std::bad_alloc&) {
    // Any other exception from the writer passes through unchanged.
    throw IEWriteError("Not enough memory");
  }
  // Only JPEG and TIFF output gets EXIF spliced in after writing; other formats carry only what
  // their writer puts in.
  if ((formatId == ioJPEG || formatId == ioTIFF) && Params.EXIF_HasEXIFData()) {
    if (Params.UpdateEXIFThumbnail) setExifThumbnail(Params.EXIF_Data, bitmap);
    exif::writeIntoFile(out, Params.EXIF_Data);
  }
  // The PNG writer puts these chunks in itself.
  if (formatId == ioJPEG || formatId == ioTIFF)
    metadata::writeExtra(out, Params.XMP_Packet, Params.IPTC_Data, metadata::profileFor(bitmap, Params));
  return out;
}

void TImageIO::SaveToFile(const std::string& fileName, const TIEBitmap& bitmap) {
  // The absolute path is used for messages and for the write, while Params.FileName keeps the name
  // as given.
  const std::string full = absolute(fileName);
  const TIEFileFormatInfo* format = IEFileFormatGetInfo2(IEExtractFileExtW(fileName, true));
  if (!format || !format->WriteHandler) cannotCreate(full, "This file format cannot be written.");
  std::vector<std::uint8_t> out;
  try {
    // For example, an empty bitmap becomes "Cannot create file "<absolute path>". there is no
    // image to save".
    out = SaveToMemory(format->FormatId, bitmap);
  } catch (const IEError& e) {
    cannotCreate(full, e.what());
  }
  IEWriteFileAtomic(full, out.data(), out.size());
  // Set only after the write succeeds. The applied orientation goes back to 1 because the file now
  // stores the pixels as they are shown.
  Params.FileName = fileName;
  Params.FileType = format->FormatId;
  Params.EXIF_AppliedOrientation = 1;
  setIdentity(Params, MappedFile::identityOf(full));
}

// Turns the JPEG bytes without re-encoding. It returns false and writes nothing when nothing is
// shown or the transform fails, and throws when writing fails. The shown bitmap, already turned,
// supplies only the size and the thumbnail.
bool IESaveJpegLossless(const std::string& fileName, const std::uint8_t* source, std::size_t size, TIEOrientationOp op,
                        TIOParams& params, const TIEBitmap& shown) {
  if (shown.empty()) return false;
  std::vector<std::uint8_t> out;
  if (!codecs::transformJpegLossless(source, size, op, out)) return false;
  setGeometry(params, shown);
  if (params.EXIF_HasEXIFData()) {
    if (params.UpdateEXIFThumbnail) setExifThumbnail(params.EXIF_Data, shown);
    exif::writeIntoFile(out, params.EXIF_Data);
  }
  // IPTC and the ICC profile came across with the markers: the pixels keep their colours.
  metadata::writeExtra(out, params.XMP_Packet, {}, {});
  IEWriteFileAtomic(absolute(fileName), out.data(), out.size());
  params.FileName = fileName;
  params.FileType = ioJPEG;
  params.EXIF_AppliedOrientation = 1;
  setIdentity(params, MappedFile::identityOf(absolute(fileName)));
  return true;
}

// The failure code is turned into text by strerror for the message.
void IEWriteFileAtomic(const std::string& fileName, const std::uint8_t* data, std::size_t size) {
  const base::AtomicWriteResult result = base::WriteFileAtomic(fileName, data, size);
  if (!result.ok()) cannotCreate(fileName, std::strerror(result.error));
}

// First reads only the header. It uses the embedded EXIF thumbnail when it fits, and otherwise
// decodes the image, asking the reader for about the needed size.
TIEBitmap IELoadThumbnail(const std::string& fileName, int boxWidth, int boxHeight, TIOParams* paramsOut) {
  const MappedFile file(fileName);
  const TIEFileFormatInfo* format = chooseReadFormat(fileName, file.data(), file.size());
  if (!format) cannotRead(fileName, "Unknown file format");
  TIOParams params;
  params.FileName = fileName;
  params.FileType = format->FormatId;
  TIEReadRequest request;
  request.data = file.data();
  request.size = file.size();

  // Header first: size, orientation and any embedded EXIF thumbnail.
  request.paramsOnly = true;
  TIEBitmap bitmap;
  runReader(*format, request, bitmap, params, fileName);
  const int orientation = params.EXIF_HasEXIFData() ? exif::orientation(params.EXIF_Data) : 1;
  params.EXIF_Orientation = orientation;
  // The box as the stored (not yet turned) pixels see it.
  const int boxW = swapsAxes(orientation) ? boxHeight : boxWidth;
  const int boxH = swapsAxes(orientation) ? boxWidth : boxHeight;
  const int fullW = params.Width, fullH = params.Height;
  if (fullW <= 0 || fullH <= 0) cannotRead(fileName, "The file holds no image");
  // The smallest size covering the box, never above the picture's own.
  const double scale = std::min(1.0, std::max(static_cast<double>(boxW) / fullW, static_cast<double>(boxH) / fullH));
  // The small subtraction stops a product such as 160.0000000001 from rounding up to 161.
  const int wantW = std::max(1, static_cast<int>(std::ceil(fullW * scale - 1e-9)));
  const int wantH = std::max(1, static_cast<int>(std::ceil(fullH * scale - 1e-9)));

  bool done = false;
  if (params.EXIF_HasEXIFData()) {
    const std::vector<std::uint8_t> thumb = exif::thumbnail(params.EXIF_Data);
    if (!thumb.empty()) {
      try {
        TIOParams tp;
        TIEReadRequest tr;
        tr.data = thumb.data();
        tr.size = thumb.size();
        TIEBitmap t;
        codecs::readJpeg(tr, t, tp);
        // Only a thumbnail of the same shape that covers the box will do.
        const bool sameShape =
            std::abs(static_cast<double>(t.Width()) / t.Height() - static_cast<double>(fullW) / fullH) < 0.02;
        if (!t.empty() && sameShape && t.Width() >= wantW && t.Height() >= wantH) {
          bitmap = std::move(t);
          done = true;
        }
      } catch (const IEError&) {
        // A broken embedded thumbnail: decode the image itself.
      }
    }
  }
  if (!done) {
    // The box is a hint to the reader; a larger result is resized below.
    request.paramsOnly = false;
    request.boxWidth = wantW;
    request.boxHeight = wantH;
    // The full decode's parameters replace the header's. The ICC profile is applied whenever one
    // is present, whatever ApplyICCProfile says, but never to an EXIF thumbnail.
    TIOParams full = params;
    runReader(*format, request, bitmap, full, fileName);
    if (bitmap.empty()) cannotRead(fileName, "The file holds no image");
    if (!full.ICC_Profile.empty()) icc::toSRGB(bitmap, full.ICC_Profile);
    params = std::move(full);
  }
  // Every thumbnail ends as 24-bit RGB.
  if (bitmap.PixelFormat() != ie24RGB) IEConvertPixelFormat(bitmap, ie24RGB);
  if (bitmap.Width() > wantW || bitmap.Height() > wantH) bitmap = IEResizeTriangle(bitmap, wantW, wantH);
  // The turn comes last, so the result matches the box as the picture is displayed.
  IEApplyOrientation(bitmap, orientation);
  if (paramsOut) {
    if (params.OriginalWidth == 0) params.OriginalWidth = fullW;
    if (params.OriginalHeight == 0) params.OriginalHeight = fullH;
    // Unlike loadInto, this reports the file's own orientation rather than 1, even though the
    // returned bitmap is already turned.
    params.EXIF_Orientation = orientation;
    *paramsOut = std::move(params);
  }
  return bitmap;
}

}  // namespace pictaro
