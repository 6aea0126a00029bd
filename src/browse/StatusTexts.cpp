/*
 * Builds the three status-bar strings from zoom, selection counts and image parameters.
 * statusBarTexts reads the file size with one stat and combines the panel texts.
 */
#include "browse/StatusTexts.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>

#include "base/TextFormat.h"

namespace pictaro {

StatusBarTexts initialStatusTexts() { return {"Zoom: ", "Selected: ", ""}; }

std::string zoomStatusText(double zoomPercent) {
  // Formatting the truncated value keeps huge or odd zooms away from an undefined int cast.
  char digits[64];
  // NaN and infinities print as 0. Adding 0.0 turns a truncated −0.0 (from, say, −0.4) into +0.0,
  // so "-0" is never shown.
  const double whole = std::isfinite(zoomPercent) ? std::trunc(zoomPercent) + 0.0 : 0.0;
  std::snprintf(digits, sizeof digits, "%.0f", whole);
  return std::string("Zoom: ") + digits + "%";
}

std::string selectionStatusText(int selectedCount, int thumbnailCount) {
  return "Selected: " + std::to_string(selectedCount) + " of " + std::to_string(thumbnailCount);
}

std::int32_t statusFileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  // Keeping the low 32 bits and reading them as signed makes 3 GiB show as −1073741824.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(st.st_size));
}

std::string imageStatusText(const std::string& path, const TIOParams& params, std::int32_t fileSize) {
  // The product is taken in long long, so large reported values cannot overflow int. For example,
  // 8 bits × 3 samples gives "24bit".
  const long long depth = static_cast<long long>(params.BitsPerSample) * params.SamplesPerPixel;
  return path + " (" + std::to_string(params.Width) + " x " + std::to_string(params.Height) + " x " +
         std::to_string(depth) + "bit, " + FormatFileSize(fileSize) + ")";
}

StatusBarTexts statusBarTexts(double zoomPercent, int selectedCount, int thumbnailCount, const std::string& path,
                              const TIOParams& params) {
  return {zoomStatusText(zoomPercent), selectionStatusText(selectedCount, thumbnailCount),
          imageStatusText(path, params, statusFileSize(path))};
}

}  // namespace pictaro
