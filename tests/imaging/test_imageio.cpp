// Image input/output around the codecs: format choice, errors, atomic saves, round trips.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "imaging/IEError.h"
#include "imaging/TestSupport.h"
#include "imaging/io/FormatRegistry.h"
#include "imaging/io/ImageIO.h"

using namespace pictaro;
namespace fs = std::filesystem;

namespace {

// Runs f and returns the IEError message, or "(no error)" if nothing is thrown. Any other
// exception type passes through.
std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const IEError& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace

TEST(ImageIO, FormatComesFromContentWhenTheExtensionLies) {
  test::TempDir dir;
  const TIEBitmap image = test::makeTestImage(7, 5);
  TImageIO io;
  // The .ppm name picks the PPM writer.
  io.SaveToFile(dir.file("a.ppm"), image);
  // The same bytes are copied under a wrong extension and under no extension at all.
  fs::copy_file(dir.file("a.ppm"), dir.file("wrong.bmp"));
  fs::copy_file(dir.file("a.ppm"), dir.file("noextension"));
  for (const char* name : {"a.ppm", "wrong.bmp", "noextension"}) {
    SCOPED_TRACE(name);
    TIEBitmap got;
    TImageIO reader;
    reader.LoadFromFile(dir.file(name), got);
    // The content decides the format, and the path is kept as given.
    EXPECT_EQ(reader.Params.FileType, ioPXM);
    EXPECT_EQ(reader.Params.FileName, dir.file(name));
    EXPECT_EQ(got, image);
  }
}

TEST(ImageIO, ReadErrorsNameTheFileAndTheReason) {
  test::TempDir dir;
  test::writeBytes(dir.file("junk.png"), "this is not an image at all");
  test::writeBytes(dir.file("empty.jpg"), "");
  struct Case {
    std::string file;
    std::string reason;
  };
  // An empty reason always matches, so for junk and empty files only the quoted path is checked.
  const Case cases[] = {
      {dir.file("missing.png"), "No such file or directory"},
      {dir.file("junk.png"), ""},
      {dir.file("empty.jpg"), ""},
      {dir.path().string(), "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TImageIO io;
    TIEBitmap b;
    const std::string message = errorOf([&] { io.LoadFromFile(c.file, b); });
    // The message must contain the path in double quotes.
    EXPECT_NE(message.find("\"" + c.file + "\""), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    // A header-only read must fail in the same way.
    EXPECT_THROW(io.ParamsFromFile(c.file), IEReadError);
  }
}

TEST(ImageIO, SaveErrorsAndAtomicReplacement) {
  test::TempDir dir;
  const TIEBitmap image = test::makeTestImage(5, 3);
  TImageIO io;
  // A folder that does not exist: the full path, then the system's reason.
  const std::string nowhere = dir.file("no/such/folder/x.ppm");
  // The message is the full quoted path followed by the system's reason.
  EXPECT_EQ(errorOf([&] { io.SaveToFile(nowhere, image); }),
            "Cannot create file \"" + nowhere + "\". No such file or directory");
  // A format that cannot be written, and an empty image: the existing file stays as it was.
  const std::string original = dir.file("keep.pdf");
  test::writeBytes(original, "original bytes");
  // Saving as .pdf fails with "Cannot create file", and the existing file must stay untouched.
  EXPECT_NE(errorOf([&] { io.SaveToFile(original, image); }).find("Cannot create file"), std::string::npos);
  const std::string keep = dir.file("keep.ppm");
  test::writeBytes(keep, "original bytes");
  // Saving an empty image throws IEWriteError, and keep.ppm keeps its old bytes.
  EXPECT_THROW(io.SaveToFile(keep, TIEBitmap()), IEWriteError);
  EXPECT_EQ(test::readBytes(original), "original bytes");
  EXPECT_EQ(test::readBytes(keep), "original bytes");
  // A good save replaces the file and keeps its permissions; no temporary file is left.
  ::chmod(keep.c_str(), 0640);
  io.SaveToFile(keep, image);
  struct stat st {};
  ASSERT_EQ(::stat(keep.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
  // Only keep.pdf and keep.ppm may remain in the folder, with no leftover from the replacement.
  EXPECT_EQ(files, 2);
  TIEBitmap back;
  io.LoadFromFile(keep, back);
  EXPECT_EQ(back, image);
}

TEST(ImageIO, UnsupportedFormatsOfTheTableSaySo) {
  test::TempDir dir;
  test::writeBytes(dir.file("a.psd"), "8BPS");
  TImageIO io;
  TIEBitmap b;
  const std::string message = errorOf([&] { io.LoadFromFile(dir.file("a.psd"), b); });
  // Loading the .psd file must fail with a message saying the format is not supported.
  EXPECT_NE(message.find("not supported"), std::string::npos) << message;
}

TEST(ImageIO, RoundTripsThroughEveryWritableCodecAtOddSizes) {
  test::TempDir dir;
  struct Case {
    const char* ext;
    int tolerance;
  };
  // Only JPEG is allowed to differ, and by at most 12 per channel.
  const Case cases[] = {{"png", 0}, {"tif", 0}, {"bmp", 0}, {"ppm", 0}, {"gif", 0}, {"jpg", 12}};
  for (const Case& c : cases)
    for (auto [w, h] : {std::pair{1, 1}, std::pair{7, 5}, std::pair{13, 11}, std::pair{37, 3}}) {
      SCOPED_TRACE(testing::Message() << c.ext << " " << w << "x" << h);
      // Smooth, so that JPEG stays close, and fewer than 256 colours, so that GIF stays lossless.
      TIEBitmap image(w, h, ie24RGB);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          std::uint8_t* p = image.Scanline(y) + 3 * x;
          // The widest image, 37 x 3, has at most 111 pixels and so at most 111 colours.
          p[0] = static_cast<std::uint8_t>(x * 4), p[1] = static_cast<std::uint8_t>(y * 5), p[2] = 30;
        }
      const std::string file = dir.file(std::string("rt.") + c.ext);
      TImageIO io;
      io.SaveToFile(file, image);
      TIEBitmap back;
      TImageIO reader;
      reader.LoadFromFile(file, back);
      const int diff = test::maxChannelDifference(back, image);
      EXPECT_GE(diff, 0);
      EXPECT_LE(diff, c.tolerance);
    }
}
