/*
 * Stateless helpers of the equalisation page: grip moves kept in order, grip positions written
 * into per-channel limits, and a sampled histogram.
 */
#include "editing/EqualizeRanges.h"

#include <algorithm>
#include <cmath>

#include "imaging/PixelConvert.h"

namespace pictaro {

TIEGripPair IEMoveGrip(TIEGripPair grips, int grip, double position) {
  // A NaN or infinite position leaves the grip where it was; other positions are clamped, so 300
  // becomes 255.
  position = std::isfinite(position) ? std::clamp(position, 0.0, 255.0) : (grip == 0 ? grips.low : grips.high);
  if (grip == 0) {
    grips.low = position;
    grips.high = std::max(grips.high, position);
  } else {
    grips.high = position;
    grips.low = std::min(grips.low, position);
  }
  return grips;
}

void IESetChannelLimit(TRGB& limit, double position, TIEEqualizeChannels channels) {
  // Cut toward zero before clamping: 12.9 gives 12.
  const auto value = static_cast<std::uint8_t>(std::clamp(std::trunc(position), 0.0, 255.0));
  if (channels.red || channels.gray) limit.r = value;
  if (channels.green || channels.gray) limit.g = value;
  if (channels.blue || channels.gray) limit.b = value;
}

void IEApplyGripMove(const TIEGripPair& before, const TIEGripPair& after, TIEEqualizeChannels channels, TRGB& low,
                     TRGB& high) {
  // Exact comparison: only a grip that changed writes its limit.
  if (after.low != before.low) IESetChannelLimit(low, after.low, channels);
  if (after.high != before.high) IESetChannelLimit(high, after.high, channels);
}

TIEChannelHistogram IEChannelHistogram(const TIEBitmap& bitmap, int step) {
  TIEChannelHistogram h;
  if (bitmap.empty()) return h;
  step = std::max(1, step);
  TIEBitmap converted;
  const TIEBitmap* rgb = &bitmap;
  if (bitmap.PixelFormat() != ie24RGB) {
    converted = bitmap.copy();
    IEConvertPixelFormat(converted, ie24RGB);
    rgb = &converted;
  }
  const int w = rgb->Width();
  // Bytes per step of pixels; each 24-bit pixel is read in blue, green, red order.
  const std::size_t stride = static_cast<std::size_t>(step) * 3;
  for (int y = 0; y < rgb->Height(); y += step) {
    const std::uint8_t* p = rgb->Scanline(y);
    for (int x = 0; x < w; x += step, p += stride) {
      ++h.blue[p[0]];
      ++h.green[p[1]];
      ++h.red[p[2]];
      ++h.gray[IEGray(p[2], p[1], p[0])];
      ++h.pixels;
    }
  }
  return h;
}

int IEHistogramStep(int width, int height) {
  constexpr double kSamples = 1 << 19;
  const double pixels = double(std::max(0, width)) * std::max(0, height);
  // E.g. 4000 x 3000: 12,000,000 / 524,288 is about 22.9, whose root is about 4.79, so step 5
  // counts 800 x 600 pixels. A zero size gives step 1.
  return pixels <= kSamples ? 1 : int(std::ceil(std::sqrt(pixels / kSamples)));
}

}  // namespace pictaro
