/*
 * Builds the text values of the image information summary from a path and its decoded parameters,
 * with the colour count and the file date made by the two helpers.
 */
#include "files/InfoText.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

namespace pictaro {

std::string ColorCountText(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1: return "2";
    case 2: return "4";
    case 3: return "8";
    case 4: return "16";
    case 5: return "32";
    case 6: return "64";
    case 7: return "128";
    case 8: return "256";
    case 16: return "65,536";
    case 24: return "16.7M";
    default: return "Unknown";
  }
}

std::string FileDateText(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char date[128], time[128];
  std::strftime(date, sizeof date, "%x", &tm);
  // Only midnight exact to the second is shown as the date alone.
  if (tm.tm_hour == 0 && tm.tm_min == 0 && tm.tm_sec == 0) return date;
  std::strftime(time, sizeof time, "%X", &tm);
  return std::string(date) + " " + time;
}

std::vector<std::string> ImageInfoValues(const std::string& path, const TIOParams& params) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path p = fs::absolute(path, ec).lexically_normal();
  const std::string location = p.parent_path().string();
  // For example 8 bits per sample and 3 samples give 24, shown as "16.7M (24bits/pixel)"; a count
  // the switch does not name, such as 32, reads "Unknown".
  const int bpp = params.BitsPerSample * params.SamplesPerPixel;
  struct stat st {};
  // When the file cannot be stat'ed the size is handed on as -1 and the date left empty, so the
  // list still holds eight values.
  const bool found = ::stat(path.c_str(), &st) == 0;
  return {
      p.filename().string(),
      location,
      params.GetFileTypeStr(),
      std::to_string(params.Width) + " x " + std::to_string(params.Height) + " pixel",
      std::to_string(params.DpiX) + " x " + std::to_string(params.DpiY) + " dpi",
      ColorCountText(bpp) + " (" + std::to_string(bpp) + "bits/pixel)",
      FormatFileSize(found ? static_cast<std::int64_t>(st.st_size) : -1),
      found ? FileDateText(st.st_mtime) : std::string(),
  };
}

}  // namespace pictaro
