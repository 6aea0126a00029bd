#pragma once
// The texts of the main window's three status-bar panels. No windows here.

#include <cstdint>
#include <string>

#include "imaging/IOParams.h"

namespace pictaro {

struct StatusBarTexts {
  std::string zoom;       // panel 0
  std::string selection;  // panel 1
  std::string image;      // panel 2
  bool operator==(const StatusBarTexts&) const = default;
};

// What the panels read before the first folder is shown.
StatusBarTexts initialStatusTexts();

// "Zoom: " + the zoom in percent truncated toward zero + "%" (141.42 reads 141).
std::string zoomStatusText(double zoomPercent);

// "Selected: " + selected + " of " + thumbnails in the grid.
std::string selectionStatusText(int selectedCount, int thumbnailCount);

// The file size as the status bar counts it: the directory entry's size as a signed 32-bit
// number (so sizes of 2 GiB and above wrap), -1 when the file is missing.
std::int32_t statusFileSize(const std::string& path);

// path + " (" + width + " x " + height + " x " + bits per sample × samples per pixel + "bit, "
// + FormatFileSize(fileSize) + ")", from what the reader reported for the file.
std::string imageStatusText(const std::string& path, const TIOParams& params, std::int32_t fileSize);

// All three panels after a selection (`StatusBarInfo`), the file size read from the disk.
StatusBarTexts statusBarTexts(double zoomPercent, int selectedCount, int thumbnailCount, const std::string& path,
                              const TIOParams& params);

}  // namespace pictaro
