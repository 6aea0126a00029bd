/*
 * Zoom arithmetic and text for the zoom menu and the custom zoom dialog. The lists are
 * function-local statics built on first use, so the returned references stay valid for the
 * program's life.
 */
#include "browse/Zoom.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace pictaro {

// One step multiplies by √2, so 100 becomes about 141.42, and a second step gives about 200.
double zoomIn(double zoomPercent) { return zoomPercent * kZoomInFactor; }
double zoomOut(double zoomPercent) { return zoomPercent * kZoomOutFactor; }

// A NaN request also fails the comparison and keeps the current zoom.
double acceptedZoom(double currentPercent, double requested) { return requested > 0 ? requested : currentPercent; }

const std::vector<TFixedZoomItem>& fixedZoomItems() {
  static const std::vector<TFixedZoomItem> items = {
      {"TB10", "10"},   {"TB25", "25"},   {"TB50", "50"},   {"TB75", "75"},   {"TB100", "100"},
      {"TB125", "125"}, {"TB150", "150"}, {"TB175", "175"}, {"TB200", "200"},
  };
  return items;
}

const std::vector<std::string>& customZoomChoices() {
  static const std::vector<std::string> choices = {"10",  "25",  "50",  "75",  "100", "125",
                                                   "150", "200", "300", "400", "800"};
  return choices;
}

std::string customZoomText(double zoomPercent) {
  char digits[64];
  // NaN and infinities show as 0, and −0.0 is normalised to 0.
  const double whole = std::isfinite(zoomPercent) ? std::trunc(zoomPercent) + 0.0 : 0.0;
  std::snprintf(digits, sizeof digits, "%.0f", whole);
  return digits;
}

TZoomEntry parseZoomText(const std::string& text) {
  // Only leading blanks are skipped: "12 " fails because trailing text remains, and all-blank text
  // leaves an empty range.
  std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) start = text.size();
  const char* first = text.data() + start;
  const char* last = text.data() + text.size();
  // from_chars takes no "+"; the conversion does.
  if (first != last && *first == '+' && first + 1 != last && *(first + 1) != '-') ++first;
  int value = 0;
  const auto [end, ec] = std::from_chars(first, last, value);
  // The whole remaining text must be consumed. A value outside int's range sets an error code and
  // takes the error branch.
  if (ec == std::errc() && end == last && first != last) return {value, {}};
  return {std::nullopt, "'" + text + "' is not a valid integer value"};
}

}  // namespace pictaro
