// The rotation by any angle: the window-less choice (field and track bar, what it does, its undo
// caption), the preview dialog's Rotate page, and "Custom ..." driven through the dialog's controls
// over a window-less preview.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>

#include "app/ModalTesting.h"
#include "app/editing/WindowlessEditHost.h"
#include "editing/FormPreviews.h"
#include "editing/PreviewCommands.h"
#include "editing/PreviewPageRotate.h"
#include "editing/PreviewPages.h"
#include "editing/RotateChoice.h"
#include "imaging/ops/Geometry.h"
#include "shell/LangChanger.h"
#include "widgets/ImageView.h"

namespace pictaro {
namespace {

// Every pixel tells where it came from: blue = x, green = y.
TIEBitmap positions(int width, int height) {
  // x and y are cut to a byte, so positions wrap past 255. Red is fixed at 7, which tells picture
  // pixels apart from a background.
  TIEBitmap b(width, height, ie24RGB);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = b.Scanline(y) + 3 * x;
      p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(y), p[2] = 7;
    }
  return b;
}

// The reference result: it rotates first, only when the angle is not 0, then flips horizontally,
// then vertically; uncovered areas take the background.
TIEBitmap rotated(const TIEBitmap& source, const TRotateChoice& choice, TRGB background) {
  TIEBitmap b = source.copy();
  if (choice.angle != 0.0) IERotate(b, choice.angle, true, ierFast, background);
  if (choice.flipHorizontal) IEFlip(b, fdHorizontal);
  if (choice.flipVertical) IEFlip(b, fdVertical);
  return b;
}

// ---- The choice without a window ------------------------------------------------------------------

TEST(RotateChoice, TheTrackBarTakesTheNearestHundredth) {
  // 0.29 * 100 and 1.15 * 100 fall just below the whole number in binary: cut, they lose one.
  const struct {
    double degrees;
    int hundredths;
  } cases[] = {{0.29, 29}, {-0.29, -29}, {1.15, 115}, {30.0, 3000}, {-180.0, -18000}, {180.0, 18000}, {0.0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    // Each case is checked both ways: degrees to hundredths, then back to the same degrees.
    EXPECT_EQ(IERotateAngleToHundredths(c.degrees), c.hundredths);
    EXPECT_DOUBLE_EQ(IERotateHundredthsToAngle(c.hundredths), c.degrees);
  }
}

TEST(RotateChoice, TheUndoCaptionSaysAllItDid) {
  const struct {
    TRotateChoice choice;
    const char* caption;
  } cases[] = {
      {{30.0, false, false}, "Rotate 30"},
      {{-12.5, true, false}, "Rotate -12.5, Flip horizontal"},
      {{0.0, false, true}, "Flip vertical"},
      {{90.0, true, true}, "Rotate 90, Flip horizontal, Flip vertical"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    // Parts are joined with ", " in the order rotate, horizontal, vertical. The rotate part is
    // left out at angle 0, and the angle is written without trailing zeros.
    EXPECT_EQ(IERotateChoiceCaption(c.choice), c.caption);
    TPreviewValues values;
    values.rotate = c.choice;
    // The generic undo caption for the Rotate page gives the same text.
    EXPECT_EQ(IEPreviewUndoCaption(peRotate, values), c.caption);
  }
  // A page that turns nothing is named by its caption, as every other page is.
  EXPECT_EQ(IEPreviewUndoCaption(peRotate, TPreviewValues{}), "Rotate");
  EXPECT_EQ(IEPreviewUndoCaption(peRGB, TPreviewValues{}), "RGB");
}

TEST(RotateChoice, ThePageTurnsOnTheBackgroundThenFlips) {
  const TIEBitmap source = positions(41, 23);
  // Red 10 differs from the picture's red 7, so the corner check cannot be met by a picture pixel.
  const TRGB background{10, 200, 30};
  TPreviewValues values;
  values.rotate = {30.0, true, false};
  values.rotateBackground = background;
  TIEBitmap page = source.copy();
  IEApplyPreviewPage(peRotate, values, page);
  // The page must match the reference: rotate on the background, then flip.
  EXPECT_EQ(page, rotated(source, values.rotate, background));
  // A 30 degree turn makes the bitmap wider than the 41 pixels it started with.
  EXPECT_GT(page.Width(), 41);
  // The uncovered top-left corner, mirrored to the top right, is the background.
  const std::uint8_t* corner = page.Scanline(0) + 3 * (page.Width() - 1);
  EXPECT_EQ(TRGB(corner[0], corner[1], corner[2]), background);
  // Nothing to do leaves the bitmap alone.
  TIEBitmap same = source.copy();
  // Default values mean angle 0 and no flips, and the bitmap comes out equal to the source.
  IEApplyPreviewPage(peRotate, TPreviewValues{}, same);
  EXPECT_EQ(same, source);
}

TEST(RotateChoice, RotateWorksOnTheWholeImage) {
  EXPECT_TRUE(IEBuiltPreviewPages().contains(peRotate));
  EXPECT_TRUE(IEPreviewPageIsWholeImage(peRotate));
  EXPECT_FALSE(IEPreviewPageIsWholeImage(peRGB));
  EXPECT_TRUE(IEPreviewPagesAreWholeImage({peRotate}));
  // A set is whole-image only if every page in it is. A mix with lens is not, and the empty set is
  // not either.
  EXPECT_FALSE(IEPreviewPagesAreWholeImage({peRotate, peLens}));
  EXPECT_FALSE(IEPreviewPagesAreWholeImage({}));
  // With a selection, Rotate shows alone or not at all.
  EXPECT_EQ(IEPreviewPagesOnSelection({peRotate}), (TPreviewEffects{peRotate}));
  // On a selection, the effects set keeps only these pages.
  EXPECT_EQ(IEPreviewPagesOnSelection(IEAllEffectsPages()),
            (TPreviewEffects{peUserFilt, peBumpMap, peLens, peWave, peMorph}));
}

// ---- "Custom ..." through the preview dialog ---------------------------------------------------------

using test::whileOpen;

class RotatePage : public testing::Test {
 protected:
  void load(int width, int height) { host.view.Bitmap = positions(width, height); }

  WindowlessEditHost host;
  TPreviewCommands commands{host};
};

// A left click in the middle of a pane zooms it in.
void zoomIn(TImageView& view) {
  // Presses and releases at the viewport centre, with the button reported only on the press.
  const QPoint at = view.viewport()->rect().center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, QPointF(at), view.viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &event);
  }
}

// Clicks Preview and waits up to 5 s for resultShown. The ASSERT ends only this helper on timeout,
// not the calling test.
void waitForResult(TFormPreviews& d) {
  QSignalSpy shown(&d, &TFormPreviews::resultShown);
  d.BtnPreview->click();
  ASSERT_TRUE(shown.wait(5000));
}

TEST_F(RotatePage, AngleAndFlipsAsOneEditOfTheWholeImage) {
  load(100, 50);
  // Blue is the host's background, so it must fill the corners the turn uncovers.
  host.view.BackgroundColor = TRGB{0, 0, 255};
  // Rotate ignores the selection, as every geometry command does.
  host.view.SelectRect(10, 10, 40, 30);
  const TIEBitmap before = host.view.Bitmap.copy();
  whileOpen<TFormPreviews>([&] { commands.DoPreviews({peRotate}); },
                           [](TFormPreviews& d) {
                             ASSERT_EQ(d.PageControl1->count(), 1);
                             EXPECT_EQ(d.PageControl1->tabText(0), "Rotate");
                             TPreviewPageRotate& page = *d.PageRotate;
                             EXPECT_EQ(d.source().Width(), 100);
                             EXPECT_EQ(page.TrackBarAngle->minimum(), -18000);
                             EXPECT_EQ(page.TrackBarAngle->maximum(), 18000);
                             // The track bar works in hundredths over ±180 degrees, with a tick
                             // every 500, that is every 5 degrees.
                             EXPECT_EQ(page.TrackBarAngle->tickInterval(), 500);
                             EXPECT_EQ(page.EditAngle->decimals(), 2);
                             EXPECT_EQ(page.EditAngle->minimum(), -180.0);
                             EXPECT_EQ(page.EditAngle->maximum(), 180.0);
                             EXPECT_EQ(page.CheckBoxHor->text(), "Horizontally");
                             EXPECT_EQ(page.CheckBoxVer->text(), "Vertically");
                             // 0.29 must reach the track bar as 29, not 28: the rounding case from
                             // the choice test.
                             page.EditAngle->setValue(0.29);
                             EXPECT_EQ(page.TrackBarAngle->value(), 29);
                             page.EditAngle->setValue(30.0);
                             EXPECT_EQ(page.TrackBarAngle->value(), 3000);
                             page.CheckBoxHor->click();
                             // The result pane shows the turn, larger than the source.
                             waitForResult(d);
                             const TIEBitmap& shown = d.ImageViewResult->Bitmap();
                             EXPECT_GT(shown.Width(), d.ImageViewSource->Bitmap().Width());
                             EXPECT_GT(shown.Height(), d.ImageViewSource->Bitmap().Height());
                             d.BitBtnOk->click();
                           });
  // The host image must equal the reference exactly, with the host's blue background.
  EXPECT_EQ(host.view.Bitmap, rotated(before, {30.0, true, false}, TRGB{0, 0, 255}));
  ASSERT_EQ(host.proc.UndoCount(), 1);
  // The single undo entry names the angle and the flip.
  EXPECT_EQ(host.proc.UndoCaption(0), "Rotate 30, Flip horizontal");
  host.proc.Undo();
  EXPECT_EQ(host.view.Bitmap, before);
}

TEST_F(RotatePage, CancelAndOkWithNothingToDoChangeNothing) {
  load(60, 40);
  const TIEBitmap before = host.view.Bitmap.copy();
  whileOpen<TFormPreviews>([&] { commands.DoPreviews({peRotate}); },
                           [](TFormPreviews& d) {
                             // -4500 hundredths on the track bar shows as -45.0 in the field.
                             d.PageRotate->TrackBarAngle->setValue(-4500);
                             EXPECT_DOUBLE_EQ(d.PageRotate->EditAngle->value(), -45.0);
                             d.PageRotate->CheckBoxVer->click();
                             d.BitBtnCancel->click();
                           });
  EXPECT_EQ(host.view.Bitmap, before);
  EXPECT_FALSE(host.proc.CanUndo());
  // OK with nothing set on the page adds no undo entry.
  whileOpen<TFormPreviews>([&] { commands.DoPreviews({peRotate}); }, [](TFormPreviews& d) { d.BitBtnOk->click(); });
  EXPECT_FALSE(host.proc.CanUndo());
}

TEST_F(RotatePage, ATurnMovedIntoTheSourceIsKeptByOk) {
  load(80, 30);
  const TIEBitmap before = host.view.Bitmap.copy();
  whileOpen<TFormPreviews>([&] { commands.DoPreviews({peRotate}); },
                           [](TFormPreviews& d) {
                             // 9000 hundredths is a quarter turn.
                             d.PageRotate->TrackBarAngle->setValue(9000);
                             d.BtnCopyResult->click();
                             // The page starts again at 0 on the turned source.
                             EXPECT_EQ(d.PageRotate->TrackBarAngle->value(), 0);
                             // The 80x30 source, turned a quarter, is 30 wide.
                             EXPECT_EQ(d.source().Width(), 30);
                             d.BitBtnOk->click();
                           });
  // {90.0} leaves both flips false.
  EXPECT_EQ(host.view.Bitmap, rotated(before, {90.0}, host.view.BackgroundColor));
  EXPECT_EQ(host.proc.UndoCount(), 1);
}

TEST_F(RotatePage, TheAlphaChannelTurnsWithThePicture) {
  load(30, 20);
  TIEBitmap& alpha = host.view.Bitmap.AlphaChannel();
  // Alpha rows hold one byte per pixel, so this clears the first row.
  for (int x = 0; x < 30; ++x) alpha.Scanline(0)[x] = 0;  // the top row transparent
  const TIEBitmap before = host.view.Bitmap.copy();
  whileOpen<TFormPreviews>([&] { commands.DoPreviews({peRotate}); },
                           [](TFormPreviews& d) {
                             d.PageRotate->TrackBarAngle->setValue(9000);
                             d.BitBtnOk->click();
                           });
  ASSERT_TRUE(host.view.Bitmap.HasAlphaChannel());
  EXPECT_EQ(host.view.Bitmap, rotated(before, {90.0}, host.view.BackgroundColor));
  // Turned counter-clockwise, the top row is the left column.
  EXPECT_EQ(host.view.Bitmap.AlphaChannelOrNull()->Scanline(19)[0], 0);
  // Only that column is transparent; its neighbour is 255.
  EXPECT_EQ(host.view.Bitmap.AlphaChannelOrNull()->Scanline(19)[1], 255);
}

// Rotate is offered beside RGB when there is no selection, but not while the preview holds one.
TEST_F(RotatePage, BesideSelectionPagesItIsLeftOutWhileThePreviewHoldsASelection) {
  load(60, 40);
  whileOpen<TFormPreviews>(
      [&] {
        commands.DoPreviews({peRGB, peRotate});
      },
      [](TFormPreviews& d) {
        EXPECT_EQ(d.PageControl1->count(), 2);
        d.BitBtnCancel->click();
      });
  host.view.SelectRect(5, 5, 25, 25);
  whileOpen<TFormPreviews>(
      [&] {
        commands.DoPreviews({peRGB, peRotate});
      },
      [](TFormPreviews& d) {
        ASSERT_EQ(d.PageControl1->count(), 1);
        EXPECT_EQ(d.PageControl1->tabText(0), "RGB");
        // With a selection, only the RGB page remains, working on the 20-pixel box.
        EXPECT_EQ(d.source().Width(), 20);
        d.BitBtnCancel->click();
      });
}

TEST_F(RotatePage, ThePanesKeepBothPicturesWholeAtOneZoom) {
  load(1000, 500);
  whileOpen<TFormPreviews>(
      [&] { commands.DoPreviews({peRotate}); },
      [](TFormPreviews& d) {
        TImageView& source = *d.ImageViewSource;
        TImageView& result = *d.ImageViewResult;
        // -9000 is a quarter turn, so the result's sides swap.
        d.PageRotate->TrackBarAngle->setValue(-9000);
        waitForResult(d);
        // Turned a quarter: the result is the source on its side.
        EXPECT_EQ(result.Bitmap().Width(), source.Bitmap().Height());
        EXPECT_EQ(result.Bitmap().Height(), source.Bitmap().Width());
        EXPECT_DOUBLE_EQ(result.Zoom(), source.Zoom());
        // Turned by 45 degrees the result is larger both ways: both panes
        // zoom out together until it shows whole.
        d.PageRotate->TrackBarAngle->setValue(4500);
        waitForResult(d);
        // The result sets the shared zoom: it is at its own ideal zoom, so it shows whole.
        EXPECT_DOUBLE_EQ(result.Zoom(), result.GetIdealZoom());
        EXPECT_DOUBLE_EQ(source.Zoom(), result.Zoom());
        // The source is below its own ideal zoom because it follows the larger result.
        EXPECT_LT(source.Zoom(), source.GetIdealZoom());
        // The result fits across, so there is no horizontal scrolling.
        EXPECT_EQ(result.horizontalScrollBar()->maximum(), 0);
        // Back to no turn: the panes fit the source again.
        d.PageRotate->TrackBarAngle->setValue(0);
        waitForResult(d);
        EXPECT_DOUBLE_EQ(source.Zoom(), source.GetIdealZoom());
        EXPECT_DOUBLE_EQ(result.Zoom(), source.Zoom());
        // Zoomed in on the source, a larger result shows the same centre.
        d.PageRotate->TrackBarAngle->setValue(4500);
        waitForResult(d);
        for (int i = 0; i < 3; ++i) zoomIn(source);
        EXPECT_DOUBLE_EQ(result.Zoom(), source.Zoom());
        // Checks the horizontal and vertical scroll bars alike, through pointers to their member
        // functions.
        for (auto bar : {&QAbstractScrollArea::horizontalScrollBar, &QAbstractScrollArea::verticalScrollBar}) {
          const QScrollBar& s = *(source.*bar)();
          const QScrollBar& r = *(result.*bar)();
          ASSERT_GT(r.maximum(), s.maximum());
          // The centres stay aligned: if the result's maximum is 100 above the source's, its value
          // leads by 50 (integer division).
          EXPECT_EQ(r.value() - s.value(), (r.maximum() - s.maximum()) / 2);
        }
        // Back to no turn: the user's zoom stays, the panes scroll alike.
        d.PageRotate->TrackBarAngle->setValue(0);
        waitForResult(d);
        EXPECT_DOUBLE_EQ(result.Zoom(), source.Zoom());
        // The zoom-ins are kept after going back to no turn: the zoom stays above the source's
        // ideal.
        EXPECT_GT(source.Zoom(), source.GetIdealZoom());
        EXPECT_EQ(result.horizontalScrollBar()->value(), source.horizontalScrollBar()->value());
        EXPECT_EQ(result.verticalScrollBar()->value(), source.verticalScrollBar()->value());
        d.BitBtnCancel->click();
      });
}

TEST(RotatePageTranslation, TheShippedGermanFileTranslatesThePage) {
  TLangChanger lang;
  ASSERT_EQ(lang.SetLangFile(QStringLiteral(PICTARO_SOURCE_DIR "/lang/German.lng")), TLangChanger::FileState::Loaded);
  TFormPreviews dialog({peRotate}, nullptr, &lang);
  lang.TranslateForm(&dialog);
  // The tab and the page's label and check boxes take their German texts.
  EXPECT_EQ(dialog.PageControl1->tabText(0), "Drehen");
  EXPECT_EQ(dialog.PageRotate->LabelRotate->text(), "Drehen:");
  EXPECT_EQ(dialog.PageRotate->CheckBoxHor->text(), "Horizontal");
  EXPECT_EQ(dialog.PageRotate->CheckBoxVer->text(), "Vertikal");
}

}  // namespace
}  // namespace pictaro
