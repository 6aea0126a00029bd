#include "imaging/IOParams.h"

#include "imaging/FormatRegistry.h"

namespace pictaro {

namespace {

std::string formatDetail(const TIOParams& p) {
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
    case ioRAW: return " (" + p.RAW_Camera + ")";
    default: return {};
  }
}

}  // namespace

std::string TIOParams::GetFileTypeStr() const {
  const TIEFileFormatInfo* info = IEFileFormatGetInfo(FileType);
  if (!info) return {};
  std::string ext = IEFileFormatGetExt(FileType, 0);
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return info->Description + " (" + ext + ")" + formatDetail(*this);
}

void TIOParams::ResetInfo() {
  TIOParams fresh;
  // Options survive; everything describing the previous file goes.
  fresh.JPEG_Quality = JPEG_Quality;
  fresh.PNG_Compression = PNG_Compression;
  fresh.TIFF_Compression = TIFF_Compression;
  fresh.BMP_Compression = BMP_Compression;
  fresh.EnableAdjustOrientation = EnableAdjustOrientation;
  fresh.ApplyICCProfile = ApplyICCProfile;
  fresh.UpdateEXIFThumbnail = UpdateEXIFThumbnail;
  fresh.TextParams = TextParams;
  *this = std::move(fresh);
}

}  // namespace pictaro
