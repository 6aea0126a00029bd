// The preview dialog: what each page does to a bitmap, the worker that keeps only the newest
// result, and the dialog driven through its controls over a window-less preview.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <functional>

#include "app/ModalTesting.h"
#include "app/editing/PreviewTesting.h"
#include "app/editing/WindowlessEditHost.h"
#include "editing/FormPreviews.h"
#include "editing/PreviewCommands.h"
#include "editing/PreviewPages.h"
#include "editing/PreviewRenderer.h"
#include "imaging/ops/ColorAdjust.h"
#include "imaging/ops/Effects.h"
#include "shell/LangChanger.h"
#include "widgets/ImageView.h"

namespace pictaro {
namespace {

using test::gradient;
using test::samePixels;

// ---- The pages without a window ------------------------------------------------------------------

struct PageCase {
  const char* what;
  TPreviewEffect page;
  std::function<void(TPreviewValues&)> set;
  // The operations pictaro-cli runs for the same values.
  std::function<void(TIEBitmap&)> engine;
};

// Each case runs the page on one copy and its engine calls on another. The result must match the
// engine and also differ from the source, so a page that does nothing cannot pass against engine
// calls that do nothing.
TEST(PreviewPages, EachPageRunsTheEngineOperationsWithItsValues) {
  const PageCase cases[] = {
      {"contrast around the mean, then brightness", peContrast,
       [](TPreviewValues& v) { v.contrast = 35, v.brightness = -20, v.meanR = 90, v.meanG = 100, v.meanB = 110; },
       [](TIEBitmap& b) {
         // The contrast pivots on the means given in the values (90, 100, 110), not on means
         // measured from the bitmap, so the page must pass the stored means through.
         ContrastRGB(b, 35, 90, 100, 110);
         // Brightness comes after contrast, as one equal offset on all three channels; swapping
         // the two calls gives different pixels.
         IntensityRGBall(b, -20, -20, -20);
       }},
      {"HSV", peHSV, [](TPreviewValues& v) { v.hsvHue = 40, v.hsvSaturation = -30, v.hsvValue = 10; },
       [](TIEBitmap& b) { HSVvar(b, 40, -30, 10); }},
      {"HSL", peHSL, [](TPreviewValues& v) { v.hslHue = -120, v.hslSaturation = 25, v.hslLuminosity = -5; },
       [](TIEBitmap& b) { HSLvar(b, -120, 25, -5); }},
      {"RGB", peRGB, [](TPreviewValues& v) { v.red = 200, v.green = -255, v.blue = 3; },
       [](TIEBitmap& b) { IntensityRGBall(b, 200, -255, 3); }},
      {"gamma is the track bar's position in tenths, on the checked channels", peGamma,
       [](TPreviewValues& v) { v.gammaPosition = 25, v.gammaGreen = false; },
       [](TIEBitmap& b) {
         // gammaPosition 25 in tenths gives 2.5; the flags are red, green, blue, so clearing
         // gammaGreen clears the middle one.
         GammaCorrect(b, 2.5, {true, false, true});
       }},
      {"sharpen", peSharpen, [](TPreviewValues& v) { v.sharpenAmplitude = 30, v.sharpenWindow = 5; },
       [](TIEBitmap& b) { Sharpen(b, 30, 5); }},
  };
  // One shared source; every case works on its own copies, so no case sees another's changes.
  const TIEBitmap source = gradient(41, 29);
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.what);
    TPreviewValues values;
    c.set(values);
    TIEBitmap page = source.copy(), engine = source.copy();
    IEApplyPreviewPage(c.page, values, page);
    c.engine(engine);
    EXPECT_TRUE(samePixels(page, engine));
    EXPECT_FALSE(samePixels(page, source));
  }
}

