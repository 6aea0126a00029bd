// Format plug-in libraries: registration, refusal of broken or repeated libraries, and reading,
// probing and writing through the test plug-in (plugins/testplugin).
//
// The registry is process-wide, so every registration happens here, once, in the fixture's
// SetUpTestSuite; the tests only read what it left.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "imaging/IEError.h"
#include "imaging/TestSupport.h"
#include "imaging/io/FormatRegistry.h"
#include "imaging/io/ImageIO.h"
#include "imaging/io/PluginLoader.h"

using namespace pictaro;
using pictaro::test::TempDir;
using pictaro::test::writeBytes;

namespace {

// The folder comes from the PICTARO_TEST_PLUGIN_DIR macro, so the build must define it; every
// plug-in path below is built from it.
const std::string kPluginDir = PICTARO_TEST_PLUGIN_DIR;
// Asked for by its ".dll" name: the loader finds the ".so" beside it.
const std::string kTestPlugin = kPluginDir + "/pictaro_testplugin.dll";

// The three format ids the test plug-in registers, in registration order; the first registration
// is expected to return the last of them, kWrapped.
constexpr int kGray = 4096, kColour = 4097, kWrapped = 4098;

// Packs v into four bytes, lowest byte first, keeping only the low byte of each shift; le32(7)
// gives 07 00 00 00.
std::string le32(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
  return s;
}

// Pixel values are fixed functions of position, so a file and its expected bitmap can be built
// apart; the uint8 cast wraps, so grayAt(6, 4) = 222 + 44 = 266 gives 10.
std::uint8_t grayAt(int x, int y) { return static_cast<std::uint8_t>(x * 37 + y * 11); }
std::uint8_t redAt(int x, int y) { return static_cast<std::uint8_t>(x * 30 + y); }
std::uint8_t greenAt(int x, int y) { return static_cast<std::uint8_t>(y * 40 + x % 3); }
std::uint8_t blueAt(int x, int y) { return static_cast<std::uint8_t>(200 - x * y); }
std::uint16_t sample16(int x, int y, int c) { return static_cast<std::uint16_t>(x * 4099 + y * 257 + c * 12345); }

// Gray file layout: "PTP1", width and height as little-endian 32-bit, then one byte per pixel in
// row order with no padding; 7 x 5 makes 12 + 35 = 47 bytes.
std::string grayFile(int w, int h) {
  std::string s = "PTP1" + le32(w) + le32(h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s += static_cast<char>(grayAt(x, y));
  return s;
}

// The bitmap a correct read of grayFile(w, h) must produce, byte for byte.
TIEBitmap grayImage(int w, int h) {
  TIEBitmap b(w, h, ie8g);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.Scanline(y)[x] = grayAt(x, y);
  return b;
}

// Colour file layout: "PTP2", width, height, a depth byte of 8, then R, G, B per pixel; 13 x 11
// makes 13 + 429 = 442 bytes.
std::string colourFile(int w, int h) {
  std::string s = "PTP2" + le32(w) + le32(h) + '\x08';
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      s += static_cast<char>(redAt(x, y));
      s += static_cast<char>(greenAt(x, y));
      s += static_cast<char>(blueAt(x, y));
    }
  return s;
}

// The bitmap keeps each pixel as B, G, R in memory, so it equals colourFile's picture only if the
// R, G, B samples are swapped on the way in and out.
TIEBitmap colourImage(int w, int h) {
  TIEBitmap b(w, h, ie24RGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = b.Scanline(y) + 3 * x;
      p[0] = blueAt(x, y);
      p[1] = greenAt(x, y);
      p[2] = redAt(x, y);
    }
  return b;
}

// Same header as colourFile but with depth byte 16; each sample is written high byte first.
std::string deepFile(int w, int h) {
  std::string s = "PTP2" + le32(w) + le32(h) + '\x10';
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        const std::uint16_t v = sample16(x, y, c);
        s += static_cast<char>(v >> 8);
        s += static_cast<char>(v & 0xff);
      }
  return s;
}

// Samples are copied in host byte order, so matching deepFile needs the reader to turn the file's
// high-byte-first samples around.
TIEBitmap deepImage(int w, int h) {
  TIEBitmap b(w, h, ie48RGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        const std::uint16_t v = sample16(x, y, c);
        std::memcpy(b.Scanline(y) + 6 * x + 2 * c, &v, 2);
      }
  return b;
}

// The wrapped format is "PTP3" followed by another whole file; wrapping can be repeated to nest
// files inside each other.
std::string wrapped(const std::string& inner) { return "PTP3" + inner; }

// The same picture as grayFile, as a built-in format's file.
std::string pgmFile(int w, int h) {
  // Binary PGM header "P5\n<w> <h>\n255\n" followed by exactly grayFile's pixel bytes.
  std::string s = "P5\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s += static_cast<char>(grayAt(x, y));
  return s;
}

