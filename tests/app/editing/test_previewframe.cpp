// The preview dialog's frame: the reduced copy sized to the result pane, computations that stop
// when a newer one comes, the working indication beside the result pane, the page values scaled
// to the copy, and OK's percentage with a Cancel that changes nothing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/ModalTesting.h"
#include "app/editing/PreviewTesting.h"
#include "app/editing/WindowlessEditHost.h"
#include "editing/FormPreviews.h"
#include "editing/PreviewCommands.h"
#include "editing/PreviewPages.h"
#include "editing/PreviewRenderer.h"
#include "imaging/Progress.h"
#include "imaging/ops/ColorAdjust.h"
#include "widgets/ImageView.h"

namespace pictaro {
namespace {

using test::whileOpen;

using test::gradient;
using test::samePixels;

// A computation held up until the test lets it go: it reports `percent` and then waits, as a
// slow page does between its rows. Other pages run as usual.
struct HeldPage {
  TPreviewEffect page;
  int percent = 40;
  std::atomic<bool> released{false};

  TPreviewRenderer::Apply apply() {
    return [this](TPreviewEffect p, const TPreviewValues& v, TIEBitmap& b) {
      if (p == page) {
        // Bounded, so that a computation nobody stops ends the test rather than hanging it.
        for (int i = 0; i < 5000 && !released; ++i) {
          IEProgress(percent, 100);
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      }
      IEApplyPreviewPage(p, v, b);
    };
  }
};

// ---- Values scaled to the reduced copy ------------------------------------------------------------

TEST(PreviewScale, SharpensWindowReachesAsFarOnTheCopyAsOnTheImage) {
  struct Case {
    int window;
    double scale;
    int expected;
  } cases[] = {
      {4, 1.0, 4},     // not reduced
      {5, 1.0, 5},     // an odd window keeps its own value
      {16, 0.25, 4},   // reach 8 -> 2
      {64, 0.5, 32},   // reach 32 -> 16
      {4, 0.1, 2},     // reach 2 -> at least 1: the window still takes neighbours
      {3, 0.2, 3},     // reach 1 stays 1
      {1, 0.2, 1},     // takes no neighbours at any scale
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window << " at " << c.scale);
    TPreviewValues v;
    v.sharpenWindow = c.window;
    v.sharpenAmplitude = 30;
    v.red = 17;
    const TPreviewValues scaled = IEPreviewValuesAtScale(v, c.scale);
    EXPECT_EQ(scaled.sharpenWindow, c.expected);
    // What is not measured in pixels stays.
    EXPECT_EQ(scaled.sharpenAmplitude, 30);
    EXPECT_EQ(scaled.red, 17);
  }
}

// ---- The worker ----------------------------------------------------------------------------------

TEST(PreviewRendererStop, ANewerRequestStopsTheRunningComputation) {
  auto source = std::make_shared<const TIEBitmap>(gradient(300, 200));
  TPreviewRenderer renderer;
  HeldPage held{peHSL};
  renderer.setApply(held.apply());
  QSignalSpy rendered(&renderer, &TPreviewRenderer::rendered);
  QSignalSpy stopped(&renderer, &TPreviewRenderer::stopped);

  renderer.request(source, peHSL, TPreviewValues{});
  ASSERT_TRUE(QTest::qWaitFor([&] { return renderer.percent() == 40; }, 5000));
  TPreviewValues values;
  values.red = 33;
  renderer.request(source, peRGB, values);
  ASSERT_TRUE(rendered.wait(5000));
  // The held computation was never let go: only the stop request ended it.
  EXPECT_FALSE(held.released);
  EXPECT_TRUE(stopped.count() == 1 || stopped.wait(1000));
  ASSERT_EQ(rendered.count(), 1);
  TIEBitmap expected = source->copy();
  IntensityRGBall(expected, 33, 0, 0);
  EXPECT_TRUE(samePixels(*rendered[0][0].value<std::shared_ptr<TIEBitmap>>(), expected));
  EXPECT_FALSE(renderer.busy());
}

// ---- The dialog ----------------------------------------------------------------------------------

class PreviewFrame : public testing::Test {
 protected:
  void load(int width, int height) { host.view.Bitmap = gradient(width, height); }