TEST(PreviewPages, StartValuesLeaveTheImageAsItIs) {
  // HSV is left out: its 0 .. 99 scale moves colours even with no offset.
  const TIEBitmap source = gradient(23, 17);
  TPreviewValues values;
  // The contrast page pivots on the means held in the values, so they are taken from this source
  // first; otherwise the default means could shift pixels even at contrast 0.
  IESetContrastMean(values, source);
  for (TPreviewEffect page : {peContrast, peHSL, peRGB, peGamma}) {
    SCOPED_TRACE(IEPreviewPageCaption(page));
    TIEBitmap b = source.copy();
    IEApplyPreviewPage(page, values, b);
    EXPECT_TRUE(samePixels(b, source));
  }
}

// Gamma 2.0 (position 20) on red alone: the test expects red to go from 64 to 128, with green and
// blue left at 64 because their flags are cleared.
TEST(PreviewPages, GammaTwentyOnRedAlone) {
  TIEBitmap b(1, 1, ie24RGB);
  // Pixel bytes run blue, green, red, so p[2] is red, the channel checked against 128.
  std::uint8_t* p = b.Scanline(0);
  p[0] = p[1] = p[2] = 64;
  TPreviewValues values;
  values.gammaPosition = 20;
  values.gammaGreen = values.gammaBlue = false;
  IEApplyPreviewPage(peGamma, values, b);
  EXPECT_EQ(p[2], 128);
  EXPECT_EQ(p[1], 64);
  EXPECT_EQ(p[0], 64);
}

TEST(PreviewPages, PageSets) {
  const TPreviewEffects all = IEAllColorAdjustPages();
  // The colour-adjust set includes equalize, FFT and sharpen but leaves out rotate and the user
  // filter.
  EXPECT_TRUE(all.contains(peEqualize) && all.contains(peFFT) && all.contains(peSharpen));
  EXPECT_FALSE(all.contains(peRotate) || all.contains(peUserFilt));
  // Every page of the command is built.
  EXPECT_EQ(all & IEBuiltPreviewPages(), all);
}

// ---- The worker ----------------------------------------------------------------------------------

TEST(PreviewRenderer, OnlyTheNewestRequestIsShown) {
  // After the loop, busy() must still be true, so the twenty requests have to queue up behind work
  // that is still running.
  auto source = std::make_shared<const TIEBitmap>(gradient(600, 400));
  TPreviewRenderer renderer;
  std::vector<std::shared_ptr<TIEBitmap>> shown;
  // Records every result the renderer delivers, so the count shows how many requests survived.
  QObject::connect(&renderer, &TPreviewRenderer::rendered,
                   [&](std::shared_ptr<TIEBitmap> result) { shown.push_back(std::move(result)); });
  TPreviewValues values;
  // Twenty requests in a row; only the one with red 20 may reach the slot, as each newer request
  // replaces the one before it.
  for (int red = 1; red <= 20; ++red) {
    values.red = red;
    renderer.request(source, peRGB, values);
  }
  EXPECT_TRUE(renderer.busy());
  // The result reaches the slot only once events are processed, so it waits for the worker first
  // and then runs the event loop before counting.
  renderer.waitForDone();
  QApplication::processEvents();
  ASSERT_EQ(shown.size(), 1u);
  TIEBitmap expected = source->copy();
  // The one result delivered must be red 20 alone, not the earlier values added up.
  IntensityRGBall(expected, 20, 0, 0);
  EXPECT_TRUE(samePixels(*shown[0], expected));
  EXPECT_FALSE(renderer.busy());

  // Cancelled: the result still to come is dropped.
  renderer.request(source, peRGB, values);
  // Cancel comes straight after a request. After waiting and processing events the count must
  // still be 1, so the pending result was dropped.
  renderer.cancel();
  renderer.waitForDone();
  QApplication::processEvents();
  EXPECT_EQ(shown.size(), 1u);
}

// ---- The dialog over a window-less preview -----------------------------------------------------------

using test::waitForResult;
using test::whileOpen;

// Fixture: a window-less host that owns the view bitmap and the undo processor, and the preview
// commands built on it.
class PreviewDialog : public testing::Test {
 protected:
  void load(int width, int height) { host.view.Bitmap = gradient(width, height); }

