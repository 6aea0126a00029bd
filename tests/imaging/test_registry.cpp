// The format registry: built-in table, extension rules, lookups, start-up changes.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "imaging/IEError.h"
#include "imaging/IOParams.h"
#include "imaging/io/FormatRegistry.h"
#include "imaging/io/ImageIO.h"
#include "imaging/io/ProgramFormats.h"

using namespace pictaro;

// The registry's first entries must match this table row for row, so order matters as well as
// content. The ids are not ascending (21 comes between 5 and 6, and 28 between 8 and 9), so a
// table sorted by id would fail here.
TEST(Registry, BuiltInTableInOrder) {
  struct Row {
    int id;
    const char* description;
    const char* extensions;
    bool read, write;  // write: this build has a writer for it
    // Expected DialogPages mask for the entry; 0 means no pages.
    std::uint16_t pages;
  };
  const Row expected[] = {
      {1, "TIFF Bitmap", "TIF;TIFF;FAX;G3N;G3F;XIF", true, true, ppTIFF},
      {2, "CompuServe Bitmap", "GIF", true, true, ppGIF},
      {3, "JPEG Bitmap", "JPG;JPEG;JPE;JIF", true, true, ppJPEG},
      {4, "PaintBrush", "PCX", true, false, ppPCX},
      {5, "Windows Bitmap", "BMP;DIB;RLE", true, true, ppBMP},
      {21, "Raw Bitmap", "", true, false, 0},
      {6, "Windows Icon", "ICO", true, false, 0},
      {7, "Windows Cursor", "CUR", true, false, 0},
      {8, "Portable Network Graphics", "PNG", true, true, ppPNG},
      {28, "DICOM Bitmap", "DCM;DIC;DICOM", true, false, 0},
      {9, "Windows Metafile", "WMF", true, false, 0},
      {10, "Enhanced Windows Metafile", "EMF", true, false, 0},
      {11, "Targa Bitmap", "TGA;TARGA;VDA;ICB;VST;PIX", true, false, ppTGA},
      {12, "Portable Pixmap, GrayMap, BitMap", "PXM;PPM;PGM;PBM", true, true, 0},
      {16, "Wireless Bitmap", "WBMP", true, false, 0},
      {13, "JPEG2000", "JP2", true, false, ppJ2000},
      {14, "JPEG2000 Code Stream", "J2K;JPC;J2C", true, false, ppJ2000},
      {17, "PostScript Level 2", "PS;EPS", false, false, 0},
      {18, "Adobe PDF", "PDF", false, false, 0},
      {19, "Multipage PCX", "DCX", true, false, 0},
      {20, "Camera RAW", "CRW;CR2;NEF;RAW;PEF;RAF;X3F;BAY;ORF;SRF;MRW;DCR;SR2", true, false, 0},
      {24, "Photoshop PSD", "PSD", true, false, 0},
      {25, "Vectorial objects", "IEV", true, false, 0},
      {26, "Layers", "LYR", true, false, 0},
      {27, "Layers and objects", "ALL", true, false, 0},
      // No HD Photo codec here, so row 26 is not registered.
  };
  const auto formats = IEFileFormats();
  // Only the first entries are checked, so entries appended after the built-in ones do not fail
  // the size check.
  ASSERT_GE(formats.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].description);
    const TIEFileFormatInfo& f = *formats[i];
    EXPECT_EQ(f.FormatId, expected[i].id);
    EXPECT_EQ(f.Description, expected[i].description);
    EXPECT_EQ(f.Extensions, expected[i].extensions);
    EXPECT_EQ(static_cast<bool>(f.ReadHandler), expected[i].read);
    EXPECT_EQ(static_cast<bool>(f.WriteHandler), expected[i].write);
    EXPECT_TRUE(f.ProbeHandler);
    EXPECT_TRUE(f.BuiltIn);
    EXPECT_EQ(f.DialogPages, expected[i].pages);
  }
  // Without WIC the HD Photo format id has no info at all, which is why the table has no row for
  // it.
  EXPECT_FALSE(IEWICAvailable());
  EXPECT_EQ(IEFileFormatGetInfo(ioHDP), nullptr);
}

