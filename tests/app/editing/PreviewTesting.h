#pragma once
// What the preview dialog's tests share: comparing pictures and waiting for the result pane.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <algorithm>

#include "editing/FormPreviews.h"
#include "imaging/IEBitmap.h"

namespace pictaro::test {

// Same size, format and 24-bit pixels.
inline bool samePixels(const TIEBitmap& a, const TIEBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (!std::equal(a.Scanline(y), a.Scanline(y) + a.Width() * 3, b.Scanline(y))) return false;
  return true;
}

// Waits until the result pane shows what the worker computed.
inline void waitForResult(TFormPreviews& d) {
  QSignalSpy shown(&d, &TFormPreviews::resultShown);
  ASSERT_TRUE(shown.wait(5000));
}

}  // namespace pictaro::test
