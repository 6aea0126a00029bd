#pragma once
// Thumbnail sizes, the grid's column count and what each thumbnail carries. No windows here.

#include <functional>
#include <string>
#include <vector>

namespace pictaro {

// Space the grid leaves beside each thumbnail, horizontally and vertically.
inline constexpr int kThumbBorder = 5;

// The grid's column count for a control `gridWidth` pixels wide: gridWidth ÷ (thumbnail width +
// border), truncated. A grid narrower than one thumbnail gets 0, which the grid shows as a
// single row; so does a thumbnail width that leaves no positive cell width.
int gridColumnCount(int gridWidth, int thumbnailWidth);

struct ThumbnailSize {
  int width = 0;
  int height = 0;
  bool operator==(const ThumbnailSize&) const = default;
};

// Thumbnail size for the size factor `thumbSize` (1 small, 2 medium, 3 large, other values as
// they are): `ThumbWidth` × factor by `ThumbHeight` × factor, held within the range of int.
ThumbnailSize thumbnailSize(int thumbWidth, int thumbHeight, int thumbSize);

// One thumbnail of the grid: the file it shows and its two captions (empty when switched off).
struct ThumbnailEntry {
  std::string path;
  std::string topText;     // grid index + 1 when `ShowIN` is on
  std::string bottomText;  // the file name when `ShowFN` is on
  bool operator==(const ThumbnailEntry&) const = default;
};

using FileExistsFn = std::function<bool(const std::string& path)>;

// True when the path names an existing file system entry.
bool pathExists(const std::string& path);

// The grid's content for a list, in list order: entries whose file does not exist are left
// out, so thumbnail k stands for the k-th existing entry and the numbers count thumbnails, not
// list entries.
std::vector<ThumbnailEntry> gridEntries(const std::vector<std::string>& list, bool showIN, bool showFN,
                                        const FileExistsFn& exists = pathExists);

}  // namespace pictaro
