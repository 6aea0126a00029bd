#pragma once
// Colour reduction of true-colour images to a palette of at most 256 entries, for formats
// that hold only palette images.

#include <cstdint>
#include <vector>

#include "imaging/IEBitmap.h"

namespace pictaro {

struct TIEQuantized {
  TIEBitmap image;  // ie8p, the same size as the source; palette entries past `colours` are black
  int colours = 0;  // palette entries in use (1..maxColours)
};

// Reduces an ie24RGB bitmap to at most maxColours (1..256) colours without dithering. An image
// with few enough distinct colours keeps them exactly (palette in order of first appearance);
// otherwise a median cut of the colour histogram picks the palette and every pixel takes its
// nearest entry. When `alpha` (ie8g, same size) is given, pixels with alpha below
// alphaThreshold take no part and get index 0, for the caller to redirect. The result carries
// no alpha channel. Raises IEError for a source that is not ie24RGB.
TIEQuantized IEQuantize(const TIEBitmap& rgb, int maxColours, const TIEBitmap* alpha = nullptr,
                        int alphaThreshold = 128);

// Finds the palette entry nearest (squared RGB distance) to a colour; exact, with the
// candidate entries cached per region of the colour cube so large images map quickly.
class TIENearestColour {
 public:
  explicit TIENearestColour(std::vector<TRGB> palette);
  int find(std::uint8_t r, std::uint8_t g, std::uint8_t b);

 private:
  std::vector<TRGB> m_palette;
  std::vector<std::vector<std::uint8_t>> m_candidates;  // per 16x16x16 cell, empty until used
};

}  // namespace pictaro
