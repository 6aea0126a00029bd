#pragma once
// Ordering the file list by name, type, date or size. No windows here; call from the thread
// that owns the list.

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

namespace pictaro {

// Values of `SortMode`.
inline constexpr int kSortByName = 1;
inline constexpr int kSortByType = 2;
inline constexpr int kSortByDate = 3;
inline constexpr int kSortBySize = 4;

// The sort key of entry `index` of a list of `count` paths:
//   name: file name with extension, "-", index
//   type: extension with its dot as stored (no case change), "-", index
//   date: local last-modification day counted from 30 December 1899, "-", index (0 when missing)
//   size: byte count zero-padded to 16 characters (-1 when missing), then the index zero-padded
//         to the number of digits of `count`, no separator
// The index ends every key so that keys are unique. It is not padded in the first three modes,
// which makes equal names, types or days follow the text order of their positions (0, 1, 10, 11,
// 2, ...). The file is looked at (one stat) only for date and size.
std::string sortKey(int sortMode, const std::string& path, std::size_t index, std::size_t count);

// Day number of a moment in local time, counted from 30 December 1899, time of day dropped.
long localDayNumber(std::time_t moment);

// Reorders `list` in place by `sortMode`: each entry's sort text is its key, "=", its path,
// compared by the user locale's collation ignoring case (where punctuation weighs less than
// digits and digits less than letters; without a locale of its own, the C locale borrows
// English's). With `sortDescending` the ascending result is reversed. Each path stays whole
// whatever characters it holds. An unknown mode sorts by name.
void SortFileList(std::vector<std::string>& list, int sortMode, bool sortDescending);

}  // namespace pictaro