  // host is declared before commands, so it is built first; commands takes it in its initializer.
  WindowlessEditHost host;
  TPreviewCommands commands{host};
};

TEST_F(PreviewDialog, TheResultPaneFollowsTheControlsWhileLocked) {
  load(1000, 700);
  // The first callable opens the dialog through the command; the second drives it and must end it
  // with OK or Cancel.
  whileOpen<TFormPreviews>([&] { commands.DoPreviews({peRGB}); },
                           [](TFormPreviews& d) {
                             EXPECT_EQ(d.windowTitle(), "Previews");
                             EXPECT_EQ(d.PageControl1->count(), 1);
                             EXPECT_EQ(d.PageControl1->tabText(0), "RGB");
                             EXPECT_TRUE(d.CheckBoxLockPreview->isChecked());
                             // The panes show the reduced copy, side by side and alike.
                             const TIEBitmap& shown = d.ImageViewResult->Bitmap();
                             // The panes show a reduced copy narrower than 1000, with the aspect
                             // ratio kept to within 0.01 of 1000:700.
                             EXPECT_LT(shown.Width(), 1000);
                             EXPECT_NEAR(double(shown.Width()) / shown.Height(), 1000.0 / 700, 0.01);
                             // A snapshot of the reduced source, before any control moves, that
                             // later expectations are built from.
                             const TIEBitmap before = shown.copy();

                             // Locked: every change shows by itself; the source stays.
                             d.TrackBarRed->setValue(60);
                             // With the lock on, moving a control starts a render at once, so a
                             // preview is pending before any wait.
                             EXPECT_TRUE(d.previewPending());
                             waitForResult(d);
                             TIEBitmap expected = before.copy();
                             IntensityRGBall(expected, 60, 0, 0);
                             EXPECT_TRUE(samePixels(d.ImageViewResult->Bitmap(), expected));
                             EXPECT_TRUE(samePixels(d.ImageViewSource->Bitmap(), before));

                             // Not locked: a moved control waits for Preview.
                             d.CheckBoxLockPreview->click();
                             d.TrackBarBlue->setValue(-90);
                             QApplication::processEvents();
                             EXPECT_FALSE(d.previewPending());
                             EXPECT_TRUE(samePixels(d.ImageViewResult->Bitmap(), expected));
                             // Preview renders every current value from the unchanged source: red
                             // 60 and blue -90 together on before, not blue stacked on the earlier
                             // result.
                             d.BtnPreview->click();
                             waitForResult(d);
                             expected = before.copy();
                             IntensityRGBall(expected, 60, 0, -90);
                             EXPECT_TRUE(samePixels(d.ImageViewResult->Bitmap(), expected));
                             d.BitBtnCancel->click();
                           });
}

// Sends a press and then a release at `at`; the buttons held are set only on the press, as a real
// click would report them.
void click(QWidget* target, QPoint at, Qt::MouseButton button) {
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button,
                      type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }
}

TEST_F(PreviewDialog, BothPanesShowTheSamePlaceAtTheSameZoom) {
  load(1000, 700);
  whileOpen<TFormPreviews>([&] { commands.DoPreviews({peHSL}); },
                           [](TFormPreviews& d) {
                             TImageView& source = *d.ImageViewSource;
                             TImageView& result = *d.ImageViewResult;
                             EXPECT_DOUBLE_EQ(source.Zoom(), result.Zoom());
                             const double fitted = source.Zoom();
                             // Two clicks zoom the source in past 100 %; the result follows.
                             click(source.viewport(), source.viewport()->rect().center(), Qt::LeftButton);
                             click(source.viewport(), QPoint(10, 10), Qt::LeftButton);
                             EXPECT_GT(source.Zoom(), fitted);
                             EXPECT_DOUBLE_EQ(result.Zoom(), source.Zoom());
                             EXPECT_EQ(result.horizontalScrollBar()->value(), source.horizontalScrollBar()->value());
                             EXPECT_EQ(result.verticalScrollBar()->value(), source.verticalScrollBar()->value());
                             // A fatal check, so that the scroll to 20 below is within the bar's
                             // range.
                             ASSERT_GT(result.horizontalScrollBar()->maximum(), 20);
                             // Scrolling the result scrolls the source; zooming it out zooms both.
                             result.horizontalScrollBar()->setValue(20);
                             result.verticalScrollBar()->setValue(5);
                             EXPECT_EQ(source.horizontalScrollBar()->value(), 20);
                             EXPECT_EQ(source.verticalScrollBar()->value(), 5);
                             // A right click on the result zooms out, and the source follows the
                             // same zoom.
                             click(result.viewport(), QPoint(30, 30), Qt::RightButton);
                             EXPECT_DOUBLE_EQ(source.Zoom(), result.Zoom());
                             EXPECT_LT(result.Zoom(), 100.0 * 1.5);
                             d.BitBtnCancel->click();
                           });
}

