#pragma once
// What the preview dialog's tests share: comparing pictures and waiting for the result pane.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cstdint>

#include "app/editing/PixelTesting.h"
#include "editing/FormPreviews.h"
#include "imaging/IEBitmap.h"

namespace pictaro::test {

// Every pixel differs from its neighbours, so that a shifted or partial write shows.
inline TIEBitmap gradient(int width, int height) {
  TIEBitmap b(width, height, ie24RGB);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = b.Scanline(y) + 3 * x;
      p[0] = static_cast<std::uint8_t>(x * 7 + y);
      p[1] = static_cast<std::uint8_t>(y * 5 + 40);
      p[2] = static_cast<std::uint8_t>((x + y) * 3 + 20);
    }
  return b;
}

// Waits until the result pane shows what the worker computed.
inline void waitForResult(TFormPreviews& d) {
  QSignalSpy shown(&d, &TFormPreviews::resultShown);
  ASSERT_TRUE(shown.wait(5000));
}

}  // namespace pictaro::test
