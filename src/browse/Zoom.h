#pragma once
// Zoom steps, the fixed and custom zooms of the preview and of the full-screen view. No
// windows here. Zooms are in percent; 100 shows one image pixel per screen pixel.

#include <optional>
#include <string>
#include <vector>

namespace pictaro {

// One step of Zoom In / Zoom Out: two steps double or halve the zoom. No limit applies.
inline constexpr double kZoomInFactor = 1.4142135623730951;
inline constexpr double kZoomOutFactor = 0.7071067811865476;
// "Zoom Original" of the full-screen view.
inline constexpr double kZoomOriginal = 100.0;

double zoomIn(double zoomPercent);
double zoomOut(double zoomPercent);

// The zoom a view keeps when asked for `requested`: a value not greater than 0 is ignored.
double acceptedZoom(double currentPercent, double requested);

// The fixed zooms of the menu "View", submenu "Zoom, %": item name and caption.
struct TFixedZoomItem {
  const char* name;
  const char* caption;
};
const std::vector<TFixedZoomItem>& fixedZoomItems();

// The choices listed by the custom zoom dialog's box.
const std::vector<std::string>& customZoomChoices();

// What the custom zoom dialog's box shows on opening: the zoom truncated, in decimal.
std::string customZoomText(double zoomPercent);

// The box's text read as a whole number (an optional sign and decimal digits, leading blanks
// allowed, within the range of int). Any other text gives the conversion error
// "'<text>' is not a valid integer value" and no value.
struct TZoomEntry {
  std::optional<int> value;
  std::string error;
};
TZoomEntry parseZoomText(const std::string& text);

}  // namespace pictaro