TEST_F(PreviewDialog, OkRunsThePageOnTheWholeImageWithOneUndoEntry) {
  load(900, 650);
  const TIEBitmap before = host.view.Bitmap.copy();
  whileOpen<TFormPreviews>([&] { commands.DoPreviews(IEAllColorAdjustPages()); },
                           [](TFormPreviews& d) {
                             // The full colour-adjust set builds eight tabs.
                             EXPECT_EQ(d.PageControl1->count(), 8);
                             // The gamma track bar's parent is its tab, so this makes gamma the
                             // current page, the one OK applies.
                             d.PageControl1->setCurrentWidget(d.TrackBarGamma->parentWidget());
                             d.TrackBarGamma->setValue(23);
                             // The click clears the blue flag, leaving red and green on.
                             d.CheckBoxGammaBlue->click();
                             // A control of another page is not applied.
                             d.TrackBarRed->setValue(100);
                             d.BitBtnOk->click();
                           });
  TIEBitmap expected = before.copy();
  // Position 23 is gamma 2.3, on red and green only; the red 100 set on the RGB page is not
  // applied.
  GammaCorrect(expected, 2.3, {true, true, false});
  EXPECT_TRUE(samePixels(host.view.Bitmap, expected));
  // OK leaves exactly one undo entry, and undoing it gives back the image as it was before.
  EXPECT_EQ(host.proc.UndoCount(), 1);
  host.proc.Undo();
  EXPECT_TRUE(samePixels(host.view.Bitmap, before));
}

TEST_F(PreviewDialog, TheHSVPageShowsTheMeanColourAndWhatTheValuesMakeOfIt) {
  // One colour all over: its mean is itself.
  host.view.Bitmap = TIEBitmap(40, 30, ie24RGB);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      std::uint8_t* p = host.view.Bitmap.Scanline(y) + 3 * x;
      // Bytes are blue, green, red, so the colour is red c0, green 40, blue 20, which names as
      // "#c04020".
      p[0] = 0x20, p[1] = 0x40, p[2] = 0xc0;
    }
  whileOpen<TFormPreviews>([&] { commands.DoPreviews({peHSV}); },
                           [](TFormPreviews& d) {
                             EXPECT_EQ(d.ShapeHSVBase->text(), "#c04020");
                             d.TrackBarHSVHue->setValue(120);
                             // The base swatch shows the source's mean, so moving the hue leaves
                             // it unchanged.
                             EXPECT_EQ(d.ShapeHSVBase->text(), "#c04020");
                             TIEBitmap pixel(1, 1, ie24RGB);
                             std::uint8_t* p = pixel.Scanline(0);
                             p[0] = 0x20, p[1] = 0x40, p[2] = 0xc0;
                             // The new swatch must equal the engine's HSVvar on that one pixel
                             // with hue 120.
                             HSVvar(pixel, 120, 0, 0);
                             EXPECT_EQ(d.ShapeHSVNew->text(), QColor(p[2], p[1], p[0]).name());
                             // Red turned a third of the way round is green.
                             EXPECT_GT(p[1], p[2]);
                             d.BitBtnCancel->click();
                           });
}

