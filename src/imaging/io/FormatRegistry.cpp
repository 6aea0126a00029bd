/*
 * Keeps one process-wide ordered list of format entries and answers lookups on it by extension or
 * by id. The first call to registry() builds the list from the built-in table, and each row's
 * read, write and probe handlers come from the codec for its id, with fallbacks where the codec
 * has none. Extension lookups lower-case both sides and split the semicolon list on each query, so
 * the first entry in list order that carries an extension wins. Add appends, Remove drops the
 * first entry with an id, and GetFileTypeStr joins an entry's description, first extension and a
 * format-specific detail.
 */
#include "imaging/io/FormatRegistry.h"

#include <algorithm>

#include "imaging/IEError.h"
#include "imaging/codecs/Codecs.h"

namespace pictaro {

namespace {

// Changes only bytes in A–Z; every other byte, including non-ASCII ones, passes through unchanged,
// so the result does not depend on the locale.
std::string asciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Extensions is a semicolon list without dots, and pages is a set of TPreviewParamsPage bits, 0
// for none.
struct BuiltInRow {
  int id;
  const char* description;
  const char* extensions;
  bool read;
  bool write;
  std::uint16_t pages;
};

// The built-in table, in registration order.
constexpr BuiltInRow kBuiltIn[] = {
    {ioTIFF, "TIFF Bitmap", "TIF;TIFF;FAX;G3N;G3F;XIF", true, true, ppTIFF},
    {ioGIF, "CompuServe Bitmap", "GIF", true, true, ppGIF},
    {ioJPEG, "JPEG Bitmap", "JPG;JPEG;JPE;JIF", true, true, ppJPEG},
    {ioPCX, "PaintBrush", "PCX", true, true, ppPCX},
    {ioBMP, "Windows Bitmap", "BMP;DIB;RLE", true, true, ppBMP},
    {ioBMPRAW, "Raw Bitmap", "", true, true, 0},
    {ioICO, "Windows Icon", "ICO", true, true, 0},
    {ioCUR, "Windows Cursor", "CUR", true, false, 0},
    {ioPNG, "Portable Network Graphics", "PNG", true, true, ppPNG},
    {ioDICOM, "DICOM Bitmap", "DCM;DIC;DICOM", true, false, 0},
    {ioWMF, "Windows Metafile", "WMF", true, false, 0},
    {ioEMF, "Enhanced Windows Metafile", "EMF", true, false, 0},
    {ioTGA, "Targa Bitmap", "TGA;TARGA;VDA;ICB;VST;PIX", true, true, ppTGA},
    {ioPXM, "Portable Pixmap, GrayMap, BitMap", "PXM;PPM;PGM;PBM", true, true, 0},
    {ioWBMP, "Wireless Bitmap", "WBMP", true, true, 0},
    {ioJP2, "JPEG2000", "JP2", true, true, ppJ2000},
    {ioJ2K, "JPEG2000 Code Stream", "J2K;JPC;J2C", true, true, ppJ2000},
    {ioPS, "PostScript Level 2", "PS;EPS", false, true, 0},
    {ioPDF, "Adobe PDF", "PDF", false, true, 0},
    {ioDCX, "Multipage PCX", "DCX", true, true, 0},
    {ioRAW, "Camera RAW", "CRW;CR2;NEF;RAW;PEF;RAF;X3F;BAY;ORF;SRF;MRW;DCR;SR2", true, false, 0},
    {ioPSD, "Photoshop PSD", "PSD", true, true, 0},
    {ioIEV, "Vectorial objects", "IEV", true, true, 0},
    {ioLYR, "Layers", "LYR", true, true, 0},
    {ioALL, "Layers and objects", "ALL", true, true, 0},
    {ioHDP, "Microsoft HD Photo", "WDP;HDP", true, true, 0},
};

// BuiltIn is set so that entries from the table can be told apart from those added later through
// IEFileFormatAdd.
std::unique_ptr<TIEFileFormatInfo> makeBuiltIn(const BuiltInRow& row) {
  auto info = std::make_unique<TIEFileFormatInfo>();
  info->FormatId = row.id;
  info->Description = row.description;
  info->Extensions = row.extensions;
  info->BuiltIn = true;
  info->DialogPages = row.pages;
  const codecs::Codec codec = codecs::builtInCodec(row.id);
  const std::string name = row.description;
  // A format of the table whose codec this build lacks stays readable by name, so its files
  // are listed and opening one says why it cannot be shown. Writing is offered only where a
  // writer exists: the save dialog lists exactly the formats that have a write handler.
  if (row.read)
    info->ReadHandler = codec.read ? codec.read : TIEReadHandler([name](const TIEReadRequest&, TIEBitmap&, TIOParams&) {
      // The description is captured by value. Opening such a file fails with, for example,
      // "reading Camera RAW files is not supported by this version".
      throw IEReadError("reading " + name + " files is not supported by this version");
    });
  // A writable row still gets no WriteHandler when its codec has no writer, and a read-only row
  // gets none even if the codec has one, so checks on WriteHandler decide what can be saved.
  if (row.write && codec.write) info->WriteHandler = codec.write;
  // Every built-in entry gets a probe; the fallback answers false, so content detection never
  // picks a format whose codec cannot recognise data.
  info->ProbeHandler =
      codec.probe ? codec.probe : TIEProbeHandler([](const std::uint8_t*, std::size_t) { return false; });
  return info;
}

class Registry {
 public:
  // Rows are registered in table order, which later decides which entry wins an extension or
  // content match; ioHDP is skipped because IEWICAvailable returns false, so its extensions are
  // unknown.
  Registry() {
    for (const auto& row : kBuiltIn) {
      if (row.id == ioHDP && !IEWICAvailable()) continue;
      m_entries.push_back(makeBuiltIn(row));
    }
  }
  // The lookup functions hand out raw pointers into these unique_ptrs; growing the vector leaves
  // them valid, but removing an entry invalidates them.
  std::vector<std::unique_ptr<TIEFileFormatInfo>> m_entries;
};

// As a function-local static, the registry is built on the first call from any function here, and
// the language guarantees the construction runs only once even if first calls come from several
// threads at the same time.
Registry& registry() {
  static Registry r;
  return r;
}

// "TIF;TIFF;FAX" gives {"TIF","TIFF","FAX"}. "" gives an empty list (the Raw Bitmap row), "A;;B"
// gives {"A"}, and a trailing ";" adds nothing.
std::vector<std::string> splitExtensions(const std::string& list) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Start can equal the size after a trailing semicolon; the empty item found there then ends the
  // loop.
  while (start <= list.size()) {
    const std::size_t semi = list.find(';', start);
    const std::size_t end = semi == std::string::npos ? list.size() : semi;
    if (end == start) break;  // an empty item ends the list, as GetExt's first empty result
    out.push_back(list.substr(start, end - start));
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  return out;
}

// The format's detail for the information dialog, after its description.
std::string formatDetail(const TIOParams& p) {
  // Each text starts with a space so it can be appended straight after the description; unknown
  // compression or colour-space values, and formats without a detail, give "".
  switch (p.FileType) {
    case ioTIFF:
      switch (p.TIFF_Compression) {
        case ioTIFF_UNCOMPRESSED: return " Uncompressed";
        case ioTIFF_CCITT1D: return " Huffman";
        case ioTIFF_G3FAX1D: return " Group 3 Fax";
        case ioTIFF_G3FAX2D: return " Group 3 Fax 2D";
        case ioTIFF_G4FAX: return " Group 4 Fax";
        case ioTIFF_LZW: return " LZW";
        case ioTIFF_OLDJPEG: return " Jpeg v.5";
        case ioTIFF_JPEG: return " Jpeg";
        case ioTIFF_PACKBITS: return " PackBits RLE";
        case ioTIFF_ZIP: return " ZIP";
        case ioTIFF_DEFLATE: return " Deflate";
        default: return {};
      }
    case ioGIF: return p.GIF_Interlaced ? " Interlaced" : "";
    case ioJPEG:
      switch (p.JPEG_ColorSpace) {
        case ioJPEG_GRAYLEV: return " Gray level";
        case ioJPEG_YCbCr: return " YCbCr";
        case ioJPEG_CMYK: return " CMYK";
        case ioJPEG_YCbCrK: return " YCbCrK";
        default: return {};
      }
    case ioPCX: return p.PCX_Compressed ? "" : " Uncompressed";
    case ioBMP:
      switch (p.BMP_Version) {
        case ioBMP_BM: return " ver.1";
        case ioBMP_BM3: return " ver.3";
        case ioBMP_BMOS2V1: return " OS/2 v.1";
        case ioBMP_BMOS2V2: return " OS/2 v.2";
        default: return {};
      }
    case ioPNG: return p.PNG_Interlaced ? " Interlaced" : "";
    case ioTGA: return p.TGA_Compressed ? " Compressed" : " Uncompressed";
    case ioJP2:
    case ioJ2K:
      switch (p.J2000_ColorSpace) {
        case ioJ2000_GRAYLEV: return " Gray level";
        case ioJ2000_RGB: return " RGB";
        case ioJ2000_YCbCr: return " YCbCr";
        default: return {};
      }
    // The parentheses are added even when RAW_Camera is empty, giving " ()".
    case ioRAW: return " (" + p.RAW_Camera + ")";
    default: return {};
  }
}

}  // namespace

// The last '.', '\' or ':' decides. "C:\pics.v2\photo" stops at '\' and gives "", while
// "photo.JPG" gives ".jpg" with keepDot and "jpg" without it.
std::string IEExtractFileExtW(const std::string& fileName, bool keepDot) {
  const std::size_t pos = fileName.find_last_of(".\\:");
  if (pos == std::string::npos || fileName[pos] != '.') return {};
  std::string ext = asciiLower(fileName.substr(pos));
  return keepDot ? ext : ext.substr(1);
}

// Accepts "jpg", ".JPG" and so on. An empty key matches nothing, so a name without an extension
// never finds the extensionless Raw Bitmap entry. A later-added entry sharing an extension with an
// earlier one is never returned.
const TIEFileFormatInfo* IEFileFormatGetInfo2(const std::string& extension) {
  std::string key = asciiLower(extension);
  if (!key.empty() && key[0] == '.') key.erase(0, 1);
  if (key.empty()) return nullptr;
  for (const auto& entry : registry().m_entries)
    for (const auto& ext : splitExtensions(entry->Extensions))
      if (asciiLower(ext) == key) return entry.get();
  return nullptr;
}

// Only the extension is checked, not the content; entries without a reader, such as PostScript and
// PDF, count as unknown.
bool IsKnownFormat(const std::string& fileName) {
  const TIEFileFormatInfo* info = IEFileFormatGetInfo2(IEExtractFileExtW(fileName, true));
  return info && info->ReadHandler;
}

// Returns 0 when no entry matches the extension.
int IEExtToFileFormat(const std::string& extension) {
  const TIEFileFormatInfo* info = IEFileFormatGetInfo2(extension);
  return info ? info->FormatId : 0;
}

// Linear search; if ids repeat, the first entry in list order is returned.
const TIEFileFormatInfo* IEFileFormatGetInfo(int formatId) {
  for (const auto& entry : registry().m_entries)
    if (entry->FormatId == formatId) return entry.get();
  return nullptr;
}

// The index counts from 0 in list order, so (ioTIFF, 1) gives "TIFF", returned upper-case as
// stored; an unknown id or an out-of-range or negative index gives "".
std::string IEFileFormatGetExt(int formatId, int index) {
  const TIEFileFormatInfo* info = IEFileFormatGetInfo(formatId);
  if (!info || index < 0) return {};
  const auto exts = splitExtensions(info->Extensions);
  return index < static_cast<int>(exts.size()) ? exts[index] : std::string();
}

// 0 both for an unknown id and for an entry with an empty list, such as Raw Bitmap.
int IEFileFormatGetExtCount(int formatId) {
  const TIEFileFormatInfo* info = IEFileFormatGetInfo(formatId);
  return info ? static_cast<int>(splitExtensions(info->Extensions).size()) : 0;
}

// Null is ignored. The entry goes to the end as it is, so an earlier entry with the same id or
// extension still wins lookups.
void IEFileFormatAdd(std::unique_ptr<TIEFileFormatInfo> info) {
  if (info) registry().m_entries.push_back(std::move(info));
}

// Removes only the first entry with the id; pointers obtained earlier for that entry become
// invalid.
void IEFileFormatRemove(int formatId) {
  auto& entries = registry().m_entries;
  auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e->FormatId == formatId; });
  if (it != entries.end()) entries.erase(it);
}

// A snapshot in registry order: it does not see later additions, and its pointers become invalid
// if their entry is removed.
std::vector<const TIEFileFormatInfo*> IEFileFormats() {
  std::vector<const TIEFileFormatInfo*> out;
  for (const auto& entry : registry().m_entries) out.push_back(entry.get());
  return out;
}

bool IEWICAvailable() { return false; }

// A TIFF with LZW compression gives "TIFF Bitmap (TIF) LZW"; an unregistered FileType gives "",
// and a format without extensions gives "Raw Bitmap ()".
std::string TIOParams::GetFileTypeStr() const {
  const TIEFileFormatInfo* info = IEFileFormatGetInfo(FileType);
  if (!info) return {};
  std::string ext = IEFileFormatGetExt(FileType, 0);
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return info->Description + " (" + ext + ")" + formatDetail(*this);
}

}  // namespace pictaro
