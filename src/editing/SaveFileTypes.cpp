/*
 * Derives the save dialog's file types from the format registry and turns names typed into the
 * dialog into file paths. The functions share no state, and each call to writableFileTypes() reads
 * the registry afresh.
 */
#include "editing/SaveFileTypes.h"

#include "imaging/io/FormatRegistry.h"

namespace pictaro {

namespace {

// Folds only the ASCII letters A to Z, whatever the locale.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

std::vector<TSaveFileType> writableFileTypes() {
  std::vector<TSaveFileType> types;
  for (const TIEFileFormatInfo* info : IEFileFormats()) {
    if (!info->WriteHandler) continue;
    TSaveFileType type;
    type.FormatId = info->FormatId;
    std::string patterns;
    for (int i = 0; i < IEFileFormatGetExtCount(info->FormatId); ++i) {
      type.Extensions.push_back(lower(IEFileFormatGetExt(info->FormatId, i)));
      // Builds the pattern list shown in brackets in the filter, first pattern without a leading
      // space.
      patterns += (i ? " *." : "*.") + type.Extensions.back();
    }
    if (type.Extensions.empty()) continue;  // nothing a file name could choose it by
    type.Filter = info->Description + " (" + patterns + ")";
    types.push_back(std::move(type));
  }
  return types;
}

int fileTypeIndexOf(const std::vector<TSaveFileType>& types, const std::string& fileName) {
  // Returns the first type whose format the extension maps to. An extension of a format without a
  // writer, or of no known format, finds none.
  const int formatId = IEExtToFileFormat(IEExtractFileExtW(fileName, false));
  for (std::size_t i = 0; i < types.size(); ++i)
    if (types[i].FormatId == formatId) return static_cast<int>(i);
  return -1;
}

std::string withTypeExtension(const std::string& name, const TSaveFileType& type) {
  const std::size_t slash = name.find_last_of('/');
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  // Only the last path component is examined, so a dot in a folder name is no extension. With a
  // first extension of jpg, both "photo" and "photo." become "photo.jpg".
  if (!IEExtractFileExtW(base, false).empty()) return name;
  return name + (!base.empty() && base.back() == '.' ? "" : ".") + type.Extensions.front();
}

std::string proposedSaveName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = base.find_last_of('.');
  // A leading dot is not taken as an extension, so ".hidden" stays whole. Only the last extension
  // goes, so "b.tar.gz" gives "b.tar".
  if (dot != std::string::npos && dot != 0) base.erase(dot);
  return base;
}

void copySaveOptions(const TIOParams& from, TIOParams& to) {
  to.JPEG_Quality = from.JPEG_Quality;
  to.PNG_Compression = from.PNG_Compression;
  to.PNG_Interlaced = from.PNG_Interlaced;
  to.TIFF_Compression = from.TIFF_Compression;
  to.GIF_Interlaced = from.GIF_Interlaced;
  to.BMP_Compression = from.BMP_Compression;
  to.PCX_Compressed = from.PCX_Compressed;
  to.TGA_Compressed = from.TGA_Compressed;
}

}  // namespace pictaro
