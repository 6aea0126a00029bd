#pragma once
// What the preview dialog's tests share: comparing pictures and waiting for the result pane.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/editing/PixelTesting.h"
#include "editing/FormPreviews.h"
#include "imaging/IEBitmap.h"

namespace pictaro::test {

// Waits until the result pane shows what the worker computed.
inline void waitForResult(TFormPreviews& d) {
  QSignalSpy shown(&d, &TFormPreviews::resultShown);
  ASSERT_TRUE(shown.wait(5000));
}

}  // namespace pictaro::test
