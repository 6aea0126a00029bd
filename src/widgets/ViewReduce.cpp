#include "widgets/ViewReduce.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "imaging/PixelConvert.h"
#include "imaging/ops/Resample.h"
#include "widgets/QImageBridge.h"

namespace pictaro {

namespace {

// The largest block (the last one takes the remainders, so it is below 4 kx ky) for which the
// sums stay below 2^32 and the reciprocal rounding stays exact; far beyond any sensible zoom.
constexpr std::int64_t kMaxBlockPixels = std::int64_t(1) << 24;

// round(sum / n) for sum <= 255 * n, by one multiplication: the reciprocal's own rounding
// error stays below half a unit, so a flat block keeps its value exactly.
struct Divisor {
  std::uint64_t m = 0;
  explicit Divisor(std::uint32_t n) : m(((std::uint64_t(1) << 32) + n / 2) / n) {}
  std::uint8_t operator()(std::uint32_t sum) const {
    return static_cast<std::uint8_t>((sum * m + (std::uint64_t(1) << 31)) >> 32);
  }
};

// Averages blocks of kx x ky pixels of C byte channels; the last block column and row take
// the remainder, so no source pixel is dropped. Rows of a block are first added column-wise
// (contiguous, vectorises), then each block's columns are summed once per block row.
template <int C, class Acc>
void boxReduce(const TIEBitmap& src, TIEBitmap& dst, int kx, int ky) {
  const int W = src.Width(), H = src.Height();
  const int Wi = dst.Width(), Hi = dst.Height();
  const std::size_t n = static_cast<std::size_t>(W) * C;
  std::vector<Acc> acc(n);
  const int lastKx = W - (Wi - 1) * kx;
  for (int by = 0; by < Hi; ++by) {
    const int y0 = by * ky, y1 = by == Hi - 1 ? H : y0 + ky;
    {
      const std::uint8_t* s = src.Scanline(y0);
      for (std::size_t i = 0; i < n; ++i) acc[i] = s[i];
    }
    for (int y = y0 + 1; y < y1; ++y) {
      const std::uint8_t* s = src.Scanline(y);
      for (std::size_t i = 0; i < n; ++i) acc[i] = static_cast<Acc>(acc[i] + s[i]);
    }
    const auto rows = static_cast<std::uint32_t>(y1 - y0);
    const Divisor full(rows * static_cast<std::uint32_t>(kx)), last(rows * static_cast<std::uint32_t>(lastKx));
    std::uint8_t* d = dst.Scanline(by);
    const Acc* a = acc.data();
    for (int bx = 0; bx < Wi; ++bx, d += C) {
      const bool isLast = bx == Wi - 1;
      const int cols = isLast ? lastKx : kx;
      std::uint32_t sum[C] = {};
      for (int k = 0; k < cols; ++k, a += C)
        for (int c = 0; c < C; ++c) sum[c] += a[c];
      const Divisor& div = isLast ? last : full;
      for (int c = 0; c < C; ++c) d[c] = div(sum[c]);
    }
  }
}

template <int C>
void boxReduceChannels(const TIEBitmap& src, TIEBitmap& dst, int kx, int ky) {
  // The tallest block has fewer than 2 * ky rows; 16-bit column sums hold up to 257 rows.
  if (2 * ky - 1 <= 257)
    boxReduce<C, std::uint16_t>(src, dst, kx, ky);
  else
    boxReduce<C, std::uint32_t>(src, dst, kx, ky);
}

void boxReduceAny(const TIEBitmap& src, TIEBitmap& dst, int kx, int ky) {
  switch (src.PixelFormat()) {
    case ie8g: boxReduceChannels<1>(src, dst, kx, ky); break;
    case ie24RGB: boxReduceChannels<3>(src, dst, kx, ky); break;
    default: boxReduceChannels<4>(src, dst, kx, ky); break;  // ie32RGB, ieCMYK
  }
}

bool isByteFormat(TIEPixelFormat f) { return f == ie24RGB || f == ie8g || f == ie32RGB || f == ieCMYK; }

}  // namespace

TIEBitmap IEReduceForView(const TIEBitmap& source, int width, int height) {
  TIEBitmap out;
  if (source.empty() || width < 1 || height < 1) return out;
  const int W = source.Width(), H = source.Height();
  // Half the factor: what is left for the triangle filter is a reduction of 2 to 4, where its
  // few taps still weigh every pixel.
  int kx = std::max(1, W / width / 2), ky = std::max(1, H / height / 2);
  while (std::int64_t(kx) * ky * 4 > kMaxBlockPixels) (kx >= ky ? kx : ky) /= 2;
  if (kx == 1 && ky == 1) {
    ResampleTo(source, out, width, height, rfTriangle);
    return out;
  }
  TIEBitmap converted;
  const TIEBitmap* src = &source;
  if (!isByteFormat(source.PixelFormat())) {
    converted = source.copy();
    const TIEPixelFormat f = source.PixelFormat();
    IEConvertPixelFormat(converted, f == ie1g || f == ie16g ? ie8g : ie24RGB);
    src = &converted;
  }
  const int Wi = W / kx, Hi = H / ky;
  TIEBitmap blocks(Wi, Hi, src->PixelFormat());
  boxReduceAny(*src, blocks, kx, ky);
  if (const TIEBitmap* alpha = src->AlphaChannelOrNull()) boxReduceChannels<1>(*alpha, blocks.AlphaChannel(), kx, ky);
  ResampleTo(blocks, out, width, height, rfTriangle);
  return out;
}

QImage IEReducedViewImage(const TIEBitmap& source, int width, int height) {
  const TIEBitmap reduced = IEReduceForView(source, width, height);
  const TIEBitmap* alpha = reduced.AlphaChannelOrNull();
  if (reduced.PixelFormat() != ie24RGB)
    return IEBitmapToQImage(reduced).convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied
                                                           : QImage::Format_RGB32);
  const int w = reduced.Width(), h = reduced.Height();
  QImage image(w, h, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  if (image.isNull()) return {};
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* p = reduced.Scanline(y);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    if (!alpha) {
      for (int x = 0; x < w; ++x, p += 3) out[x] = qRgb(p[2], p[1], p[0]);
    } else {
      const std::uint8_t* a = alpha->Scanline(y);
      for (int x = 0; x < w; ++x, p += 3) out[x] = qPremultiply(qRgba(p[2], p[1], p[0], a[x]));
    }
  }
  return image;
}

}  // namespace pictaro
