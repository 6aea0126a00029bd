/*
 * Builds a textual sort key for each path and turns each key into a locale collation key once. It
 * sorts indices by those keys and rebuilds the list in the new order. Key building stats the file
 * only for date and size modes. Every key ends with the entry's position, so no two keys are
 * equal. For ties the collation still reports, the index decides, which keeps the order
 * deterministic.
 */
#include "browse/SortFileList.h"

#include <sys/stat.h>

#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>

#include "browse/FolderScan.h"

namespace pictaro {

namespace {

// Days from 30 December 1899 to 1 January 1970.
constexpr long kDaysBefore1970 = 25569;

// Takes the text after the last dot of the file name, dot included: "a.tar.gz" gives ".gz", and a
// name with no dot gives "".
std::string extensionAsStored(const std::string& path) {
  const std::string name = fileNamePart(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

// Counts digits by repeated division: 0 and 9 give 1, 120 gives 3.
std::size_t decimalDigits(std::size_t n) {
  std::size_t digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

// Only pads and never cuts: a text already at or over the width comes back unchanged.
std::string zeroPadded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), '0') + text;
}

// Case is ignored, and numeric mode is off, so digit runs compare character by character.
QCollator fileListCollator() {
  QLocale locale;
  // The C locale compares code points, which would put "=" after the digits and break the
  // order of equal keys; it has no collation to honour, so English's stands in.
  if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
  QCollator collator(locale);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  collator.setNumericMode(false);
  collator.setIgnorePunctuation(false);
  return collator;
}

}  // namespace

// The local calendar date is rebuilt as a chrono date, and its count of days since 1970 is shifted
// to the 1899 origin. For example, 1 January 1970 local gives 0 + 25569 = 25569.
long localDayNumber(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  const std::chrono::year_month_day day{std::chrono::year{local.tm_year + 1900},
                                        std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                        std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
  return static_cast<long>(std::chrono::sys_days{day}.time_since_epoch().count()) + kDaysBefore1970;
}

std::string sortKey(int sortMode, const std::string& path, std::size_t index, std::size_t count) {
  const std::string position = std::to_string(index);
  switch (sortMode) {
    case kSortByType: return extensionAsStored(path) + "-" + position;
    case kSortByDate: {
      struct stat st {};
      const long day = ::stat(path.c_str(), &st) == 0 ? localDayNumber(st.st_mtime) : 0;
      return std::to_string(day) + "-" + position;
    }
    case kSortBySize: {
      struct stat st {};
      const long long size = ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
      // With count 120 the index is padded to 3 digits, so entry 7 of a 1234-byte file reads
      // "0000000000001234007".
      return zeroPadded(std::to_string(size), 16) + zeroPadded(position, decimalDigits(count));
    }
    default: return fileNamePart(path) + "-" + position;
  }
}

void SortFileList(std::vector<std::string>& list, int sortMode, bool sortDescending) {
  const std::size_t n = list.size();
  if (n == 0) return;

  // Collation keys are built once per entry, so the sort itself compares bytes.
  const QCollator collator = fileListCollator();
  std::vector<QCollatorSortKey> keys;
  keys.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Appending the path after "=" lets the full path take part in the collation text.
    const std::string text = sortKey(sortMode, list[i], i, n) + "=" + list[i];
    keys.push_back(collator.sortKey(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))));
  }

  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Keys are unique by their index; the index breaks a tie the collation might still report.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const int c = keys[a].compare(keys[b]);
    return c != 0 ? c < 0 : a < b;
  });
  // Reversing the whole ascending order reverses tie order too, so equal keys come out in
  // descending index order.
  if (sortDescending) std::reverse(order.begin(), order.end());

  std::vector<std::string> sorted;
  sorted.reserve(n);
  // Entries are moved rather than copied, so `list` holds moved-from strings until it is replaced
  // on the next line.
  for (std::size_t i : order) sorted.push_back(std::move(list[i]));
  list = std::move(sorted);
}

}  // namespace pictaro
