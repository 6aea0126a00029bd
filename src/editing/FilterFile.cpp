/*
 * Reads and writes the user filter as a small text file: a header line with the format name and
 * version, three lines of three kernel numbers, and a divisor line, with # comments and blank
 * lines allowed between them. IEReadFilterFile opens only a regular file, without blocking, reads
 * at most one byte past the size limit and hands the text to IEParseFilterText. The parser walks
 * the text line by line through a stage counter and fills the caller's filter only when the whole
 * text has parsed. IEFilterText produces that layout, and IEWriteFilterFile saves it through the
 * atomic writer. The preset list and fault texts are for the interface.
 */
#include "editing/FilterFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>

#include "base/AtomicFile.h"

namespace pictaro {

namespace {

constexpr std::string_view kFormatName = "pictaro-filter";
constexpr std::string_view kFormatVersion = "1";

// The words of one line, its comment cut off.
std::vector<std::string_view> wordsOf(std::string_view line) {
  if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    const std::size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    if (at > start) words.push_back(line.substr(start, at - start));
  }
  return words;
}

// A result carrying the fault, its line (0 for the whole file) and the offending word, if there is
// one.
TFilterReadResult fault(TFilterFault what, int line, std::string_view token = {}) {
  TFilterReadResult result;
  result.fault = what;
  result.line = line;
  result.token = std::string(token);
  return result;
}

// One number of the kernel or the divisor into `value`; the fault when it is none.
TFilterReadResult number(std::string_view word, int line, int& value) {
  std::string_view digits = word;
  // One leading plus is dropped, so "+5" gives 5, while "++5" and "+-5" are refused as not a
  // number.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  // from_chars takes a minus but no plus; a second sign is no number.
  if (digits.empty() || digits.front() == '+' || (digits.front() == '-' && word.front() == '+'))
    return fault(TFilterFault::NotANumber, line, word);
  long long parsed = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
  // Trailing characters, as in "5x", make the word not a number. A value beyond long long's range
  // is reported as out of range, like any value outside the allowed bounds.
  if (end != digits.data() + digits.size() || error == std::errc::invalid_argument)
    return fault(TFilterFault::NotANumber, line, word);
  if (error == std::errc::result_out_of_range || parsed < kFilterValueMin || parsed > kFilterValueMax)
    return fault(TFilterFault::OutOfRange, line, word);
  // `value` is written only on success; after any fault the target keeps its old content.
  value = int(parsed);
  return {};
}

}  // namespace