TEST_F(PreviewDialog, CancelWhileOkWorksChangesNothing) {
  // A 3000x2000 image, so the whole-image work behind OK lasts long enough for the progress box to
  // appear.
  load(3000, 2000);
  const TIEBitmap before = host.view.Bitmap.copy();
  // Cancels the progress box as soon as it exists, before the work can be taken.
  QTimer canceller;
  bool cancelled = false;
  // Looks through the top-level widgets for the progress box named "ProgressApply", clicks its
  // first push button, and then stops polling.
  QObject::connect(&canceller, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QProgressDialog*>(w); box && box->objectName() == "ProgressApply") {
        box->findChild<QPushButton*>()->click();
        cancelled = true;
        canceller.stop();
      }
  });
  whileOpen<TFormPreviews>([&] { commands.DoPreviews({peHSL}); },
                           [&](TFormPreviews& d) {
                             d.TrackBarHSLHue->setValue(90);
                             // Started just before OK, at a 1 ms interval, so it fires while OK's
                             // work is still under way.
                             canceller.start(1);
                             d.BitBtnOk->click();
                           });
  // The cancel happened, and it left the image unchanged with no undo entry.
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(samePixels(host.view.Bitmap, before));
  EXPECT_FALSE(host.proc.CanUndo());
}

TEST_F(PreviewDialog, CancelChangesNothing) {
  load(300, 200);
  const TIEBitmap before = host.view.Bitmap.copy();
  whileOpen<TFormPreviews>([&] { commands.DoPreviews({peContrast}); },
                           [](TFormPreviews& d) {
                             d.TrackBarContrast->setValue(80);
                             // Copying the result back changes only the dialog's source, so a
                             // Cancel afterwards still leaves the host untouched.
                             d.BtnCopyResult->click();
                             d.BitBtnCancel->click();
                           });
  EXPECT_TRUE(samePixels(host.view.Bitmap, before));
  EXPECT_FALSE(host.proc.CanUndo());
}

TEST_F(PreviewDialog, CopyingTheResultBackStacksEffects) {
  load(120, 90);
  const TIEBitmap before = host.view.Bitmap.copy();
  whileOpen<TFormPreviews>(
      [&] {
        commands.DoPreviews({peContrast, peRGB});
      },
      [](TFormPreviews& d) {
        // Tabs follow the order given, so index 1 is RGB and index 0 is contrast.
        d.PageControl1->setCurrentIndex(1);
        d.TrackBarRed->setValue(40);
        d.BtnCopyResult->click();
        // The page starts again from its start values on the new source.
        EXPECT_EQ(d.TrackBarRed->value(), 0);
        d.PageControl1->setCurrentIndex(0);
        d.TrackBarContrast->setValue(50);
        d.BitBtnOk->click();
      });
  TIEBitmap expected = before.copy();
  IntensityRGBall(expected, 40, 0, 0);
  int mR, mG, mB;
  // The contrast page starts from the means of its new source, which are measured on the
  // red-shifted image, not on the original.
  GetMediaContrastRGB(expected, mR, mG, mB);
  ContrastRGB(expected, 50, mR, mG, mB);
  EXPECT_TRUE(samePixels(host.view.Bitmap, expected));
  // Both stacked effects land in a single undo entry.
  EXPECT_EQ(host.proc.UndoCount(), 1);
}

TEST_F(PreviewDialog, ResetBringsBackTheImageTheDialogOpenedWith) {
  load(120, 90);
  const TIEBitmap before = host.view.Bitmap.copy();
  whileOpen<TFormPreviews>([&] { commands.DoPreviews({peRGB}); },
                           [](TFormPreviews& d) {
                             d.TrackBarGreen->setValue(-70);
                             // Green -70 is moved into the dialog's source; Reset must throw it
                             // away.
                             d.BtnCopyResult->click();
                             d.TrackBarGreen->setValue(30);
                             // Reset brings back the image the dialog opened with and zeroes the
                             // controls, so OK applies only green 5 to the original.
                             d.BtnReset->click();
                             EXPECT_EQ(d.TrackBarGreen->value(), 0);
                             d.TrackBarGreen->setValue(5);
                             d.BitBtnOk->click();
                           });
  TIEBitmap expected = before.copy();
  IntensityRGBall(expected, 0, 5, 0);
  EXPECT_TRUE(samePixels(host.view.Bitmap, expected));
}

