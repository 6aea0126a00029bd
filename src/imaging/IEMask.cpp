/*
 * Keeps a selection as one byte per pixel plus an inclusive bounding box that only grows: every
 * add goes through grow, and clearing a pixel leaves the box alone. x2 < x1 marks the empty state,
 * which allocate and Empty restore with the box 0, 0, -1, -1.
 */
#include "imaging/IEMask.h"

#include <algorithm>
#include <cstring>

namespace pictaro {

void TIEMask::allocate(int width, int height) {
  m_width = std::max(0, width);
  m_height = std::max(0, height);
  m_bits.assign(static_cast<std::size_t>(m_width) * m_height, 0);
  m_x1 = m_y1 = 0;
  m_x2 = m_y2 = -1;
}

void TIEMask::Empty() {
  std::fill(m_bits.begin(), m_bits.end(), 0);
  m_x1 = m_y1 = 0;
  m_x2 = m_y2 = -1;
}

void TIEMask::grow(int x1, int y1, int x2, int y2) {
  // The empty box must be replaced, not joined, or min with its 0, 0 would drag every box to the
  // origin.
  if (IsEmpty()) {
    m_x1 = x1, m_y1 = y1, m_x2 = x2, m_y2 = y2;
    return;
  }
  m_x1 = std::min(m_x1, x1);
  m_y1 = std::min(m_y1, y1);
  m_x2 = std::max(m_x2, x2);
  m_y2 = std::max(m_y2, y2);
}

void TIEMask::SetPixel(int x, int y, bool selected) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  m_bits[index(x, y)] = selected ? 1 : 0;
  if (selected) grow(x, y, x, y);
  // Clearing a pixel leaves the box as it is: it stays a bound, as the frame needs.
}

void TIEMask::AddRect(int left, int top, int right, int bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, m_width);
  bottom = std::min(bottom, m_height);
  if (left >= right || top >= bottom) return;
  for (int y = top; y < bottom; ++y) std::memset(&m_bits[index(left, y)], 1, static_cast<std::size_t>(right - left));
  // Right and bottom are exclusive, so the box ends one before them. AddRect(-5, 2, 3, 4) on a 10
  // x 10 mask sets columns 0..2 of rows 2..3 and grows the box by (0, 2)-(2, 3).
  grow(left, top, right - 1, bottom - 1);
}

void TIEMask::AddEllipse(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
  const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
  int bx1 = m_width, by1 = m_height, bx2 = -1, by2 = -1;
  for (int y = std::max(top, 0); y < std::min(bottom, m_height); ++y) {
    const double dy = (y + 0.5 - cy) / ry;
    for (int x = std::max(left, 0); x < std::min(right, m_width); ++x) {
      const double dx = (x + 0.5 - cx) / rx;
      if (dx * dx + dy * dy <= 1.0) {
        m_bits[index(x, y)] = 1;
        bx1 = std::min(bx1, x), by1 = std::min(by1, y), bx2 = std::max(bx2, x), by2 = std::max(by2, y);
      }
    }
  }
  // bx2 stays -1 when no pixel inside the image passed the test, and then the box is left alone.
  if (bx2 >= 0) grow(bx1, by1, bx2, by2);
}

}  // namespace pictaro