// A write handler is a promise: the save dialog offers every entry that has one.
TEST(Registry, EveryEntryWithAWriterWritesAndTheOthersRefuseBeforeTouchingTheDisk) {
  // A 5 x 3 image holds 15 bytes per 24-bit row, so i runs over every channel byte. The values y *
  // 40 + i stay within 0..94.
  TIEBitmap image(5, 3, ie24RGB);
  for (int y = 0; y < 3; ++y)
    for (int i = 0; i < 15; ++i) image.Scanline(y)[i] = static_cast<std::uint8_t>(y * 40 + i);
  test::TempDir dir;
  for (const TIEFileFormatInfo* f : IEFileFormats()) {
    SCOPED_TRACE(f->Description);
    const std::string ext = IEFileFormatGetExt(f->FormatId, 0);
    // Entries with an empty extension list, such as Raw Bitmap, have no file name to save to, so
    // they are skipped.
    if (ext.empty()) continue;
    const std::string target = dir.file("out." + ext);
    TImageIO io;
    if (f->WriteHandler) {
      // SaveToFile is given no format id, so the writer here is chosen only through the file
      // name's extension.
      io.SaveToFile(target, image);
      TIEBitmap back;
      // Only the size is checked after reading back, because lossy writers such as JPEG would fail
      // an exact pixel comparison.
      TImageIO().LoadFromFile(target, back);
      EXPECT_EQ(back.Width(), 5);
      EXPECT_EQ(back.Height(), 3);
    } else {
      test::writeBytes(target, "kept");
      try {
        io.SaveToFile(target, image);
        ADD_FAILURE() << "saved without a writer";
      } catch (const IEWriteError& e) {
        // The refusal has to be an IEWriteError whose message says the format cannot be written.
        // Any other exception type propagates and fails the test.
        EXPECT_NE(std::string(e.what()).find("cannot be written"), std::string::npos) << e.what();
      }
      EXPECT_EQ(test::readBytes(target), "kept");
    }
  }
}

