#pragma once
// Placing an image on a printed page: the geometry, rounding, filter choice and gamma shared
// by the printout and its on-screen miniature, as pure functions over a small drawing
// interface. The printing window supplies a canvas over the printer; the preview draws into a
// TIEBitmap through TIEBitmapCanvas. Lengths are in inches, device positions in dots.
//
// Choices of this module:
//  - A page without a resolution (dpix or dpiy of 0 or less) gets nothing drawn.
//  - A device rectangle of zero or negative width or height gets nothing drawn; this covers the
//    fit modes when the margins leave no area, and any size that does not fit in 32 bits.
//  - The filter path hands the canvas 24-bit strips (any working format is converted). The
//    no-filter path hands it the image itself for ie1g, ie8p, ie8g and ie24RGB, otherwise a
//    24-bit copy: the formats a device-independent bitmap holds. The alpha channel is not printed.
//  - The miniature outlines the margins with dashes of 4 inverted and 4 untouched pixels along
//    the outline, clockwise from the top-left corner.
// Everything runs on the caller's thread.

#include <array>
#include <cstddef>
#include <cstdint>

#include "imaging/IEBitmap.h"
#include "imaging/ops/Resample.h"

namespace pictaro {

enum TIEVerticalPos : std::uint8_t { ievpTOP = 0, ievpCENTER = 1, ievpBOTTOM = 2 };
enum TIEHorizontalPos : std::uint8_t { iehpLEFT = 0, iehpCENTER = 1, iehpRIGHT = 2 };
enum TIESize : std::uint8_t { iesNORMAL = 0, iesFITTOPAGE = 1, iesFITTOPAGESTRETCH = 2, iesSPECIFIEDSIZE = 3 };

// The device page: resolution in dots per inch and printable size in inches.
struct TIEPrintPage {
  int dpix = 0;
  int dpiy = 0;
  double PageWidth = 0;
  double PageHeight = 0;
};

// The page of a device whose printable area is widthDots x heightDots.
TIEPrintPage IEPrintPageOf(int widthDots, int heightDots, int dpix, int dpiy);

// What the print dialog and the print jobs choose.
struct TIEPrintParams {
  double MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
  TIEVerticalPos VerticalPos = ievpTOP;
  TIEHorizontalPos HorizontalPos = iehpLEFT;
  TIESize SizeMode = iesNORMAL;
  double SpecWidth = 0, SpecHeight = 0;  // for iesSPECIFIEDSIZE
  double GammaValue = 1;                 // 1 (and 0) leave the colours alone
};

// Dots per inch of the image; 0 or 1 means unknown (iesNORMAL then prints one pixel per dot).
struct TIEImageResolution {
  int DpiX = 0;
  int DpiY = 0;
};

// The resolution iesNORMAL prints at: that of the view showing the image, or, for an image not
// shown in a view (null), the DpiX / DpiY of the last file read.
inline TIEImageResolution IEImageResolutionForPrint(const TIEImageResolution* view, int fileDpiX, int fileDpiY) {
  return view ? *view : TIEImageResolution{fileDpiX, fileDpiY};
}

struct TIEDeviceRect {
  int left = 0, top = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const TIEDeviceRect&, const TIEDeviceRect&) = default;
};

struct TIEPrintPlacement {
  TIEDeviceRect rect;      // in device dots; not clipped to the page
  bool useFilter = false;  // drawn smaller than the image, through the reduction filter
};

// Where a W x H image goes on the page.
TIEPrintPlacement IEPlaceImage(const TIEPrintPage& page, const TIEPrintParams& params, int imageWidth, int imageHeight,
                               TIEImageResolution imageDpi, TResampleFilter reductionFilter = rfFastLinear);

// g[j] = 255 * (j / 255) ^ (1 / gamma), rounded half to even and limited to 0 .. 255.
std::array<std::uint8_t, 256> IEPrintGammaTable(double gamma);

// The largest transfer to the device in one strip, and the rows of a strip of 24-bit rows of
// `width` pixels (each padded to 4 bytes) within it: at least one.
constexpr std::size_t kIEPrintStripBytes = 40 * 1048576;
int IEPrintStripRows(int width, std::size_t maxBytes = kIEPrintStripBytes);

// What the placement draws on. A printer canvas implements it over the platform's printing;
// coordinates are device dots and may lie outside the page (the device clips).
class TIEPrintCanvas {
 public:
  virtual ~TIEPrintCanvas() = default;
  // The whole bitmap stretched into `rect`, each dot taking one source pixel (no averaging).
  virtual void drawBitmapStretched(const TIEBitmap& bitmap, const TIEDeviceRect& rect) = 0;
  // An ie24RGB bitmap unscaled, its top-left pixel at (x, y).
  virtual void drawBitmap(const TIEBitmap& bitmap, int x, int y) = 0;
  // Inverts a dashed one-pixel outline of the rectangle [x1, x2) x [y1, y2), no fill.
  virtual void invertDashedRectangle(int x1, int y1, int x2, int y2) = 0;
};

// A canvas over an ie24RGB bitmap, clipping to it; the stretch takes the source pixel under the
// centre of each target pixel.
class TIEBitmapCanvas : public TIEPrintCanvas {
 public:
  explicit TIEBitmapCanvas(TIEBitmap& target) : m_target(target) {}
  void drawBitmapStretched(const TIEBitmap& bitmap, const TIEDeviceRect& rect) override;
  void drawBitmap(const TIEBitmap& bitmap, int x, int y) override;
  void invertDashedRectangle(int x1, int y1, int x2, int y2) override;

 private:
  TIEBitmap& m_target;
};

// Draws `image` on the page: reduced through `reductionFilter` into a working image of the
// device rectangle's size and sent in strips of at most `maxStripBytes`, or handed to the
// device to stretch. Returns the placement (nothing was drawn when its rectangle is empty or
// the image is). Throws IEError when the working image would exceed the engine's limits.
TIEPrintPlacement IEPrintImage(TIEPrintCanvas& canvas, const TIEPrintPage& page, const TIEPrintParams& params,
                               const TIEBitmap& image, TIEImageResolution imageDpi,
                               TResampleFilter reductionFilter = rfFastLinear,
                               std::size_t maxStripBytes = kIEPrintStripBytes);

// The printer as the miniature sees it: page size in device pixels and resolution.
struct TIEPrinterPage {
  int PageWidth = 0, PageHeight = 0;
  int DpiX = 0, DpiY = 0;
};

// Makes `target` a miniature of the printed page, at most maxWidth - 5 x maxHeight - 5 pixels:
// 24-bit, white, the image placed as IEPrintImage places it, the margins outlined. Returns the
// miniature's page (its scaled resolutions and size in inches). Leaves the target untouched
// when there is no image or the miniature would have no pixels; when a scaled resolution is 0
// the miniature is a white page only.
TIEPrintPage IEPreviewPrintImage(TIEBitmap& target, int maxWidth, int maxHeight, const TIEPrinterPage& printer,
                                 const TIEPrintParams& params, const TIEBitmap& image, TIEImageResolution imageDpi,
                                 TResampleFilter reductionFilter = rfFastLinear);

}  // namespace pictaro
