#pragma once
// TIEMask: the selection of a view as one bit per image pixel with an inclusive bounding box.
// Rectangles and ellipses are added into the same mask (several regions join as with SHIFT).

#include <cstdint>
#include <vector>

namespace pictaro {

class TIEMask {
 public:
  TIEMask() = default;
  TIEMask(int width, int height) { allocate(width, height); }

  // Sizes the mask to the image and empties it.
  void allocate(int width, int height);
  int Width() const { return m_width; }
  int Height() const { return m_height; }

  // Nothing selected.
  bool IsEmpty() const { return m_x2 < m_x1; }
  void Empty();

  // Adds the rectangle [left, right) x [top, bottom), clipped to the image.
  void AddRect(int left, int top, int right, int bottom);
  // Adds the ellipse inscribed in [left, right) x [top, bottom): the pixel (x, y) is in it when
  // ((x + 0.5 - cx) / rx)^2 + ((y + 0.5 - cy) / ry)^2 <= 1.
  void AddEllipse(int left, int top, int right, int bottom);
  void SetPixel(int x, int y, bool selected);
  bool GetPixel(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height && m_bits[index(x, y)]; }

  // Inclusive bounding box of the selected pixels; meaningless when IsEmpty().
  int X1() const { return m_x1; }
  int Y1() const { return m_y1; }
  int X2() const { return m_x2; }
  int Y2() const { return m_y2; }

  // A row of the mask as one byte per pixel (0 or 1).
  const std::uint8_t* Row(int y) const { return m_bits.data() + static_cast<std::size_t>(y) * m_width; }

 private:
  std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * m_width + x; }
  void grow(int x1, int y1, int x2, int y2);

  int m_width = 0;
  int m_height = 0;
  std::vector<std::uint8_t> m_bits;
  int m_x1 = 0, m_y1 = 0, m_x2 = -1, m_y2 = -1;
};

}  // namespace pictaro