// The expected extension is lower-cased ("Photo.JPG" gives ".jpg"). A dot in a backslash-separated
// folder name does not count, so "C:\my.folder\picture" has none.
TEST(Registry, ExtensionOfAFileName) {
  struct Case {
    const char* name;
    const char* withDot;
  };
  const Case cases[] = {
      {"C:\\pics\\Photo.JPG", ".jpg"},
      {"photo.jpeg", ".jpeg"},
      {"noext", ""},
      {"name.", "."},
      {"C:\\my.folder\\picture", ""},
      {".png", ".png"},
      {"archive.png.bak", ".bak"},
      {"C:x", ""},
      {"/home/me/a.b/c", ".b/c"},
      {"/home/me/Photo.TiFf", ".tiff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IEExtractFileExtW(c.name, true), c.withDot);
    // The form without the dot is the with-dot value minus its first character, or empty when
    // there is no extension. For example, "name." gives "." with the dot and "" without it.
    EXPECT_EQ(IEExtractFileExtW(c.name, false), std::string(c.withDot).substr(c.withDot[0] ? 1 : 0));
  }
}

// Only the name is examined: "ghost.png" in a folder that does not exist is still known, and
// "archive.png.bak" is judged by ".bak" alone. pdf and eps belong to rows without a reader and are
// expected to be unknown. wdp and hdp are unknown because no HD Photo entry is registered.
TEST(Registry, IsKnownFormatByExtensionAlone) {
  struct Case {
    const char* name;
    bool image;
  };
  const Case cases[] = {
      {"C:\\pics\\Photo.JPG", true},
      {"photo.jpeg", true},
      {"x.Tiff", true},
      {"a.dicom", true},
      {"b.wbmp", true},
      {"/home/me/shots/IMG_0001.JPG", true},
      {"scan.pdf", false},
      {"page.eps", false},
      {"notes.txt", false},
      {"noext", false},
      {"endsindot.", false},
      {"C:\\my.folder\\picture", false},
      {".png", true},
      {"archive.png.bak", false},
      {"x.cur", true},
      {"x.wmf", true},
      {"x.emf", true},
      {"x.wdp", false},
      {"x.hdp", false},
      {"/no/such/folder/ghost.png", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsKnownFormat(c.name), c.image) << c.name;
}

TEST(Registry, Lookups) {
  EXPECT_EQ(IEExtToFileFormat("jpg"), ioJPEG);
  EXPECT_EQ(IEExtToFileFormat(".JPE"), ioJPEG);
  EXPECT_EQ(IEExtToFileFormat("..jpg"), 0);  // only one leading dot is dropped
  EXPECT_EQ(IEExtToFileFormat(""), 0);
  EXPECT_EQ(IEExtToFileFormat("."), 0);
  EXPECT_EQ(IEExtToFileFormat("xyz"), 0);
  // Looks an entry up by extension, given here in upper case and without a dot.
  EXPECT_EQ(IEFileFormatGetInfo2("PXM")->FormatId, ioPXM);
  EXPECT_EQ(IEFileFormatGetExt(ioTIFF, 0), "TIF");
  // The index is 0-based into "TIF;TIFF;FAX;G3N;G3F;XIF": 5 is XIF, 6 is past the end, and
  // negative indexes give "".
  EXPECT_EQ(IEFileFormatGetExt(ioTIFF, 5), "XIF");
  EXPECT_EQ(IEFileFormatGetExt(ioTIFF, 6), "");
  EXPECT_EQ(IEFileFormatGetExt(ioTIFF, -1), "");
  EXPECT_EQ(IEFileFormatGetExt(9999, 0), "");
  EXPECT_EQ(IEFileFormatGetExtCount(ioTIFF), 6);
  // Raw Bitmap has an empty extension list, so its count is 0 rather than 1.
  EXPECT_EQ(IEFileFormatGetExtCount(ioBMPRAW), 0);
  EXPECT_EQ(IEFileFormatGetExtCount(9999), 0);
  EXPECT_EQ(IEFileFormatGetInfo(9999), nullptr);
}

// Entry 5000 shares JPG with the built-in JPEG entry. Lookups resolve JPG to the earlier entry, so
// the new one is reached only through ZZQ. It is removed at the end so that later tests see the
// table unchanged.
TEST(Registry, AddAppendsAndTheEarlierEntryKeepsASharedExtension) {
  auto info = std::make_unique<TIEFileFormatInfo>();
  info->FormatId = 5000;
  info->Description = "Shared";
  info->Extensions = "JPG;ZZQ";
  info->ReadHandler = [](const TIEReadRequest&, TIEBitmap&, TIOParams&) {};
  IEFileFormatAdd(std::move(info));
  EXPECT_EQ(IEFileFormats().back()->FormatId, 5000);
  EXPECT_EQ(IEExtToFileFormat("jpg"), ioJPEG);
  EXPECT_EQ(IEExtToFileFormat("zzq"), 5000);
  EXPECT_TRUE(IsKnownFormat("a.ZZQ"));
  IEFileFormatRemove(5000);
  IEFileFormatRemove(5000);  // not there any more: nothing happens
  EXPECT_FALSE(IsKnownFormat("a.ZZQ"));
}

// This changes the shared registry for every later test in the process. The tests above that
// expect the Camera RAW row therefore rely on running before this one.
TEST(Registry, ProgramStartupDropsCameraRaw) {
  EXPECT_TRUE(IsKnownFormat("x.CR2"));  // the built-in table lists it...
  const std::size_t before = IEFileFormats().size();
  IEProgramFormatsStartup();
  IEProgramFormatsStartup();  // once per process
  // ...but without a RAW plug-in the program does not show those files.
  EXPECT_FALSE(IsKnownFormat("x.CR2"));
  EXPECT_FALSE(IsKnownFormat("x.nef"));
  // Only the Camera RAW entry is dropped, and the second start-up call removes nothing more.
  EXPECT_EQ(IEFileFormats().size(), before - 1);
  EXPECT_EQ(IEFileFormatGetInfo(ioRAW), nullptr);
}

// The expected text is the description, then the first extension in brackets, then a detail word
// taken from one format parameter. Values without a word (JPEG RGB, non-interlaced PNG, TIFF
// compression 99) add nothing, an empty extension list gives "()", and an unregistered id gives
// "".
TEST(FileTypeText, DescriptionFirstExtensionAndDetail) {
  struct Case {
    int id;
    std::function<void(TIOParams&)> set;
    const char* text;
  };
  const Case cases[] = {
      {ioJPEG, [](TIOParams& p) { p.JPEG_ColorSpace = ioJPEG_YCbCr; }, "JPEG Bitmap (JPG) YCbCr"},
      {ioJPEG, [](TIOParams& p) { p.JPEG_ColorSpace = ioJPEG_RGB; }, "JPEG Bitmap (JPG)"},
      {ioJPEG, [](TIOParams& p) { p.JPEG_ColorSpace = ioJPEG_YCbCrK; }, "JPEG Bitmap (JPG) YCbCrK"},
      {ioTIFF, [](TIOParams& p) { p.TIFF_Compression = ioTIFF_G3FAX2D; }, "TIFF Bitmap (TIF) Group 3 Fax 2D"},
      {ioTIFF, [](TIOParams& p) { p.TIFF_Compression = ioTIFF_ZIP; }, "TIFF Bitmap (TIF) ZIP"},
      {ioTIFF, [](TIOParams& p) { p.TIFF_Compression = 99; }, "TIFF Bitmap (TIF)"},
      {ioGIF, [](TIOParams& p) { p.GIF_Interlaced = true; }, "CompuServe Bitmap (GIF) Interlaced"},
      {ioPNG, [](TIOParams& p) { p.PNG_Interlaced = false; }, "Portable Network Graphics (PNG)"},
      {ioPCX, [](TIOParams& p) { p.PCX_Compressed = false; }, "PaintBrush (PCX) Uncompressed"},
      {ioBMP, [](TIOParams& p) { p.BMP_Version = ioBMP_BMOS2V2; }, "Windows Bitmap (BMP) OS/2 v.2"},
      {ioTGA, [](TIOParams& p) { p.TGA_Compressed = true; }, "Targa Bitmap (TGA) Compressed"},
      {ioJ2K, [](TIOParams& p) { p.J2000_ColorSpace = ioJ2000_YCbCr; }, "JPEG2000 Code Stream (J2K) YCbCr"},
      {ioPXM, [](TIOParams&) {}, "Portable Pixmap, GrayMap, BitMap (PXM)"},
      {ioBMPRAW, [](TIOParams&) {}, "Raw Bitmap ()"},
      {4242, [](TIOParams&) {}, ""},
  };
  for (const Case& c : cases) {
    TIOParams p;
    p.FileType = c.id;
    // The setter runs after FileType is set, so each case differs from default parameters in that
    // one field only.
    c.set(p);
    EXPECT_EQ(p.GetFileTypeStr(), c.text);
  }
}
