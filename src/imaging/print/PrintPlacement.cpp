/*
 * Places an image on a printed page and draws it onto a print canvas or onto an ie24RGB miniature
 * of the page. IEPlaceImage turns page inches, margins, the size mode and the alignment into a
 * device rectangle in dots and decides whether a reduction filter is needed. drawImage then either
 * resamples to exactly that rectangle and draws it in strips of rows, or hands the image to the
 * canvas's nearest-pixel stretch. IEPreviewPrintImage scales the printer page down, reuses the
 * same placement and drawing, and outlines the margins with an inverted dashed rectangle.
 */
#include "imaging/print/PrintPlacement.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/PixelConvert.h"
#include "imaging/ops/OpsCommon.h"

namespace pictaro {

namespace {

// trunc(dpi * inches) with the product in extended precision: 600 * (400 / 600.0) must stay
// below 400 as the double quotient is. False when the result is no 32-bit value.
bool dots(int dpi, double inches, int& out) {
  const long double v = static_cast<long double>(dpi) * static_cast<long double>(inches);
  // A NaN fails both comparisons and is rejected; a value such as 2147483647.9 passes and
  // truncates to INT_MAX.
  if (!(v > static_cast<long double>(INT_MIN) - 1 && v < static_cast<long double>(INT_MAX) + 1)) return false;
  out = static_cast<int>(v);
  return true;
}

// Maps every byte of 24-bit rows through the table; Width() * 3 leaves any row padding alone, so
// it is only used on ie24RGB bitmaps.
void applyGamma(TIEBitmap& b, const std::array<std::uint8_t, 256>& g) {
  const std::size_t n = static_cast<std::size_t>(b.Width()) * 3;
  for (int y = 0; y < b.Height(); ++y) {
    std::uint8_t* p = b.Scanline(y);
    for (std::size_t k = 0; k < n; ++k) p[k] = g[p[k]];
  }
}

// Rows [y0, y0 + rows) of `work` as an ie24RGB bitmap.
TIEBitmap strip24(const TIEBitmap& work, int y0, int rows) {
  TIEBitmap s(work.Width(), rows, work.PixelFormat());
  // The palette has to come along or a palette strip would convert to the wrong colours.
  s.Palette() = work.Palette();
  s.copyRect(work, 0, y0, work.Width(), rows, 0, 0);
  IEConvertPixelFormat(s, ie24RGB);
  return s;
}

// With the filter the image is resampled to exactly r.width x r.height dots, so the canvas only
// copies; without it the canvas stretches the original.
void drawImage(TIEPrintCanvas& canvas, const TIEPrintPlacement& placement, const TIEPrintParams& params,
               const TIEBitmap& image, TResampleFilter reductionFilter, std::size_t maxStripBytes) {
  const TIEDeviceRect& r = placement.rect;
  if (r.empty() || image.empty()) return;
  const double gamma = params.GammaValue;
  if (placement.useFilter) {
    TIEBitmap work;
    const TIEPixelFormat f = image.PixelFormat();
    // Only ie1g and ie24RGB get the reduction filter; other formats take the nearest-pixel
    // stretch, which keeps their own format.
    ResampleTo(image, work, r.width, r.height, (f == ie1g || f == ie24RGB) ? reductionFilter : rfNone);
    work.RemoveAlphaChannel();
    // A 1-bit result, such as one from a projection filter, and any non-24-bit result get no gamma
    // here.
    if (work.PixelFormat() == ie24RGB && gamma != 1 && gamma > 0) applyGamma(work, IEPrintGammaTable(gamma));
    const int rows = IEPrintStripRows(r.width, maxStripBytes);
    // One draw when every row fits into a single strip and no conversion is needed.
    if (rows >= r.height && work.PixelFormat() == ie24RGB) {
      canvas.drawBitmap(work, r.left, r.top);
      return;
    }
    // For 1000 rows in strips of 300 this draws at 0, 300, 600 and 900, the last with 100 rows.
    for (int y = 0; y < r.height; y += rows) {
      const int n = std::min(rows, r.height - y);
      canvas.drawBitmap(strip24(work, y, n), r.left, r.top + y);
    }
    return;
  }
  const TIEPixelFormat f = image.PixelFormat();
  const bool ownDib = f == ie1g || f == ie8p || f == ie8g || f == ie24RGB;
  const bool corrected = gamma != 1 && gamma != 0;
  // 1-bit, palette and 8-bit gray images are stretched as they are even with a gamma set; ie24RGB
  // only when no correction applies.
  if (ownDib && (f != ie24RGB || !corrected)) {
    canvas.drawBitmapStretched(image, r);
    return;
  }
  // Every other case gets a 24-bit copy without alpha, so the original image is never changed.
  TIEBitmap dib = image.copy();
  dib.RemoveAlphaChannel();
  IEConvertPixelFormat(dib, ie24RGB);
  if (corrected) applyGamma(dib, IEPrintGammaTable(gamma));
  canvas.drawBitmapStretched(dib, r);
}

}  // namespace

TIEPrintPage IEPrintPageOf(int widthDots, int heightDots, int dpix, int dpiy) {
  return TIEPrintPage{dpix, dpiy, static_cast<double>(widthDots) / dpix, static_cast<double>(heightDots) / dpiy};
}

TIEPrintPlacement IEPlaceImage(const TIEPrintPage& page, const TIEPrintParams& params, int imageWidth, int imageHeight,
                               TIEImageResolution imageDpi, TResampleFilter reductionFilter) {
  TIEPrintPlacement p;
  // Sizes are computed in inches and converted to dots with the page resolution at the end.
  if (imageWidth <= 0 || imageHeight <= 0 || page.dpix <= 0 || page.dpiy <= 0) return p;
  const double availW = page.PageWidth - (params.MarginLeft + params.MarginRight);
  const double availH = page.PageHeight - (params.MarginTop + params.MarginBottom);
  double pw = 0, ph = 0;
  switch (params.SizeMode) {
    case iesNORMAL:
      // An image resolution of 1 or less means one pixel per printer dot: 600 pixels on a 300 dpi
      // page give 2 inches.
      pw = static_cast<double>(imageWidth) / (imageDpi.DpiX <= 1 ? page.dpix : imageDpi.DpiX);
      ph = static_cast<double>(imageHeight) / (imageDpi.DpiY <= 1 ? page.dpiy : imageDpi.DpiY);
      break;
    case iesFITTOPAGE: {
      const double w0 = static_cast<double>(imageWidth) / page.dpix;
      const double h0 = static_cast<double>(imageHeight) / page.dpiy;
      // The natural size at page resolution scaled by the smaller ratio, so the aspect ratio
      // holds: 2 x 1 inches into 8 x 10 available gives f = min(10, 4) = 4, hence 8 x 4 inches.
      const double f = std::min(availH / h0, availW / w0);
      pw = w0 * f;
      ph = h0 * f;
      break;
    }
    case iesFITTOPAGESTRETCH:
      pw = availW;
      ph = availH;
      break;
    case iesSPECIFIEDSIZE:
      pw = params.SpecWidth;
      ph = params.SpecHeight;
      break;
    default: break;
  }
  double x = 0, y = 0;
  // An unknown position leaves 0, the page edge rather than the margin; centring an image larger
  // than the available area gives a position left of the margin.
  switch (params.HorizontalPos) {
    case iehpLEFT: x = params.MarginLeft; break;
    case iehpCENTER: x = params.MarginLeft + (availW - pw) / 2; break;
    case iehpRIGHT: x = params.MarginLeft + availW - pw; break;
    default: break;
  }
  switch (params.VerticalPos) {
    case ievpTOP: y = params.MarginTop; break;
    case ievpCENTER: y = params.MarginTop + (availH - ph) / 2; break;
    case ievpBOTTOM: y = params.MarginTop + availH - ph; break;
    default: break;
  }
  TIEDeviceRect r;
  // Any coordinate that does not fit an int gives the empty placement.
  if (!dots(page.dpix, x, r.left) || !dots(page.dpiy, y, r.top) || !dots(page.dpix, pw, r.width) ||
      !dots(page.dpiy, ph, r.height))
    return p;
  p.rect = r;
  // Only the width decides: 3000 pixels into 2400 dots is a ratio of 0.8, so the filter is used.
  p.useFilter = reductionFilter != rfNone && static_cast<double>(r.width) / imageWidth < 1;
  return p;
}

std::array<std::uint8_t, 256> IEPrintGammaTable(double gamma) {
  std::array<std::uint8_t, 256> g{};
  const double e = 1 / gamma;
  for (int j = 0; j < 256; ++j) {
    const double v = 255 * std::pow(j / 255.0, e);
    // For gamma 2, j = 64 gives 255 * sqrt(64 / 255) = 127.75, stored as 128; a NaN fails both
    // tests and becomes 0.
    g[j] = static_cast<std::uint8_t>(v >= 255 ? 255 : (v > 0 ? IERound(v) : 0));
  }
  return g;
}

int IEPrintStripRows(int width, std::size_t maxBytes) {
  const std::size_t row = TIEBitmap::rowBytesFor(std::max(width, 1), ie24RGB);
  // At least one row per strip even when a single row exceeds maxBytes; a width of 0 counts as 1.
  return static_cast<int>(std::clamp<std::size_t>(maxBytes / row, 1, INT_MAX));
}

void TIEBitmapCanvas::drawBitmapStretched(const TIEBitmap& bitmap, const TIEDeviceRect& rect) {
  if (bitmap.empty() || rect.empty() || m_target.empty()) return;
  TIEBitmap converted;
  const TIEBitmap* src = &bitmap;
  if (bitmap.PixelFormat() != ie24RGB) {
    converted = bitmap.copy();
    converted.RemoveAlphaChannel();
    IEConvertPixelFormat(converted, ie24RGB);
    src = &converted;
  }
  // Clipping in 64 bits keeps left + width from overflowing; the loops cover only the part of rect
  // inside the target.
  const std::int64_t x0 = std::max<std::int64_t>(rect.left, 0);
  const std::int64_t x1 = std::min<std::int64_t>(std::int64_t(rect.left) + rect.width, m_target.Width());
  const std::int64_t y0 = std::max<std::int64_t>(rect.top, 0);
  const std::int64_t y1 = std::min<std::int64_t>(std::int64_t(rect.top) + rect.height, m_target.Height());
  if (x0 >= x1 || y0 >= y1) return;
  const std::int64_t W = src->Width(), H = src->Height();
  std::vector<int> cols(static_cast<std::size_t>(x1 - x0));
  for (std::int64_t x = x0; x < x1; ++x)
    cols[x - x0] = static_cast<int>((2 * (x - rect.left) + 1) * W / (2 * std::int64_t(rect.width)));
  for (std::int64_t y = y0; y < y1; ++y) {
    const int sy = static_cast<int>((2 * (y - rect.top) + 1) * H / (2 * std::int64_t(rect.height)));
    const std::uint8_t* s = src->Scanline(sy);
    std::uint8_t* d = m_target.Scanline(static_cast<int>(y)) + x0 * 3;
    for (std::size_t k = 0; k < cols.size(); ++k, d += 3) std::memcpy(d, s + static_cast<std::size_t>(cols[k]) * 3, 3);
  }
}

void TIEBitmapCanvas::drawBitmap(const TIEBitmap& bitmap, int x, int y) {
  if (bitmap.empty() || m_target.empty()) return;
  // sx and sy skip what lies left of or above the target: x = -10 with width 100 on a 50-wide
  // target gives sx = 10 and w = 50.
  const int sx = std::max(0, -x), sy = std::max(0, -y);
  const int w = std::min<std::int64_t>(bitmap.Width(), std::int64_t(m_target.Width()) - x) - sx;
  const int h = std::min<std::int64_t>(bitmap.Height(), std::int64_t(m_target.Height()) - y) - sy;
  if (w <= 0 || h <= 0) return;
  if (bitmap.PixelFormat() == ie24RGB) {
    m_target.copyRect(bitmap, sx, sy, w, h, x + sx, y + sy);
    return;
  }
  // Only the visible part is copied and converted, not the whole bitmap.
  TIEBitmap part(w, h, bitmap.PixelFormat());
  part.Palette() = bitmap.Palette();
  part.copyRect(bitmap, sx, sy, w, h, 0, 0);
  IEConvertPixelFormat(part, ie24RGB);
  m_target.copyRect(part, 0, 0, w, h, x + sx, y + sy);
}

void TIEBitmapCanvas::invertDashedRectangle(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x1 == x2 || y1 == y2 || m_target.empty()) return;
  // x2 and y2 are exclusive, so the outline runs along the last pixel inside.
  const int right = x2 - 1, bottom = y2 - 1;
  // n advances for every outline position, including those outside the target, so the dash pattern
  // runs on around corners and across clipped parts.
  long n = 0;  // position along the outline; dashes of 4 on, 4 off
  auto plot = [&](int x, int y) {
    if ((n++ & 7) < 4 && x >= 0 && y >= 0 && x < m_target.Width() && y < m_target.Height()) {
      std::uint8_t* p = m_target.Scanline(y) + static_cast<std::size_t>(x) * 3;
      p[0] = static_cast<std::uint8_t>(~p[0]), p[1] = static_cast<std::uint8_t>(~p[1]),
      p[2] = static_cast<std::uint8_t>(~p[2]);
    }
  };
  for (int x = x1; x <= right; ++x) plot(x, y1);
  for (int y = y1 + 1; y <= bottom; ++y) plot(right, y);
  // For a rectangle one row high or one column wide the return edges are skipped, so no pixel is
  // inverted twice and cancelled out.
  if (bottom > y1)
    for (int x = right - 1; x >= x1; --x) plot(x, bottom);
  if (right > x1)
    for (int y = bottom - 1; y > y1; --y) plot(x1, y);
}