TEST_F(PreviewDialog, WithASelectionOnlyItsPixelsChange) {
  load(80, 60);
  const TIEBitmap before = host.view.Bitmap.copy();
  // The rectangle runs from (10,5) to (30,25), end excluded: a 20x20 box covering x 10..29 and y
  // 5..24, matching the check below.
  host.view.SelectRect(10, 5, 30, 25);
  whileOpen<TFormPreviews>([&] { commands.DoPreviews({peRGB}); },
                           [](TFormPreviews& d) {
                             // The dialog works on the selection's box.
                             EXPECT_EQ(d.source().Width(), 20);
                             EXPECT_EQ(d.source().Height(), 20);
                             // Red -255 takes red to 0 inside the box.
                             d.TrackBarRed->setValue(-255);
                             d.BitBtnOk->click();
                           });
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) {
      const bool inside = x >= 10 && x <= 29 && y >= 5 && y <= 24;
      // Red is the third byte of each 3-byte pixel.
      const std::uint8_t red = host.view.Bitmap.Scanline(y)[3 * x + 2];
      ASSERT_EQ(red, inside ? 0 : before.Scanline(y)[3 * x + 2]) << x << "," << y;
    }
  EXPECT_EQ(host.proc.UndoCount(), 1);
}

// A 1x1 image and an empty page set both open no dialog and leave no undo entry.
TEST_F(PreviewDialog, NoDialogForATinyImageOrAPageNotBuilt) {
  load(1, 1);
  commands.DoPreviews({peRGB});
  load(50, 50);
  commands.DoPreviews(TPreviewEffects{});
  EXPECT_FALSE(host.proc.CanUndo());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(PreviewTranslation, TheShippedGermanFileTranslatesEveryText) {
  TLangChanger lang;
  ASSERT_EQ(lang.SetLangFile(QStringLiteral(PICTARO_SOURCE_DIR "/lang/German.lng")), TLangChanger::FileState::Loaded);
  TFormPreviews dialog(IEAllColorAdjustPages(), nullptr, &lang);
  // Every text, hints and tab captions included.
  auto texts = [&dialog] {
    QStringList t{dialog.windowTitle()};
    for (const QLabel* label : dialog.findChildren<QLabel*>()) t << label->text();
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) t << button->text();
    for (const QWidget* widget : dialog.findChildren<QWidget*>()) t << widget->toolTip();
    for (int i = 0; i < dialog.PageControl1->count(); ++i) t << dialog.PageControl1->tabText(i);
    // Empty texts are dropped, such as the widgets with no tooltip.
    t.removeAll(QString());
    return t;
  };
  // Texts that read the same in both languages and are not counted as missing.
  const QStringList same{"OK", "<<", "HSV", "HSL", "RGB", "Gamma", "Amplitude", "FFT"};
  const QStringList english = texts();
  lang.TranslateForm(&dialog);
  const QStringList german = texts();
  ASSERT_EQ(english.size(), german.size());
  for (qsizetype i = 0; i < english.size(); ++i) {
    if (same.contains(english[i])) continue;
    // Strings without a letter are skipped, as they stay the same in both languages.
    if (!english[i].contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) continue;  // numbers stay
    EXPECT_NE(english[i], german[i]) << "no German for " << english[i].toStdString();
  }
  // The tab second from the end must read "Gammakorrektur".
  EXPECT_EQ(dialog.PageControl1->tabText(dialog.PageControl1->count() - 2), "Gammakorrektur");
}

}  // namespace
}  // namespace pictaro
