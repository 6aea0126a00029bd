#include "imaging/Reduce.h"

#include "imaging/PixelConvert.h"
#include "imaging/ResampleKernel.h"

namespace pictaro {

namespace {

// ResampleTo's rules for a kernel filter on ie24RGB or ie8g at a positive size: an unchanged
// size copies, anything else filters pixels and alpha alike.
TIEBitmap resizeTriangle(const TIEBitmap& source, int width, int height) {
  if (width == source.Width() && height == source.Height()) return source.copy();
  TIEBitmap out(width, height, source.PixelFormat());
  IEKernelFilter(source, out, rfTriangle);
  if (const TIEBitmap* alpha = source.AlphaChannelOrNull()) IEKernelFilter(*alpha, out.AlphaChannel(), rfTriangle);
  return out;
}

}  // namespace

TIEBitmap IEResizeTriangle(const TIEBitmap& source, int width, int height) {
  if (source.empty() || width <= 0 || height <= 0) return {};
  if (source.PixelFormat() != ie24RGB && source.PixelFormat() != ie8g) {
    TIEBitmap c = source.copy();
    IEConvertPixelFormat(c, ie24RGB);
    return resizeTriangle(c, width, height);
  }
  return resizeTriangle(source, width, height);
}

}  // namespace pictaro