TIEPrintPlacement IEPrintImage(TIEPrintCanvas& canvas, const TIEPrintPage& page, const TIEPrintParams& params,
                               const TIEBitmap& image, TIEImageResolution imageDpi, TResampleFilter reductionFilter,
                               std::size_t maxStripBytes) {
  if (image.empty()) return {};
  // The placement is returned so the caller knows where the image landed.
  const TIEPrintPlacement p = IEPlaceImage(page, params, image.Width(), image.Height(), imageDpi, reductionFilter);
  drawImage(canvas, p, params, image, reductionFilter, maxStripBytes);
  return p;
}

TIEPrintPage IEPreviewPrintImage(TIEBitmap& target, int maxWidth, int maxHeight, const TIEPrinterPage& printer,
                                 const TIEPrintParams& params, const TIEBitmap& image, TIEImageResolution imageDpi,
                                 TResampleFilter reductionFilter) {
  if (image.empty() || printer.PageWidth <= 0 || printer.PageHeight <= 0) return {};
  // The factors of 100 cancel: the page is scaled to fit maxWidth - 5 by maxHeight - 5; 4800 x
  // 6600 dots into 505 x 505 gives s = 500 / 6600 and a 363 x 500 miniature.
  const double s =
      std::min((maxWidth - 5) / (printer.PageWidth / 100.0), (maxHeight - 5) / (printer.PageHeight / 100.0)) / 100;
  const double w = printer.PageWidth * s, h = printer.PageHeight * s;
  // Also rejects a NaN scale.
  if (!(w >= 1 && h >= 1 && w < kIEMaxDimension + 1 && h < kIEMaxDimension + 1)) return {};
  target.allocate(static_cast<int>(w), static_cast<int>(h), ie24RGB);
  // A white sheet before anything is drawn.
  std::memset(target.bits(), 255, target.byteCount());
  TIEPrintPage page;
  page.dpix = static_cast<int>(printer.DpiX * s);
  page.dpiy = static_cast<int>(printer.DpiY * s);
  // A tiny miniature can truncate the scaled resolution to 0; the sheet then stays blank.
  if (page.dpix <= 0 || page.dpiy <= 0) return page;
  // Page inches come from the truncated pixel size and resolution, so placement in dots matches
  // the miniature exactly.
  page.PageWidth = static_cast<double>(target.Width()) / page.dpix;
  page.PageHeight = static_cast<double>(target.Height()) / page.dpiy;
  TIEBitmapCanvas canvas(target);
  // An image without a resolution prints one pixel a printer dot; the miniature must show the
  // same size, so it takes the printer's resolution, not its own scaled one.
  if (imageDpi.DpiX <= 1) imageDpi.DpiX = printer.DpiX;
  if (imageDpi.DpiY <= 1) imageDpi.DpiY = printer.DpiY;
  const TIEPrintPlacement p = IEPlaceImage(page, params, image.Width(), image.Height(), imageDpi, reductionFilter);
  drawImage(canvas, p, params, image, reductionFilter, kIEPrintStripBytes);
  int x1 = 0, y1 = 0;
  if (dots(page.dpix, params.MarginLeft, x1) && dots(page.dpiy, params.MarginTop, y1)) {
    // Right and bottom are computed in long double and drawn only when they fit an int.
    const long double r = target.Width() - params.MarginRight * static_cast<long double>(page.dpix);
    const long double b = target.Height() - params.MarginBottom * static_cast<long double>(page.dpiy);
    if (std::abs(r) < INT_MAX && std::abs(b) < INT_MAX)
      canvas.invertDashedRectangle(x1, y1, static_cast<int>(r), static_cast<int>(b));
  }
  return page;
}

}  // namespace pictaro
