/*
 * Grid arithmetic is done in 64 bits and clamped to int, so settings values cannot overflow it,
 * and the grid's entries are built by filtering a path list through an existence check.
 */
#include "browse/GridLayout.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>

#include "browse/FolderScan.h"

namespace pictaro {

namespace {

int clampToInt(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX)); }

}  // namespace

int gridColumnCount(int gridWidth, int thumbnailWidth) {
  // Widths come from the settings unchecked; a cell of no width must not divide by zero.
  const std::int64_t cell = static_cast<std::int64_t>(thumbnailWidth) + kThumbBorder;
  // For example, gridWidth 500 and thumbnailWidth 95 give a cell of 100 and 5 columns; a width of
  // -5 gives a cell of 0, and so 0 columns.
  if (cell <= 0 || gridWidth <= 0) return 0;
  return clampToInt(gridWidth / cell);
}

ThumbnailSize thumbnailSize(int thumbWidth, int thumbHeight, int thumbSize) {
  return {clampToInt(static_cast<std::int64_t>(thumbWidth) * thumbSize),
          clampToInt(static_cast<std::int64_t>(thumbHeight) * thumbSize)};
}

bool pathExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

std::vector<ThumbnailEntry> gridEntries(const std::vector<std::string>& list, bool showIN, bool showFN,
                                        const FileExistsFn& exists) {
  std::vector<ThumbnailEntry> entries;
  entries.reserve(list.size());
  for (const std::string& path : list) {
    if (!exists(path)) continue;
    ThumbnailEntry entry;
    entry.path = path;
    // The number comes from entries.size() after missing files are skipped: with a, b (missing)
    // and c, the thumbnail for c is numbered "2".
    if (showIN) entry.topText = std::to_string(entries.size() + 1);
    if (showFN) entry.bottomText = fileNamePart(path);
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace pictaro
