#include "imaging/Reduce.h"

#include "imaging/PixelConvert.h"
#include "imaging/ops/Resample.h"

namespace pictaro {

TIEBitmap IEResizeTriangle(const TIEBitmap& source, int width, int height) {
  if (source.empty() || width <= 0 || height <= 0) return {};
  TIEBitmap out;
  if (source.PixelFormat() != ie24RGB && source.PixelFormat() != ie8g) {
    TIEBitmap c = source.copy();
    IEConvertPixelFormat(c, ie24RGB);
    ResampleTo(c, out, width, height, rfTriangle);
  } else {
    ResampleTo(source, out, width, height, rfTriangle);
  }
  return out;
}

}  // namespace pictaro