  WindowlessEditHost host;
  TPreviewCommands commands{host};
};

// The result pane's inside in device pixels.
QSize paneOf(TFormPreviews& d) {
  return d.ImageViewResult->contentsRect().size() * d.ImageViewResult->devicePixelRatioF();
}

// The shown copy fits the pane and touches it on one side.
void expectFitsThePane(TFormPreviews& d) {
  const TIEBitmap& shown = d.ImageViewResult->Bitmap();
  const QSize pane = paneOf(d);
  EXPECT_LE(shown.Width(), pane.width());
  EXPECT_LE(shown.Height(), pane.height());
  EXPECT_TRUE(std::abs(shown.Width() - pane.width()) <= 1 || std::abs(shown.Height() - pane.height()) <= 1)
      << shown.Width() << "x" << shown.Height() << " in " << pane.width() << "x" << pane.height();
}

TEST_F(PreviewFrame, TheReducedCopyFollowsThePaneWhenTheResizeSettles) {
  load(2000, 1500);
  whileOpen<TFormPreviews>([&] { commands.DoPreviews({peRGB}); },
                           [](TFormPreviews& d) {
                             expectFitsThePane(d);
                             const int before = d.ImageViewResult->Bitmap().Width();
                             EXPECT_DOUBLE_EQ(d.previewScale(), before / 2000.0);
                             // A result on the pane is computed again on the new copy.
                             d.TrackBarRed->setValue(50);
                             QSignalSpy shown(&d, &TFormPreviews::resultShown);
                             ASSERT_TRUE(shown.wait(5000));

                             d.resize(d.width() + 300, d.height() + 200);
                             // Not at once: the copy is made when the resize has rested.
                             QApplication::processEvents();
                             EXPECT_EQ(d.ImageViewResult->Bitmap().Width(), before);
                             ASSERT_TRUE(shown.wait(5000));
                             expectFitsThePane(d);
                             EXPECT_GT(d.ImageViewResult->Bitmap().Width(), before);
                             TIEBitmap expected = d.ImageViewSource->Bitmap().copy();
                             EXPECT_EQ(expected.Width(), d.ImageViewResult->Bitmap().Width());
                             IntensityRGBall(expected, 50, 0, 0);
                             EXPECT_TRUE(samePixels(d.ImageViewResult->Bitmap(), expected));
                             // Both panes still at the same zoom.
                             EXPECT_DOUBLE_EQ(d.ImageViewSource->Zoom(), d.ImageViewResult->Zoom());
                             d.BitBtnCancel->click();
                           });
}

TEST_F(PreviewFrame, ASmallPictureIsNeverEnlarged) {
  load(120, 90);
  whileOpen<TFormPreviews>([&] { commands.DoPreviews({peRGB}); },
                           [](TFormPreviews& d) {
                             EXPECT_EQ(d.ImageViewResult->Bitmap().Width(), 120);
                             EXPECT_EQ(d.ImageViewResult->Bitmap().Height(), 90);
                             EXPECT_DOUBLE_EQ(d.previewScale(), 1.0);
                             d.BitBtnCancel->click();
                           });
}

TEST_F(PreviewFrame, ASlowComputationShowsThatItWorksUntilItsResultIsShown) {
  load(400, 300);
  HeldPage held{peHSL, 40};
  whileOpen<TFormPreviews>([&] { commands.DoPreviews({peHSL}); },
                           [&](TFormPreviews& d) {
                             d.renderer().setApply(held.apply());
                             EXPECT_FALSE(d.LabelWorking->isVisible());
                             d.TrackBarHSLHue->setValue(30);
                             // Not at once: a quick result never shows it.
                             EXPECT_FALSE(d.LabelWorking->isVisible());
                             ASSERT_TRUE(QTest::qWaitFor([&] { return d.LabelWorking->isVisible(); }, 5000));
                             EXPECT_TRUE(d.ProgressPreview->isVisible());
                             EXPECT_TRUE(QTest::qWaitFor([&] { return d.ProgressPreview->value() == 40; }, 5000));
                             // The hand moves on: still working, for the newer request.
                             d.TrackBarHSLHue->setValue(60);
                             EXPECT_TRUE(d.LabelWorking->isVisible());

                             QSignalSpy shown(&d, &TFormPreviews::resultShown);
                             held.released = true;
                             ASSERT_TRUE(shown.wait(5000));
                             EXPECT_FALSE(d.LabelWorking->isVisible());
                             EXPECT_FALSE(d.ProgressPreview->isVisible());
                             TIEBitmap expected = d.ImageViewSource->Bitmap().copy();
                             HSLvar(expected, 60, 0, 0);
                             EXPECT_TRUE(samePixels(d.ImageViewResult->Bitmap(), expected));
                             d.BitBtnCancel->click();
                           });
}

// Presses the Cancel button of the whole-picture progress box, as a person does, once it shows a
// percentage under way; `seen` gets that percentage and `parent` the window the box is over.
struct ProgressCanceller {
  int seen = -1;
  QWidget* parent = nullptr;
  QTimer timer;
  ProgressCanceller() {
    QObject::connect(&timer, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QProgressDialog*>(w); box && box->objectName() == "ProgressApply") {
          EXPECT_EQ(box->maximum(), 100);
          if (box->value() > 0) {
            seen = box->value();
            parent = box->parentWidget();
            box->findChild<QPushButton*>()->click();
            timer.stop();
          }
        }
    });
  }
  void start() { timer.start(5); }
};

