// Texts of the image information summary.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "files/InfoText.h"
#include "imaging/TestSupport.h"
#include "imaging/io/ImageIO.h"

using namespace pictaro;

// The limits are exclusive: 1024 stays in bytes and 1048576 shows as 1024.00 KB. Example: 1536 /
// 1024 = 1.50 KB, and a negative size stays in bytes.
TEST(InfoText, FormatFileSizeLastRuleWins) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0 bytes"},
      {1024, "1024 bytes"},
      {1025, "1.00 KB"},
      {1536, "1.50 KB"},
      {1048576, "1024.00 KB"},
      {1048577, "1.00 MB"},
      {5 * 1048576 + 524288, "5.50 MB"},
      {-1, "-1 bytes"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(FormatFileSize(bytes), text) << bytes;
}

TEST(InfoText, ColourCountByBitsPerPixel) {
  // Only 1, 2, 4, 8, 16 and 24 bits give a count: 2^16 shows with a thousands separator and 2^24
  // as 16.7M. Any other depth, including 32 and 0, gives Unknown.
  const std::pair<int, const char*> cases[] = {{1, "2"},       {2, "4"},       {4, "16"},       {8, "256"},
                                               {16, "65,536"}, {24, "16.7M"},  {32, "Unknown"}, {48, "Unknown"},
                                               {0, "Unknown"}, {12, "Unknown"}};
  for (const auto& [bpp, text] : cases) EXPECT_EQ(ColorCountText(bpp), text) << bpp;
}

TEST(InfoText, MidnightShowsTheDateAlone) {
  std::tm tm{};
  // mktime reads these fields as local time, and tm_isdst = -1 lets it decide daylight saving, so
  // the result is local midnight.
  tm.tm_year = 126, tm.tm_mon = 0, tm.tm_mday = 2, tm.tm_isdst = -1;
  const std::time_t midnight = std::mktime(&tm);
  EXPECT_EQ(FileDateText(midnight).find(':'), std::string::npos) << FileDateText(midnight);
  // 61 seconds past midnight is no longer midnight, so the text must include a time.
  EXPECT_NE(FileDateText(midnight + 61).find(':'), std::string::npos);
}

TEST(InfoText, EightValuesOfAFile) {
  test::TempDir dir;
  const std::string file = dir.file("a & b.png");
  TIEBitmap gray(9, 4, ie8g);
  TImageIO io;
  io.SaveToFile(file, gray);
  TImageIO reader;
  reader.ParamsFromFile(file);
  // The parameters come from reading the saved file back, not from the bitmap in memory.
  const auto values = ImageInfoValues(file, reader.Params);
  ASSERT_EQ(values.size(), 8u);
  EXPECT_EQ(values[0], "a & b.png");
  EXPECT_EQ(values[1], dir.path().string());
  EXPECT_EQ(values[2], "Portable Network Graphics (PNG)");
  EXPECT_EQ(values[3], "9 x 4 pixel");
  EXPECT_EQ(values[4], "72 x 72 dpi");
  EXPECT_EQ(values[5], "256 (8bits/pixel)");
  EXPECT_EQ(values[6], FormatFileSize(static_cast<std::int64_t>(std::filesystem::file_size(file))));
  EXPECT_FALSE(values[7].empty());

  // A file in the root folder keeps the separator; a vanished file shows -1 bytes.
  EXPECT_EQ(ImageInfoValues("/x.png", reader.Params)[1], "/");
  EXPECT_EQ(ImageInfoValues(dir.file("gone.png"), reader.Params)[6], "-1 bytes");
}

TEST(InfoText, BitsPerPixelOfFilesOfSeveralKinds) {
  test::TempDir dir;
  struct Case {
    const char* name;
    TIEPixelFormat format;
    bool alpha;
    const char* colours;
  };
  const Case cases[] = {
      {"bw.png", ie1g, false, "2 (1bits/pixel)"},
      {"rgba.png", ie24RGB, true, "Unknown (32bits/pixel)"},
      {"deep.png", ie48RGB, false, "Unknown (48bits/pixel)"},
      {"rgb.jpg", ie24RGB, false, "16.7M (24bits/pixel)"},
  };
  for (const Case& c : cases) {
    TIEBitmap b(5, 3, c.format);
    // Calling AlphaChannel adds an alpha channel, so this PNG is read back as 32 bits per pixel.
    if (c.alpha) b.AlphaChannel();
    TImageIO io;
    io.SaveToFile(dir.file(c.name), b);
    // Reads the parameters back into the same object that saved the file.
    io.ParamsFromFile(dir.file(c.name));
    EXPECT_EQ(ImageInfoValues(dir.file(c.name), io.Params)[5], c.colours) << c.name;
  }
}