// RTLD_NOLOAD returns a handle only when the library is already mapped, and takes a reference; the
// dlclose gives that reference back so the check itself does not keep the library loaded.
bool libraryStillLoaded(const std::string& soPath) {
  void* h = ::dlopen(soPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) ::dlclose(h);
  return h != nullptr;
}

class PluginTest : public ::testing::Test {
 protected:
  // Runs once before the first test; counting the built-in table first lets later tests tell the
  // plug-in entries apart from the built-in ones by index.
  static void SetUpTestSuite() {
    builtInCount = static_cast<int>(IEFileFormats().size());
    firstResult = IEAddExtIOPlugin(kTestPlugin);
  }

  // Writes the bytes into the per-test folder and reads them through the caller's io, so the
  // caller can inspect io.Params afterwards.
  TIEBitmap load(const std::string& name, const std::string& bytes, TImageIO& io) {
    writeBytes(dir.file(name), bytes);
    TIEBitmap b;
    io.LoadFromFile(dir.file(name), b);
    return b;
  }

  // Static, so values recorded in SetUpTestSuite are seen by every test; dir is per test instance.
  static inline int builtInCount = 0;
  static inline int firstResult = 0;
  TempDir dir;
};

TEST_F(PluginTest, RegistersEachFormatAfterTheBuiltInTable) {
  EXPECT_EQ(firstResult, kWrapped);
  // One library serves all three formats, so one call adds three records.
  ASSERT_EQ(IEExtIOPluginCount(), 3);
  const auto formats = IEFileFormats();
  ASSERT_EQ(static_cast<int>(formats.size()), builtInCount + 3);
  // The last built-in entry is still built-in, which shows the plug-in entries were appended after
  // the table rather than inserted into it.
  EXPECT_TRUE(formats[builtInCount - 1]->BuiltIn);

  struct Expected {
    int id;
    const char* description;
    const char* extensions;
    bool write;
    bool lock;
  };
  const Expected expected[] = {
      {kGray, "Test plug-in gray", "TPG", true, true},
      {kColour, "Test plug-in colour", "TPC;PNG", true, true},
      {kWrapped, "Test plug-in wrapped", "TPW", false, false},
  };
  const auto records = IEExtIOPlugins();
  ASSERT_EQ(records.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i].description);
    const TIEFileFormatInfo* f = formats[builtInCount + i];
    EXPECT_EQ(f->FormatId, expected[i].id);
    EXPECT_EQ(f->Description, expected[i].description);
    EXPECT_EQ(f->Extensions, expected[i].extensions);
    EXPECT_FALSE(f->BuiltIn);
    EXPECT_EQ(f->DialogPages, 0);
    EXPECT_TRUE(f->ReadHandler && f->ProbeHandler);
    EXPECT_EQ(static_cast<bool>(f->WriteHandler), expected[i].write);
    EXPECT_EQ(records[i].FormatId, expected[i].id);
    // FormatIndex is the format's position inside its library, 0 to 2, not its index in the whole
    // table.
    EXPECT_EQ(records[i].FormatIndex, i);
    EXPECT_EQ(records[i].PluginFileName, kTestPlugin);
    EXPECT_TRUE(records[i].UseCdecl);
    EXPECT_EQ(records[i].HasLock, expected[i].lock);
  }

  // An extension shared with a built-in entry stays with the built-in entry.
  EXPECT_EQ(IEExtToFileFormat("png"), ioPNG);
  // Lookup accepts a leading dot and ignores case; the colour format still lists both TPC and PNG,
  // hence a count of 2.
  EXPECT_EQ(IEExtToFileFormat(".TPC"), kColour);
  EXPECT_TRUE(IsKnownFormat("/pics/x.tpc"));
  EXPECT_TRUE(IsKnownFormat("/pics/y.TPW"));
  EXPECT_EQ(IEFileFormatGetExtCount(kColour), 2);
}