// Built once, on the first call; each entry is a name, a 3x3 kernel given row by row, and a
// divisor.
const std::vector<TUserFilterPreset>& IEUserFilterPresets() {
  static const std::vector<TUserFilterPreset> presets{
      {"No change", {{{{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}}, 0}},
      {"Blur", {{{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}}, 9}},
      {"Smooth", {{{{1, 2, 1}, {2, 4, 2}, {1, 2, 1}}}, 16}},
      {"Sharpen", {{{{0, -1, 0}, {-1, 5, -1}, {0, -1, 0}}}, 1}},
      {"Sharpen more", {{{{-1, -1, -1}, {-1, 9, -1}, {-1, -1, -1}}}, 1}},
      {"Edge detect", {{{{-1, -1, -1}, {-1, 8, -1}, {-1, -1, -1}}}, 1}},
      {"Laplacian", {{{{0, 1, 0}, {1, -4, 1}, {0, 1, 0}}}, 1}},
      {"Horizontal edges", {{{{-1, -2, -1}, {0, 0, 0}, {1, 2, 1}}}, 1}},
      {"Vertical edges", {{{{-1, 0, 1}, {-2, 0, 2}, {-1, 0, 1}}}, 1}},
      {"Emboss", {{{{-2, -1, 0}, {-1, 1, 1}, {0, 1, 2}}}, 1}},
  };
  return presets;
}

// The index of the first preset whose filter compares equal to `filter`, or -1 when none does.
int IEUserFilterPresetOf(const TUserFilter& filter) {
  const std::vector<TUserFilterPreset>& presets = IEUserFilterPresets();
  for (std::size_t i = 0; i < presets.size(); ++i)
    if (presets[i].filter == filter) return int(i);
  return -1;
}

const char* IEFilterFaultText(TFilterFault what) {
  switch (what) {
    case TFilterFault::None: return "";
    case TFilterFault::CannotRead: return "the file cannot be read";
    case TFilterFault::TooLarge: return "the file is too large for a filter file";
    case TFilterFault::NotAFilterFile: return "this is not a filter file";
    case TFilterFault::UnsupportedVersion: return "the filter file's version is not supported";
    case TFilterFault::NotANumber: return "not a number";
    case TFilterFault::OutOfRange: return "a number outside -100 .. 100";
    case TFilterFault::MissingValues: return "a kernel row needs three numbers";
    case TFilterFault::ExtraValues: return "more numbers than the line takes";
    case TFilterFault::MissingRow: return "a kernel row is missing";
    case TFilterFault::MissingDivisor: return "the divisor is missing";
    case TFilterFault::ExtraLine: return "more text after the divisor";
  }
  // Reached only for a value outside the named enumerators.
  return "";
}

TFilterReadResult IEParseFilterText(const std::string& text, TUserFilter& filter) {
  if (text.size() > kFilterFileLimit) return fault(TFilterFault::TooLarge, 0);
  TUserFilter read;
  // 0 the header, 1 .. 3 the kernel rows, 4 the divisor, 5 done.
  int stage = 0;
  int line = 0;
  std::size_t start = 0;
  // A last line without a newline is still read, and a final newline adds no empty line, because
  // the loop stops at the end of the text.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view row(text.data() + start, end - start);
    // Lines ending in CRLF are accepted by dropping the carriage return.
    if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
    start = end + 1;
    ++line;
    const std::vector<std::string_view> words = wordsOf(row);
    // Blank and comment-only lines still count toward the line number but do not advance the
    // stage.
    if (words.empty()) continue;
    if (stage == 0) {
      // A first word other than the format name is refused before the version is looked at.
      if (words[0] != kFormatName) return fault(TFilterFault::NotAFilterFile, line);
      if (words.size() < 2) return fault(TFilterFault::NotAFilterFile, line);
      if (words.size() > 2) return fault(TFilterFault::ExtraValues, line);
      if (words[1] != kFormatVersion) return fault(TFilterFault::UnsupportedVersion, line, words[1]);
    } else if (stage <= 3) {
      if (words.size() > 3) return fault(TFilterFault::ExtraValues, line);
      // Words beyond the third are refused before any parsing. The remaining words are parsed
      // before their count is checked, so "1 x" reports the bad word rather than a missing value.
      for (std::size_t k = 0; k < words.size(); ++k)
        if (TFilterReadResult r = number(words[k], line, read.matrix[stage - 1][k]); !r.ok()) return r;
      if (words.size() < 3) return fault(TFilterFault::MissingValues, line);
    } else if (stage == 4) {
      if (words.size() > 1) return fault(TFilterFault::ExtraValues, line);
      if (TFilterReadResult r = number(words[0], line, read.divisor); !r.ok()) return r;
    } else {
      return fault(TFilterFault::ExtraLine, line);
    }
    ++stage;
  }
  // What is missing would have come on the line after the last.
  if (stage == 0) return fault(TFilterFault::NotAFilterFile, 0);
  if (stage <= 3) return fault(TFilterFault::MissingRow, line + 1);
  if (stage == 4) return fault(TFilterFault::MissingDivisor, line + 1);
  // The caller's filter is replaced only here, after every line has parsed, so a failed read
  // leaves it untouched.
  filter = read;
  return {};
}

std::string IEFilterText(const TUserFilter& filter) {
  std::string text =
      std::string(kFilterFileHeader) + "\n# kernel rows, top to bottom; then the divisor (0 counts as 1)\n";
  for (const auto& row : filter.matrix)
    text += std::to_string(row[0]) + ' ' + std::to_string(row[1]) + ' ' + std::to_string(row[2]) + '\n';
  text += std::to_string(filter.divisor) + '\n';
  return text;
}

TFilterReadResult IEReadFilterFile(const std::string& file, TUserFilter& filter) {
  TFilterReadResult failed;
  failed.fault = TFilterFault::CannotRead;
  // Not blocking: a pipe or a device named by mistake is refused below, never waited for.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    failed.error = errno;
    return failed;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    // A directory reports EISDIR; any other non-regular file, or a failed fstat, reports EINVAL.
    // `info` is zeroed first, so a failed fstat tests a mode of 0.
    failed.error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return failed;
  }
  // One byte past the limit tells a file that is too large from one that just fits.
  std::string bytes(kFilterFileLimit + 1, '\0');
  std::size_t got = 0;
  // Reads until end of file or until the buffer of limit + 1 bytes is full, retrying a read that a
  // signal interrupted.
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      failed.error = errno;
      ::close(fd);
      return failed;
    }
    got += std::size_t(n);
  }
  ::close(fd);
  // A file of exactly the limit parses; one byte more reaches IEParseFilterText with limit + 1
  // bytes and comes back TooLarge.
  bytes.resize(got);
  return IEParseFilterText(bytes, filter);
}

int IEWriteFilterFile(const std::string& file, const TUserFilter& filter) {
  const std::string text = IEFilterText(filter);
  // Only the error field of the atomic writer's result is returned.
  return base::WriteFileAtomic(file, text.data(), text.size()).error;
}

}  // namespace pictaro
