#pragma once
// The smooth reduction the image view shows below 100 %: display only, so it trades the
// engine's exact triangle filter for speed while still averaging every source pixel (no
// aliasing however large the factor).

#include <QImage>

#include "imaging/IEBitmap.h"

namespace pictaro {

// `source` reduced to width x height. Large factors are first averaged over whole integer
// blocks (half the factor each way, exact integer sums), then a triangle filter with the
// engine's weights (16-bit fixed point) takes the smaller image to the exact size. The alpha channel goes the same way.
// Byte formats (ie24RGB, ie8g, ie32RGB, ieCMYK) keep their format; ie1g and ie16g come back as ie8g, the others as
// ie24RGB. Empty for an empty source or a size below 1.
TIEBitmap IEReduceForView(const TIEBitmap& source, int width, int height);

// The same reduction as the view paints it: Format_RGB32, or Format_ARGB32_Premultiplied when
// the source has an alpha channel (the formats the painter blends fastest). A 24-bit result is
// written straight into it, with no RGB888 image between.
QImage IEReducedViewImage(const TIEBitmap& source, int width, int height);

}  // namespace pictaro
