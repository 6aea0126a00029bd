#pragma once
// The user filter of the preview dialog as data, without a window: its presets, and the filter
// files (".flt") the page loads and saves. No Qt; any thread.
//
// A filter file is plain text (ASCII; lines end in LF or CR LF). A '#' starts a comment that runs
// to the end of its line; blank lines and comments may stand anywhere. The other lines are, in
// this order:
//
//   pictaro-filter 1        the format's name and version; there is no other version yet
//   0 -1  0                 the kernel's top row: the weights of the pixels above, left to right
//  -1  5 -1                 the middle row: left neighbour, the pixel itself, right neighbour
//   0 -1  0                 the bottom row
//   1                       the divisor (0 counts as 1)
//
// Numbers are decimal integers from -100 to 100, with an optional sign, separated by blanks or
// tabs. Each pixel's channel becomes |sum of weight x neighbour| div divisor, limited to 0 .. 255.
// A file larger than kFilterFileLimit bytes is refused unread.

#include <cstddef>
#include <string>
#include <vector>

#include "imaging/ops/Effects.h"

namespace pictaro {

// What the user filter page holds: the 3 x 3 kernel (row 0 weighs the row above) and the divisor.
struct TUserFilter {
  TIEFilterMatrix matrix{{{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}};
  int divisor = 0;
  bool operator==(const TUserFilter&) const = default;
};

inline constexpr int kFilterValueMin = -100;
inline constexpr int kFilterValueMax = 100;
inline constexpr std::size_t kFilterFileLimit = 64 * 1024;
// The first line of every filter file.
inline constexpr char kFilterFileHeader[] = "pictaro-filter 1";

struct TUserFilterPreset {
  const char* name;  // the list's English text, translated where it is shown
  TUserFilter filter;
};

// The presets of the page's list, "No change" (the page's start values) first.
const std::vector<TUserFilterPreset>& IEUserFilterPresets();
// The index of the preset equal to `filter`; -1 when none is.
int IEUserFilterPresetOf(const TUserFilter& filter);

enum class TFilterFault {
  None,
  CannotRead,          // the file could not be opened or read (errno in `error`)
  TooLarge,            // more than kFilterFileLimit bytes
  NotAFilterFile,      // the first line is not the header
  UnsupportedVersion,  // the header names a version this program does not know
  NotANumber,
  OutOfRange,
  MissingValues,  // a kernel row with fewer than three numbers
  ExtraValues,    // more numbers on a line than it takes
  MissingRow,     // the file ends before the third kernel row
  MissingDivisor,
  ExtraLine,  // more after the divisor
};

struct TFilterReadResult {
  TFilterFault fault = TFilterFault::None;
  int line = 0;       // 1-based line of the fault; 0 when it concerns the whole file
  int error = 0;      // errno, for CannotRead
  std::string token;  // the word at fault, for NotANumber and OutOfRange
  bool ok() const { return fault == TFilterFault::None; }
};

// The fault in English ("not a number"), for the message the page builds around it.
const char* IEFilterFaultText(TFilterFault fault);

// Parses a filter file's bytes into `filter`; on a fault `filter` is left as it was.
TFilterReadResult IEParseFilterText(const std::string& text, TUserFilter& filter);
// The text Save writes: the header, a comment, the three rows and the divisor, LF line ends.
std::string IEFilterText(const TUserFilter& filter);

// Reads `file`; on a fault `filter` is left as it was.
TFilterReadResult IEReadFilterFile(const std::string& file, TUserFilter& filter);
// Writes `filter` to `file` in one atomic replacement; the errno of the failing step, 0 when the
// file was written (on failure the old file stays as it was).
int IEWriteFilterFile(const std::string& file, const TUserFilter& filter);

}  // namespace pictaro