TEST_F(PluginTest, RefusesRepeatedMissingAndBrokenLibraries) {
  // Taken before the refused calls so the table size can be checked unchanged afterwards.
  const int entries = static_cast<int>(IEFileFormats().size());
  struct Case {
    const char* why;
    std::string name;
  };
  // A library counts as repeated when its file name matches, whatever the folder; the comparison
  // is case-sensitive, so the upper-case name is looked up as a new file and is not found.
  const Case cases[] = {
      {"same name again", kTestPlugin},
      {"same file name without a folder", "pictaro_testplugin.dll"},
      {"same file name in another folder", "/somewhere/else/pictaro_testplugin.dll"},
      {"upper case is another name, and not found", "PICTARO_TESTPLUGIN.DLL"},
      {"missing library", kPluginDir + "/no_such_plugin.dll"},
      {"lacks an entry point", kPluginDir + "/pictaro_badplugin_missing.dll"},
      {"serves no format", kPluginDir + "/pictaro_badplugin_zero.dll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // 0 is the refusal result for every case.
    EXPECT_EQ(IEAddExtIOPlugin(c.name), 0);
  }
  // The loaded check compares only the file name, so any folder matches.
  EXPECT_TRUE(IEIsExtIOPluginLoaded("/any/folder/pictaro_testplugin.dll"));
  EXPECT_FALSE(IEIsExtIOPluginLoaded("PICTARO_TESTPLUGIN.DLL"));
  EXPECT_FALSE(IEIsExtIOPluginLoaded("pictaro_badplugin_zero.dll"));
  EXPECT_EQ(IEExtIOPluginCount(), 3);
  EXPECT_EQ(static_cast<int>(IEFileFormats().size()), entries);
  // Refused libraries are released again.
  EXPECT_FALSE(libraryStillLoaded(kPluginDir + "/pictaro_badplugin_missing.so"));
  EXPECT_FALSE(libraryStillLoaded(kPluginDir + "/pictaro_badplugin_zero.so"));
  // The accepted library must stay mapped, since its handlers are still registered.
  EXPECT_TRUE(libraryStillLoaded(kPluginDir + "/pictaro_testplugin.so"));
}

TEST_F(PluginTest, ReadsEachFormat) {
  struct Case {
    const char* name;
    std::string bytes;
    TIEBitmap expected;
    int formatId;
    int bitsPerSample;
    int samplesPerPixel;
  };
  Case cases[] = {
      {"gray.tpg", grayFile(7, 5), grayImage(7, 5), kGray, 8, 1},
      {"colour.tpc", colourFile(13, 11), colourImage(13, 11), kColour, 8, 3},
      {"deep.tpc", deepFile(5, 3), deepImage(5, 3), kColour, 16, 3},
      // The wrapped format hands back an encoded file; its format is found by content.
      {"wrapped.tpw", wrapped(colourFile(3, 2)), colourImage(3, 2), kWrapped, 8, 3},
      {"twice.tpw", wrapped(wrapped(grayFile(2, 3))), grayImage(2, 3), kWrapped, 8, 1},
      {"pgm.tpw", wrapped(pgmFile(5, 4)), grayImage(5, 4), kWrapped, 8, 1},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh io for each case so no Params carry over from the previous file.
    TImageIO io;
    std::vector<int> progress;
    io.OnProgress = [&](int p) { progress.push_back(p); };
    const TIEBitmap b = load(c.name, c.bytes, io);
    EXPECT_TRUE(b == c.expected);
    EXPECT_EQ(io.Params.FileType, c.formatId);
    EXPECT_EQ(io.Params.Width, c.expected.Width());
    EXPECT_EQ(io.Params.Height, c.expected.Height());
    EXPECT_EQ(io.Params.BitsPerSample, c.bitsPerSample);
    EXPECT_EQ(io.Params.SamplesPerPixel, c.samplesPerPixel);
    ASSERT_FALSE(progress.empty());
    // However many steps are reported, the last report must be 100.
    EXPECT_EQ(progress.back(), 100);
  }
}

TEST_F(PluginTest, ProbeFindsTheFormatBehindAWrongExtension) {
  TImageIO io;
  // A colour file under the gray extension is read as colour, and an unknown extension still finds
  // the gray format, so content wins over the name.
  EXPECT_TRUE(load("colour.tpg", colourFile(4, 3), io) == colourImage(4, 3));
  EXPECT_EQ(io.Params.FileType, kColour);
  EXPECT_TRUE(load("gray.dat", grayFile(4, 3), io) == grayImage(4, 3));
  EXPECT_EQ(io.Params.FileType, kGray);
}

TEST_F(PluginTest, ThumbnailGoesThroughThePlugin) {
  writeBytes(dir.file("c.tpc"), colourFile(9, 7));
  TIOParams params;
  // The 9 x 7 picture fits inside the 64 x 64 box and is expected back unscaled.
  const TIEBitmap thumb = IELoadThumbnail(dir.file("c.tpc"), 64, 64, &params);
  EXPECT_TRUE(thumb == colourImage(9, 7));
  EXPECT_EQ(params.OriginalWidth, 9);
}

TEST_F(PluginTest, WritesAndReadsBackExactly) {
  struct Case {
    const char* name;
    TIEBitmap image;
  };
  Case cases[] = {
      {"out.tpg", grayImage(7, 5)},
      {"out.tpc", colourImage(13, 11)},
      {"deep.tpc", deepImage(5, 3)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    TImageIO io;
    // Each file is written by the plug-in and read back through it; any change in sample order or
    // byte order would show in the comparison.
    io.SaveToFile(dir.file(c.name), c.image);
    TIEBitmap back;
    io.LoadFromFile(dir.file(c.name), back);
    EXPECT_TRUE(back == c.image);
  }
  // 24-bit pixels reach the plug-in in R,G,B order.
  EXPECT_EQ(test::readBytes(dir.file("out.tpc")), colourFile(13, 11));
}

TEST_F(PluginTest, WriteErrors) {
  TImageIO io;
  // The wrapped format cannot be written at all.
  EXPECT_THROW(io.SaveToFile(dir.file("x.tpw"), grayImage(3, 3)), IEWriteError);
  // The gray format holds no colour: the plug-in writes nothing.
  EXPECT_THROW(io.SaveToFile(dir.file("x.tpg"), colourImage(3, 3)), IEWriteError);
  // The failed write must not leave a partial file behind.
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.tpg")));
}

TEST_F(PluginTest, ParametersGoBothWays) {
  TImageIO io;
  // TP_FLAG goes to the plug-in on read, and the plug-in returns it as TP_ECHO.
  io.Params.TextParams["TP_FLAG"] = "hello";
  load("p.tpg", grayFile(2, 2), io);
  EXPECT_EQ(io.Params.TextParams["TP_ECHO"], "hello");

  // The plug-in's buffer size is not passed: the copy stops at 1024 bytes with the zero.
  io.Params.TextParams["TP_FLAG"] = std::string(3000, 'a');
  load("p.tpg", grayFile(2, 2), io);
  // 1023 characters plus the terminating zero fill the 1024 bytes.
  EXPECT_EQ(io.Params.TextParams["TP_ECHO"], std::string(1023, 'a'));

  io.Params.TextParams.erase("TP_FLAG");
  load("p.tpg", grayFile(2, 2), io);
  // With no TP_FLAG sent, the echo comes back as an empty string.
  EXPECT_EQ(io.Params.TextParams["TP_ECHO"], "");
}

TEST_F(PluginTest, ReadErrorsLeaveTheFormatUsable) {
  const std::string whole = grayFile(7, 5);
  std::string nested = grayFile(1, 1);
  // Forty levels of wrapping, meant to go past the nesting the reader allows.
  for (int i = 0; i < 40; ++i) nested = wrapped(nested);
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // Cases: one pixel byte missing, a header cut to 6 of its 12 bytes, a zero width, an unknown
  // magic, wrapped bytes of no known format, a wrapped file holding only an empty wrapper, and too
  // deep a nesting.
  const Case cases[] = {
      {"short.tpg", whole.substr(0, whole.size() - 1), "could not decode"},
      {"header.tpg", whole.substr(0, 6), "could not decode"},
      {"nosize.tpg", "PTP1" + le32(0) + le32(5), "could not decode"},
      {"other.tpg", "PTP9" + whole.substr(4), "could not decode"},
      {"garbage.tpw", wrapped("nothing anyone can read"), "inside it"},
      {"empty.tpw", wrapped("PTP3"), "inside it"},
      {"nested.tpw", nested, "nests plug-in formats too deeply"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TImageIO io;
    writeBytes(dir.file(c.name), c.bytes);
    TIEBitmap b;
    try {
      io.LoadFromFile(dir.file(c.name), b);
      // Reached only if LoadFromFile returned without throwing.
      ADD_FAILURE() << "no read error";
    } catch (const IEReadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
      // The message names the file once and carries the reason apart, however deep the nesting.
      EXPECT_EQ(e.what(), "Cannot read file \"" + dir.file(c.name) + "\". " + e.reason());
      // The inner reason must not repeat the file prefix, even when the error passed through many
      // nested reads.
      EXPECT_EQ(e.reason().find("Cannot read file"), std::string::npos) << e.reason();
    }
    // The lock was released and the plug-in finalised: the next read works.
    EXPECT_TRUE(load("good.tpg", whole, io) == grayImage(7, 5));
  }
}

TEST_F(PluginTest, SerialisedFormatsCanBeReadFromManyThreads) {
  writeBytes(dir.file("a.tpg"), grayFile(31, 17));
  writeBytes(dir.file("b.tpw"), wrapped(colourFile(11, 13)));
  std::vector<std::thread> threads;
  // One counter per thread, so no two threads write the same element.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      const TIEBitmap gray = grayImage(31, 17), colour = colourImage(11, 13);
      for (int i = 0; i < 50; ++i) {
        TImageIO io;
        TIEBitmap b;
        // Odd threads read the gray file and even ones the wrapped colour file, so both formats
        // are used at the same time.
        io.LoadFromFile(dir.file(t % 2 ? "a.tpg" : "b.tpw"), b);
        if (!(b == (t % 2 ? gray : colour))) ++failures[t];
      }
    });
  for (auto& th : threads) th.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
