#pragma once
// The rules of the "Equalization" page without a window: a ruler's two grips, kept in order; how
// a grip's position becomes the per-channel limits of the channels checked in the page's list;
// and the histogram the page draws. Any thread: nothing here keeps state.

#include <array>
#include <cstdint>

#include "imaging/IEBitmap.h"

namespace pictaro {

// The two grips of a 0 .. 255 ruler, low <= high, in ruler units (a mouse drag gives fractions).
struct TIEGripPair {
  double low = 0;
  double high = 255;
  bool operator==(const TIEGripPair&) const = default;
};

// Moves grip `grip` (0 the low one, 1 the high one) to `position`, held within 0 .. 255; when it
// passes the other grip, that one is dragged along to the same place.
TIEGripPair IEMoveGrip(TIEGripPair grips, int grip, double position);

// The page's list "Red", "Green", "Blue", "Gray"; "Gray" stands for all three.
struct TIEEqualizeChannels {
  bool red = true;
  bool green = true;
  bool blue = true;
  bool gray = false;
  bool operator==(const TIEEqualizeChannels&) const = default;
};

// Sets the limit of every channel that `channels` selects to `position` cut to an integer.
void IESetChannelLimit(TRGB& limit, double position, TIEEqualizeChannels channels);

// A ruler moved from `before` to `after`: each grip that moved sets its limit (`low` for the low
// grip, `high` for the high one) in the selected channels; the other channels keep theirs.
void IEApplyGripMove(const TIEGripPair& before, const TIEGripPair& after, TIEEqualizeChannels channels, TRGB& low,
                     TRGB& high);

// Counts of each level 0 .. 255 per channel, and of the gray value (21 R + 71 G + 8 B) / 100.
struct TIEChannelHistogram {
  std::array<std::int64_t, 256> red{}, green{}, blue{}, gray{};
  std::int64_t pixels = 0;
};

// The histogram of `bitmap`, read as 24-bit colour whatever its pixel format, counting the pixel
// of every `step`-th column in every `step`-th row (1: every pixel); an empty bitmap gives empty
// counts.
TIEChannelHistogram IEChannelHistogram(const TIEBitmap& bitmap, int step = 1);
// The step for a picture of that size that counts no more than about half a million pixels: the
// page draws the shape of the histogram, which such a sample shows as well, and a 12-megapixel
// photo counted whole would hold the interface up for a noticeable moment.
int IEHistogramStep(int width, int height);

}  // namespace pictaro