TEST_F(PreviewFrame, CancellingOkPartWayLeavesThePictureAndNoUndoEntry) {
  // HSL takes a good part of a second on six megapixels: long enough to be seen under way.
  load(3000, 2000);
  const TIEBitmap before = host.view.Bitmap.copy();
  ProgressCanceller canceller;
  whileOpen<TFormPreviews>([&] { commands.DoPreviews({peHSL}); },
                           [&](TFormPreviews& d) {
                             d.CheckBoxLockPreview->click();  // no pane computations in the way
                             d.TrackBarHSLHue->setValue(90);
                             canceller.start();
                             d.BitBtnOk->click();
                           });
  EXPECT_GT(canceller.seen, 0);
  EXPECT_LT(canceller.seen, 100);
  EXPECT_TRUE(samePixels(host.view.Bitmap, before));
  EXPECT_FALSE(host.proc.CanUndo());
}

// "<<" on a large picture works as long as OK: the same worker and progress box, over the dialog,
// and its Cancel leaves the dialog's source as it was.
TEST_F(PreviewFrame, CopyingTheResultBackWorksAwayFromTheWindowAndCanBeCancelled) {
  load(3000, 2000);
  const TIEBitmap before = host.view.Bitmap.copy();
  ProgressCanceller canceller;
  whileOpen<TFormPreviews>([&] { commands.DoPreviews({peHSL}); },
                           [&](TFormPreviews& d) {
                             d.CheckBoxLockPreview->click();
                             d.TrackBarHSLHue->setValue(90);
                             canceller.start();
                             d.BtnCopyResult->click();
                             EXPECT_EQ(canceller.parent, &d);
                             EXPECT_TRUE(samePixels(d.source(), before));
                             EXPECT_EQ(d.TrackBarHSLHue->value(), 90);  // nothing was reset
                             d.BitBtnCancel->click();
                           });
  EXPECT_GT(canceller.seen, 0);
  EXPECT_LT(canceller.seen, 100);
  EXPECT_TRUE(samePixels(host.view.Bitmap, before));
}

}  // namespace
}  // namespace pictaro
