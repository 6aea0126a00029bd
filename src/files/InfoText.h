#pragma once
// The texts of the image information summary, shared by the information dialog and
// pictaro-cli. No windows here.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "base/TextFormat.h"  // FormatFileSize, for the file size value
#include "imaging/IOParams.h"

namespace pictaro {

// "2", "4", ... "256", "65,536", "16.7M" or "Unknown" by bits per pixel.
std::string ColorCountText(int bitsPerPixel);

// Last-write time in local time: the locale's short date, a blank, its time; an exact
// midnight gives the date alone.
std::string FileDateText(std::time_t localTime);

// The eight values of the information summary, in order: name, location, type, dimensions,
// resolution, colours, file size, file date. `params` describe the file (ParamsFromFile).
std::vector<std::string> ImageInfoValues(const std::string& path, const TIOParams& params);

}  // namespace pictaro
