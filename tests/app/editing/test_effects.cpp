// The preview dialog's pages Bump map, Lens and Wave: their engine calls, their start values, the
// values the reduced preview runs with, and the dialog driven offscreen (a click on the source
// pane places the lens in source pixels; the light's colour typed; OK runs the page).

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <cmath>
#include <functional>

#include "app/ModalTesting.h"
#include "app/editing/WindowlessEditHost.h"
#include "editing/FormPreviews.h"
#include "editing/PreviewCommands.h"
#include "editing/PreviewPageDistort.h"
#include "editing/PreviewPages.h"
#include "imaging/ops/Effects.h"
#include "shell/LangChanger.h"
#include "widgets/ImageView.h"
#include "app/editing/PixelTesting.h"

namespace pictaro {
namespace {

using test::samePixels;

// Relief everywhere, so that light, lens and wave all move something.
TIEBitmap texture(int width, int height) {
  TIEBitmap b(width, height, ie24RGB);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = b.Scanline(y) + 3 * x;
      p[0] = static_cast<std::uint8_t>(x * 7 + y * 3);
      p[1] = static_cast<std::uint8_t>((x / 4 + y / 4) % 2 ? 200 : 40);
      p[2] = static_cast<std::uint8_t>((x ^ y) * 5);
    }
  return b;
}


// ---- The pages without a window ------------------------------------------------------------------

TEST(EffectPages, EachPageRunsTheEngineOperationWithItsValues) {
  struct Case {
    const char* what;
    TPreviewEffect page;
    std::function<void(TPreviewValues&)> set;
    std::function<void(TIEBitmap&)> engine;  // what pictaro-cli runs for the same values
  };
  const Case cases[] = {
      {"bump map with a coloured light", peBumpMap,
       [](TPreviewValues& v) {
         v.bumpLeft = 10, v.bumpTop = 20, v.bumpWidth = 30, v.bumpHeight = 25, v.bumpQuantity = 40;
         v.bumpColor = TRGB{0x10, 0x80, 0xf0};
       },
       [](TIEBitmap& b) {
         BumpMapping(b, 10, 20, 30, 25, TRGB{0x10, 0x80, 0xf0}, 40);
       }},
      {"lens: the field 15 is n = 2.5", peLens,
       [](TPreviewValues& v) {
         v.lensLeft = 20, v.lensTop = 15, v.lensWidth = 30, v.lensHeight = 20, v.lensRefraction = 15;
       },
       [](TIEBitmap& b) { lens(b, 20, 15, 30, 20, 2.5); }},
      {"wave", peWave,
       [](TPreviewValues& v) { v.waveAmplitude = 3, v.waveLength = 7, v.wavePhase = 90, v.waveReflective = false; },
       [](TIEBitmap& b) { wave(b, 3, 7, 90, false); }},
      {"reflective wave", peWave,
       [](TPreviewValues& v) { v.waveAmplitude = 2, v.waveLength = 9, v.wavePhase = 200, v.waveReflective = true; },
       [](TIEBitmap& b) { wave(b, 2, 9, 200, true); }},
  };
  const TIEBitmap source = texture(47, 33);
  for (const Case& c : cases) {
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

TEST(EffectPages, StartValuesFitTheSourceAndShow) {
  TPreviewValues v;
  IESetDistortStart(v, 400, 300);
  // The light brightest at the centre, fading over the whole width and height.
  EXPECT_EQ(std::tie(v.bumpLeft, v.bumpTop, v.bumpWidth, v.bumpHeight), std::make_tuple(200, 150, 400, 300));
  EXPECT_EQ(v.bumpColor, (TRGB{255, 255, 255}));
  EXPECT_EQ(v.bumpQuantity, 50);
  // A round lens of half the shorter side at the centre, n = 2.
  EXPECT_EQ(std::tie(v.lensLeft, v.lensTop, v.lensWidth, v.lensHeight), std::make_tuple(200, 150, 150, 150));
  EXPECT_EQ(v.lensRefraction, 10);
  EXPECT_EQ(std::tie(v.waveAmplitude, v.waveLength, v.wavePhase, v.waveReflective), std::make_tuple(4, 20, 0, false));

  // Each page's start values change a picture.
  const TIEBitmap source = texture(60, 40);
  IESetDistortStart(v, 60, 40);
  for (TPreviewEffect page : {peBumpMap, peLens, peWave}) {
    SCOPED_TRACE(IEPreviewPageCaption(page));
    TIEBitmap b = source.copy();
    IEApplyPreviewPage(page, v, b);
    EXPECT_FALSE(samePixels(b, source));
  }

  // The fields end at 32767; a tiny source still gets a wave.
  IESetDistortStart(v, 70000, 2);
  EXPECT_EQ(v.bumpWidth, 32767);
  EXPECT_EQ(v.bumpLeft, 32767);
  EXPECT_EQ(v.lensWidth, 1);
  IESetDistortStart(v, 2, 2);
  EXPECT_EQ(std::tie(v.waveAmplitude, v.waveLength), std::make_tuple(1, 1));
}

TEST(EffectPages, ThePreviewScalesWhatIsMeasuredInPixels) {
  TPreviewValues v;
  v.bumpLeft = 400, v.bumpTop = 300, v.bumpWidth = 1000, v.bumpHeight = 2, v.bumpQuantity = 30;
  v.bumpColor = TRGB{1, 2, 3};
  v.lensLeft = 250, v.lensTop = 0, v.lensWidth = 90, v.lensHeight = 0, v.lensRefraction = 25;
  v.waveAmplitude = 40, v.waveLength = 100, v.wavePhase = 45;
  const TPreviewValues s = IEPreviewValuesAtScale(v, 0.1);
  EXPECT_EQ(std::tie(s.bumpLeft, s.bumpTop, s.bumpWidth), std::make_tuple(40, 30, 100));
  // A size does not vanish; one of 0 stays off.
  EXPECT_EQ(s.bumpHeight, 1);
  EXPECT_EQ(std::tie(s.lensLeft, s.lensTop, s.lensWidth, s.lensHeight), std::make_tuple(25, 0, 9, 0));
  EXPECT_EQ(std::tie(s.waveAmplitude, s.waveLength), std::make_tuple(4, 10));
  // Neither a refraction, a phase, a share nor a colour is a distance.
  EXPECT_EQ(s.lensRefraction, 25);
  EXPECT_EQ(s.wavePhase, 45);
  EXPECT_EQ(s.bumpQuantity, 30);
  EXPECT_EQ(s.bumpColor, v.bumpColor);

  // A reflective wave's amplitude is a factor on the distance to the centre: it stays.
  v.waveReflective = true;
  EXPECT_EQ(IEPreviewValuesAtScale(v, 0.1).waveAmplitude, 40);
  // At full size nothing changes.
  v.waveReflective = false;
  EXPECT_EQ(IEPreviewValuesAtScale(v, 1.0), v);
}

TEST(EffectPages, TheLensOnAReducedCopyLandsWhereOkPutsIt) {
  // A lens at the same place on a half-size copy bends the half-size neighbourhood the same way:
  // on a picture of 2 x 2 blocks, the reduced result is the full result's blocks.
  TIEBitmap full(80, 60, ie24RGB), half(40, 30, ie24RGB);
  const TIEBitmap small = texture(40, 30);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) std::copy_n(small.Scanline(y / 2) + 3 * (x / 2), 3, full.Scanline(y) + 3 * x);
  half = small.copy();
  TPreviewValues v;
  v.lensLeft = 40, v.lensTop = 30, v.lensWidth = 40, v.lensHeight = 40, v.lensRefraction = 10;
  IEApplyPreviewPage(peLens, v, full);
  IEApplyPreviewPage(peLens, IEPreviewValuesAtScale(v, 0.5), half);
  int same = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      same += std::equal(half.Scanline(y) + 3 * x, half.Scanline(y) + 3 * x + 3, full.Scanline(2 * y) + 6 * x);
  EXPECT_GT(same, 40 * 30 * 9 / 10);
  EXPECT_FALSE(samePixels(half, small));
}

TEST(EffectPages, APanePointIsASourcePixel) {
  // A 480 x 360 reduction of a 1000 x 750 source, shown at 200 % in a 300 x 200 viewport, scrolled.
  TViewGeometry g;
  g.imageWidth = 480, g.imageHeight = 360, g.zoom = 200;
  g.viewportWidth = 300, g.viewportHeight = 200;
  g.scrollX = 100, g.scrollY = 40;
  struct Case {
    int viewX, viewY;
    std::optional<QPoint> source;
  } cases[] = {
      // view (0, 0) is reduced (50.25, 20.25) -> source (104.7, 42.2)
      {0, 0, QPoint(104, 42)},
      {299, 199, QPoint(416, 249)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.viewX << "," << c.viewY);
    EXPECT_EQ(IEPanePointToSource(g, c.viewX, c.viewY, 1000, 750), c.source);
  }
  // Beside an image smaller than the viewport: nothing.
  g.zoom = 25, g.scrollX = g.scrollY = 0;
  EXPECT_EQ(IEPanePointToSource(g, 0, 0, 1000, 750), std::nullopt);
  EXPECT_EQ(IEPanePointToSource(g, 150, 100, 1000, 750), QPoint(504, 379));
}

// ---- The dialog over a window-less preview -----------------------------------------------------------

using test::whileOpen;

class EffectsDialog : public testing::Test {
 protected:
  WindowlessEditHost host;
  TPreviewCommands commands{host};
};

void click(QWidget* target, QPoint at, Qt::MouseButton button) {
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button,
                      type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }
}

TEST_F(EffectsDialog, AClickOnTheSourcePanePlacesTheLensInSourcePixels) {
  host.view.Bitmap = texture(1000, 700);
  const TIEBitmap before = host.view.Bitmap.copy();
  int left = 0, top = 0;
  whileOpen<TFormPreviews>([&] { commands.DoPreviews(IEAllEffectsPages()); },
                           [&](TFormPreviews& d) {
                             ASSERT_GE(d.PageControl1->indexOf(d.TabLens), 0);
                             TImageView& pane = *d.ImageViewSource;
                             // The lens starts centred on the whole source, not on the reduced copy.
                             EXPECT_EQ(d.TabLens->EditLensLeft->value(), 500);
                             EXPECT_EQ(d.TabLens->EditLensTop->value(), 350);
                             EXPECT_EQ(d.TabLens->EditLensWidth->value(), 350);

                             // On another page a click zooms, as everywhere, and leaves the lens.
                             d.PageControl1->setCurrentWidget(d.TabWave);
                             const double fitted = pane.Zoom();
                             click(pane.viewport(), pane.viewport()->rect().center(), Qt::LeftButton);
                             click(pane.viewport(), pane.viewport()->rect().center(), Qt::LeftButton);
                             EXPECT_GT(pane.Zoom(), fitted);
                             EXPECT_EQ(d.TabLens->EditLensLeft->value(), 500);

                             // Zoomed in and scrolled, on the Lens page: the clicked point of the
                             // source, through the view and the reduction to the pane.
                             d.PageControl1->setCurrentWidget(d.TabLens);
                             pane.horizontalScrollBar()->setValue(37);
                             pane.verticalScrollBar()->setValue(21);
                             const double zoom = pane.Zoom();
                             const TViewGeometry g = pane.viewGeometry();
                             const QPoint at(40, 30);
                             const TIEBitmap& shown = d.ImageViewSource->Bitmap();
                             const double expectX = g.viewToImageX(at.x() + 0.5) * 1000 / shown.Width();
                             const double expectY = g.viewToImageY(at.y() + 0.5) * 700 / shown.Height();
                             click(pane.viewport(), at, Qt::LeftButton);
                             left = d.TabLens->EditLensLeft->value();
                             top = d.TabLens->EditLensTop->value();
                             EXPECT_EQ(left, int(expectX));
                             EXPECT_EQ(top, int(expectY));
                             // Not the reduced copy's pixel, and the click did not zoom.
                             EXPECT_GT(left, (37 + 40) * 100 / zoom * 1.5);
                             EXPECT_DOUBLE_EQ(pane.Zoom(), zoom);
                             d.BitBtnOk->click();
                           });
  TIEBitmap expected = before.copy();
  lens(expected, left, top, 350, 350, 2.0);
  EXPECT_TRUE(samePixels(host.view.Bitmap, expected));
  EXPECT_EQ(host.proc.UndoCount(), 1);
}

TEST_F(EffectsDialog, TheLightsColourTypedOrChosenAndOk) {
  host.view.Bitmap = texture(300, 200);
  const TIEBitmap before = host.view.Bitmap.copy();
  whileOpen<TFormPreviews>([&] { commands.DoPreviews({peBumpMap}); },
                           [](TFormPreviews& d) {
                             TPreviewPageBumpMap& page = *d.TabBumpMap;
                             EXPECT_EQ(page.EditBumpColor->text(), "#ffffff");
                             EXPECT_EQ(page.EditBumpQuantity->value(), 50);
                             EXPECT_EQ(page.EditBumpLeft->singleStep(), 10);
                             EXPECT_EQ(page.EditBumpLeft->maximum(), 32767);
                             // Half typed: the light keeps its colour.
                             page.EditBumpColor->setText("#ff8");
                             EXPECT_EQ(d.values().bumpColor, (TRGB{255, 255, 255}));
                             page.EditBumpColor->setText("#ff8000");
                             EXPECT_EQ(d.values().bumpColor, (TRGB{0x00, 0x80, 0xff}));
                             page.TrackBarBumpQuantity->setValue(20);
                             EXPECT_EQ(page.EditBumpQuantity->value(), 20);
                             page.EditBumpWidth->setValue(120);
                             // Reset brings back the start values, colour included.
                             d.BtnReset->click();
                             EXPECT_EQ(page.EditBumpColor->text(), "#ffffff");
                             EXPECT_EQ(page.EditBumpWidth->value(), 300);
                             page.EditBumpColor->setText("#ff8000");
                             page.EditBumpQuantity->setValue(20);
                             page.EditBumpWidth->setValue(120);
                             d.BitBtnOk->click();
                           });
  TIEBitmap expected = before.copy();
  BumpMapping(expected, 150, 100, 120, 200, TRGB{0x00, 0x80, 0xff}, 20);
  EXPECT_TRUE(samePixels(host.view.Bitmap, expected));
}

TEST_F(EffectsDialog, TheWavePreviewRunsOnTheReducedCopyWithReducedValues) {
  host.view.Bitmap = texture(960, 600);
  whileOpen<TFormPreviews>([&] { commands.DoPreviews({peWave}); },
                           [](TFormPreviews& d) {
                             TPreviewPageWave& page = *d.TabWave;
                             EXPECT_EQ(page.EditWaveLength->value(), 48);
                             EXPECT_EQ(page.TrackBarWavePhase->maximum(), 359);
                             page.EditWaveAmplitude->setValue(20);
                             page.TrackBarWavePhase->setValue(90);
                             EXPECT_EQ(page.EditWavePhase->value(), 90);
                             const TIEBitmap reduced = d.ImageViewSource->Bitmap().copy();
                             ASSERT_LT(reduced.Width(), 960);
                             const double scale = reduced.Width() / 960.0;
                             QSignalSpy shown(&d, &TFormPreviews::resultShown);
                             d.BtnPreview->click();
                             ASSERT_TRUE(shown.wait(5000));
                             TIEBitmap expected = reduced.copy();
                             wave(expected, int(std::lround(20 * scale)), int(std::lround(48 * scale)), 90, false);
                             EXPECT_TRUE(samePixels(d.ImageViewResult->Bitmap(), expected));
                             d.BitBtnCancel->click();
                           });
  EXPECT_FALSE(host.proc.CanUndo());
}

TEST(EffectsTranslation, TheGermanTabsAndTheirTexts) {
  TLangChanger lang;
  ASSERT_EQ(lang.SetLangFile(QStringLiteral(PICTARO_SOURCE_DIR "/lang/German.lng")), TLangChanger::FileState::Loaded);
  TFormPreviews dialog({peBumpMap, peLens, peWave}, nullptr, &lang);
  lang.TranslateForm(&dialog);
  EXPECT_EQ(dialog.PageControl1->tabText(dialog.PageControl1->indexOf(dialog.TabBumpMap)), "Relief");
  EXPECT_EQ(dialog.PageControl1->tabText(dialog.PageControl1->indexOf(dialog.TabLens)), "Linse");
  EXPECT_EQ(dialog.PageControl1->tabText(dialog.PageControl1->indexOf(dialog.TabWave)), "Welle");
  EXPECT_EQ(dialog.TabLens->LabelLensRefraction->text(), "Brechung:");
  EXPECT_EQ(dialog.TabWave->CheckBoxWaveReflective->text(), "Spiegelnd");
}

}  // namespace
}  // namespace pictaro
