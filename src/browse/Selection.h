#pragma once
// Where the crop frame goes on a newly loaded image. Pure functions; the window carries them out
// on its preview.

namespace pictaro {

// A rectangle in image pixels, right and bottom exclusive (`CropFrame`).
struct TCropFrame {
  int X1 = 0;
  int Y1 = 0;
  int X2 = 0;
  int Y2 = 0;
  bool operator==(const TCropFrame&) const = default;
};

// The crop frame centred on a bitmap: `CropWidth` × `CropHeight` on a landscape image, swapped
// on a portrait or square one; X1 = (width − frame width) ÷ 2 truncated toward zero, likewise Y1.
// Not clamped: a frame larger than the image starts at a negative position.
TCropFrame centredCropFrame(int bitmapWidth, int bitmapHeight, int cropWidth, int cropHeight);

// The rectangle as the preview keeps it: left and top within 0 … size − 1, right and bottom
// within 0 … size.
TCropFrame clampToImage(const TCropFrame& frame, int bitmapWidth, int bitmapHeight);

// The frame placed on a newly loaded image, as the preview then reports it.
TCropFrame placeCropFrame(int bitmapWidth, int bitmapHeight, int cropWidth, int cropHeight);

}  // namespace pictaro
