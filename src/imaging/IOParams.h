#pragma once
// TIOParams: what image input/output knows about a file: read from it on load, used as
// options when saving.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pictaro {

// Built-in format ids (see the format registry).
enum TIEFormatId : int {
  ioUnknown = 0,
  ioTIFF = 1,
  ioGIF = 2,
  ioJPEG = 3,
  ioPCX = 4,
  ioBMP = 5,
  ioICO = 6,
  ioCUR = 7,
  ioPNG = 8,
  ioWMF = 9,
  ioEMF = 10,
  ioTGA = 11,
  ioPXM = 12,
  ioJP2 = 13,
  ioJ2K = 14,
  ioWBMP = 16,
  ioPS = 17,
  ioPDF = 18,
  ioDCX = 19,
  ioRAW = 20,
  ioBMPRAW = 21,
  ioPSD = 24,
  ioIEV = 25,
  ioLYR = 26,
  ioALL = 27,
  ioDICOM = 28,
  ioHDP = 29,
  ioPluginFirst = 4096,
};

// Compression values of a TIFF file (TIFF tag 259 values).
enum TIOTIFFCompression : int {
  ioTIFF_UNCOMPRESSED = 1,
  ioTIFF_CCITT1D = 2,
  ioTIFF_G3FAX1D = 3,    // written as tag value 3 with 1-D options
  ioTIFF_G3FAX2D = 103,  // tag value 3 with 2-D coding; not a real tag value, told apart by options
  ioTIFF_G4FAX = 4,
  ioTIFF_LZW = 5,
  ioTIFF_OLDJPEG = 6,
  ioTIFF_JPEG = 7,
  ioTIFF_PACKBITS = 32773,
  ioTIFF_ZIP = 32946,  // the old Adobe Deflate tag value
  ioTIFF_DEFLATE = 8,
};

enum TIOJPEGColorSpace : int { ioJPEG_RGB, ioJPEG_GRAYLEV, ioJPEG_YCbCr, ioJPEG_CMYK, ioJPEG_YCbCrK };
enum TIOBMPVersion : int { ioBMP_BM, ioBMP_BM3, ioBMP_BMOS2V1, ioBMP_BMOS2V2 };
enum TIOJ2000ColorSpace : int { ioJ2000_GRAYLEV, ioJ2000_RGB, ioJ2000_YCbCr };

struct TIOParams {
  // What was read (or is to be written).
  std::string FileName;
  int FileType = ioUnknown;  // format id
  // The file as it was when last read (LoadFromFile: the bytes decoded) or written through these
  // parameters: inode, size and modification time in nanoseconds; zero for memory. Tells later
  // whether the file on disk is still that one.
  std::uint64_t FileInode = 0;
  std::int64_t FileSize = 0;
  std::int64_t FileModifiedNs = 0;
  int Width = 0;
  int Height = 0;
  int OriginalWidth = 0;  // the source size before any reduction while reading
  int OriginalHeight = 0;
  int BitsPerSample = 8;
  int SamplesPerPixel = 3;
  int DpiX = 72;
  int DpiY = 72;

  // Per-format details.
  int TIFF_Compression = ioTIFF_UNCOMPRESSED;
  bool GIF_Interlaced = false;
  bool PNG_Interlaced = false;
  int JPEG_ColorSpace = ioJPEG_YCbCr;
  bool PCX_Compressed = true;
  int BMP_Version = ioBMP_BM3;
  int BMP_Compression = 0;  // 0 none, 1 RLE (RLE8 or RLE4 by depth) when writing
  bool TGA_Compressed = false;
  int J2000_ColorSpace = ioJ2000_RGB;
  std::string RAW_Camera;

  // Save options.
  int JPEG_Quality = 80;
  int PNG_Compression = 6;  // zlib level 0..9

  // EXIF: the TIFF-structured block (as after "Exif\0\0" in a JPEG APP1), empty when none.
  std::vector<std::uint8_t> EXIF_Data;
  int EXIF_Orientation = 1;  // 1..8 as in EXIF; 1 = upright
  // The orientation the reader turned the pixels upright by (EnableAdjustOrientation); 1 when
  // they are as the file stores them. A save writes the pixels as they are, so it sets 1.
  int EXIF_AppliedOrientation = 1;
  bool EXIF_HasEXIFData() const { return !EXIF_Data.empty(); }
  // The embedded ICC profile of the file as read, and whether the reader converted the pixels
  // from it to sRGB (ApplyICCProfile and a profile it could use).
  std::vector<std::uint8_t> ICC_Profile;
  bool ICC_Applied = false;
  // The file's XMP packet and its IPTC records (IIM, as exiv2 encodes them); empty when none.
  // Saves write them again where the format can hold them.
  std::string XMP_Packet;
  std::vector<std::uint8_t> IPTC_Data;

  // Load options.
  bool EnableAdjustOrientation = false;  // turn the image upright and set the orientation to 1
  bool ApplyICCProfile = true;           // convert pixels from an embedded profile to sRGB
  // Save option: rebuild the EXIF thumbnail (160 px wide) from the saved image.
  bool UpdateEXIFThumbnail = false;

  // Named text parameters, shared with format plug-ins (for example "RAW_EXTRAPARAMS").
  std::map<std::string, std::string> TextParams;

  // Description, first extension in capitals and the format's detail, for the information
  // dialog; empty when the format id is unknown to the registry. Defined with the registry
  // (FormatRegistry.cpp), which names the formats: these parameters stay plain data below it.
  std::string GetFileTypeStr() const;
  // Resets what describes a file, keeping the load and save options.
  void ResetInfo();
};

}  // namespace pictaro
