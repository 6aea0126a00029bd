/*
 * Keeps the resize dialog's four fields consistent. fill() loads them while m_updating is set, so
 * nothing is recomputed, and show() records the current size and aspect and clears the flag. From
 * then on, changed() recomputes the dependent fields. Every computed value goes through write(),
 * which hands it to the writer or, without one, clamps it and calls changed() itself. That nested
 * changed() only stores the position, because the outer call is still holding m_updating.
 */
#include "editing/ResizeFields.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pictaro {

namespace {

// Toward zero, and kept far inside int: the up-down limits the result anyway, and a value
// beyond int must not reach the conversion.
int truncated(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::clamp(std::trunc(value), -1.0e9, 1.0e9));
}

}  // namespace

void TResizeFields::fill(int currentWidth, int currentHeight) {
  m_updating = true;
  write(NewWidth, currentWidth);
  write(NewHeight, currentHeight);
  write(WidthPercent, 100);
  write(HeightPercent, 100);
}

void TResizeFields::show(int currentWidth, int currentHeight, bool keepAspect) {
  m_currentWidth = currentWidth;
  m_currentHeight = currentHeight;
  // A width of 0 gives an aspect of 0. A height computed from a width then becomes infinite, which
  // truncated() caps at 1e9 and the up-down at 32767.
  m_aspectRatio = currentHeight == 0 ? 1.0f : static_cast<float>(double(currentWidth) / double(currentHeight));
  m_keepAspect = keepAspect;
  m_updating = false;
}

void TResizeFields::write(TField field, int value) {
  if (m_writer)
    m_writer(field, value);
  else
    changed(field, std::clamp(value, kMinPosition, kMaxPosition));
}

// percent := trunc(size × 100 / current); no percentage of nothing.
void TResizeFields::writePercent(TField percent, TField size, int current) {
  if (current == 0) return;
  write(percent, truncated(double(m_positions[size]) * 100.0 / double(current)));
}

void TResizeFields::changed(TField field, int position) {
  m_positions[field] = position;
  if (m_updating) return;
  m_updating = true;
  const double aspect = m_aspectRatio;  // the single-precision value, widened
  switch (field) {
    case NewWidth:
      if (m_keepAspect) {
        // The height is written before its percent, so writePercent divides the position the
        // up-down settled on, after its clamp.
        write(NewHeight, truncated(double(m_positions[NewWidth]) / aspect));
        writePercent(HeightPercent, NewHeight, m_currentHeight);
      }
      writePercent(WidthPercent, NewWidth, m_currentWidth);
      break;
    case NewHeight:
      if (m_keepAspect) {
        write(NewWidth, truncated(double(m_positions[NewHeight]) * aspect));
        writePercent(WidthPercent, NewWidth, m_currentWidth);
      }
      writePercent(HeightPercent, NewHeight, m_currentHeight);
      break;
    case WidthPercent:
      // The product is taken in 64 bits before scaling. Take 50 % of 1600 x 1200 with the aspect
      // kept: the width is 800, the height is trunc(800 / 1.3333334) = 599, and the height percent
      // is trunc(599 × 100 / 1200) = 49.
      write(NewWidth, truncated(double(std::int64_t{m_positions[WidthPercent]} * m_currentWidth) * 0.01));
      if (m_keepAspect) {
        write(NewHeight, truncated(double(m_positions[NewWidth]) / aspect));
        writePercent(HeightPercent, NewHeight, m_currentHeight);
      }
      break;
    case HeightPercent:
      write(NewHeight, truncated(double(std::int64_t{m_positions[HeightPercent]} * m_currentHeight) * 0.01));
      if (m_keepAspect) {
        write(NewWidth, truncated(double(m_positions[NewHeight]) * aspect));
        writePercent(WidthPercent, NewWidth, m_currentWidth);
      }
      break;
  }
  // This is cleared only after every dependent write, so their echoes through changed() recompute
  // nothing.
  m_updating = false;
}

}  // namespace pictaro
