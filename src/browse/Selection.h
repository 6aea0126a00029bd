#pragma once
// The two rectangle conventions of the preview's selection, and where the crop frame goes on a
// newly loaded image. Pure functions; the window carries them out on its preview.
//
// The preview takes a rectangle with the right and bottom exclusive (`Select`) but reports its
// selection with them inclusive (`GetSelX2`, `GetSelY2`). Each convention has its own type, and
// crossing from one to the other goes through toSelectRect / toCropFrame only.

namespace pictaro {

// A rectangle in image pixels, right and bottom exclusive: what `Select` takes.
struct TSelectRect {
  int X1 = 0;
  int Y1 = 0;
  int X2 = 0;
  int Y2 = 0;
  bool operator==(const TSelectRect&) const = default;
};

// A rectangle in image pixels, right and bottom inclusive: the preview's selection as it reports
// it, and the window's `CropFrame`.
struct TCropFrame {
  int X1 = 0;
  int Y1 = 0;
  int X2 = 0;
  int Y2 = 0;
  bool operator==(const TCropFrame&) const = default;
};

constexpr TSelectRect toSelectRect(const TCropFrame& frame) { return {frame.X1, frame.Y1, frame.X2 + 1, frame.Y2 + 1}; }
constexpr TCropFrame toCropFrame(const TSelectRect& rect) { return {rect.X1, rect.Y1, rect.X2 - 1, rect.Y2 - 1}; }

// The crop frame centred on a bitmap: `CropWidth` × `CropHeight` on a landscape image, swapped
// on a portrait or square one; X1 = (width − frame width) ÷ 2 truncated toward zero, likewise Y1.
// Not clamped: a frame larger than the image starts at a negative position.
TSelectRect centredCropRect(int bitmapWidth, int bitmapHeight, int cropWidth, int cropHeight);

// The rectangle as the preview keeps it after `Select`: left and top within 0 … size − 1, right
// and bottom within 0 … size.
TSelectRect clampToImage(const TSelectRect& rect, int bitmapWidth, int bitmapHeight);

// The frame placed on a newly loaded image, as the preview then reports it.
TCropFrame placeCropFrame(int bitmapWidth, int bitmapHeight, int cropWidth, int cropHeight);

}  // namespace pictaro
