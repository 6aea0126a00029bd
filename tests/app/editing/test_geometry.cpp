// Resize and crop: the resize fields' arithmetic as a table, then each
// dialog driven through its controls over a window-less preview.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "app/ModalTesting.h"
#include "app/editing/WindowlessEditHost.h"
#include "editing/FormCrop.h"
#include "editing/FormResizeIm.h"
#include "editing/GeometryCommands.h"
#include "editing/ResizeFields.h"
#include "imaging/ops/Geometry.h"
#include "shell/HelpLauncher.h"
#include "shell/LangChanger.h"
#include "widgets/ImageView.h"

namespace pictaro {
namespace {

// ---- The resize fields ------------------------------------------------------------------------

using F = TResizeFields;

// Starting size, the checkbox state, the field typed into and its value, then the four positions
// expected afterwards.
struct ResizeCase {
  const char* what;
  int currentWidth, currentHeight;
  bool keepAspect;
  F::TField field;
  int typed;
  int newWidth, newHeight, widthPercent, heightPercent;
};

// Worked case: the aspect 1600 / 1200 is 1.3333334f, and 800 / 1.3333334f comes out just below
// 600, so the height truncates to 599 and 599 / 1200 gives 49 %. Every field stays inside
// 1..32767: a height of 0.75 rises to 1, and typing 40000 stops at 32767.
const ResizeCase kResizeCases[] = {
    {"800 wide keeps the aspect in single precision", 1600, 1200, true, F::NewWidth, 800, 800, 599, 50, 49},
    {"50 % wide", 1600, 1200, true, F::WidthPercent, 50, 800, 599, 50, 49},
    {"unchecked: only the width percentage follows", 1600, 1200, false, F::NewWidth, 800, 800, 1200, 50, 100},
    {"unchecked: 50 % wide keeps the height", 1600, 1200, false, F::WidthPercent, 50, 800, 1200, 50, 100},
    {"600 high", 1600, 1200, true, F::NewHeight, 600, 800, 600, 50, 50},
    {"25 % high", 1600, 1200, true, F::HeightPercent, 25, 400, 300, 25, 25},
    {"a portrait image", 1200, 1600, true, F::NewWidth, 600, 600, 800, 50, 50},
    {"200 % of 400 x 300 gives 599 high, not 600", 400, 300, true, F::WidthPercent, 200, 800, 599, 200, 199},
    {"a height below 1 stays 1", 1600, 1200, true, F::NewWidth, 1, 1, 1, 1, 1},
    {"a percentage beyond the range stops at its end", 1, 1, true, F::NewWidth, 32767, 32767, 32767, 32767, 32767},
    {"typing beyond the range stops at its end", 100, 100, false, F::NewWidth, 40000, 32767, 100, 32767, 100},
    {"a file of no size: percentages stay, sizes come out 1", 0, 0, true, F::WidthPercent, 50, 1, 1, 50, 100},
    {"no height: the aspect is 1", 10, 0, true, F::NewWidth, 5, 5, 5, 50, 100},
};

TEST(ResizeFields, EachFieldRecomputesTheOthersAsWritten) {
  for (const ResizeCase& c : kResizeCases) {
    SCOPED_TRACE(c.what);
    TResizeFields fields;
    fields.fill(c.currentWidth, c.currentHeight);
    // fill, then show, then type: the order the dialog follows, and the one before which typing
    // recomputes nothing.
    fields.show(c.currentWidth, c.currentHeight, c.keepAspect);
    fields.type(c.field, c.typed);
    EXPECT_EQ(fields.position(F::NewWidth), c.newWidth);
    EXPECT_EQ(fields.position(F::NewHeight), c.newHeight);
    EXPECT_EQ(fields.position(F::WidthPercent), c.widthPercent);
    EXPECT_EQ(fields.position(F::HeightPercent), c.heightPercent);
    // After each recompute nothing is left marked as updating, so a later change of a field is not
    // ignored.
    EXPECT_FALSE(fields.updating());
  }
}

TEST(ResizeFields, FillingAndTheCheckBoxRecomputeNothing) {
  TResizeFields fields;
  fields.fill(1600, 1200);
  // Before the dialog shows, a change is only stored.
  fields.type(F::NewWidth, 800);
  // The change was only stored, so the height and the width percentage still hold their filled
  // values.
  EXPECT_EQ(fields.position(F::NewHeight), 1200);
  EXPECT_EQ(fields.position(F::WidthPercent), 100);
  fields.show(1600, 1200, true);
  EXPECT_FLOAT_EQ(fields.aspectRatio(), 1.3333334f);
  // Unchecking the box recomputes nothing, so 800 x 1200 stays as it is.
  fields.setKeepAspect(false);
  EXPECT_EQ(fields.position(F::NewWidth), 800);
  EXPECT_EQ(fields.position(F::NewHeight), 1200);
  fields.type(F::NewHeight, 600);
  EXPECT_EQ(fields.position(F::NewWidth), 800);
  // With the aspect off, typing a height updates only its own percentage: 600 / 1200 = 50 %.
  EXPECT_EQ(fields.position(F::HeightPercent), 50);
}

// ---- The dialogs over a window-less preview -----------------------------------------------------

// The preview takes the selections the commands make.
class PreviewHost : public WindowlessEditHost {
 public:
  // Both overrides act on the window-less view, so the crop commands' selections can be read back
  // from it.
  void removeCropFrame() override { view.DeSelect(); }
  void selectInPreview(const TSelectRect& r) override {
    // Clears any earlier selection first, so the new rectangle replaces it rather than adding to
    // it.
    view.DeSelect();
    view.SelectRect(r.X1, r.Y1, r.X2, r.Y2);
  }

  // A picture whose every pixel tells where it came from: blue = x, green = y.
  void load(int width, int height) {
    // Bytes wrap modulo 256, so a pixel names its place only below 256 in x and y, as in the crop
    // tests.
    view.Bitmap = TIEBitmap(width, height, ie24RGB);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        std::uint8_t* p = view.Bitmap.Scanline(y) + 3 * x;
        p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(y), p[2] = 7;
      }
    // The file's size as read, which the resize dialog shows as the current size even after the
    // bitmap has changed.
    io.Params.Width = width;
    io.Params.Height = height;
  }
  int width() const { return view.Bitmap.Width(); }
  int height() const { return view.Bitmap.Height(); }
};

using test::whileOpen;

bool samePixels(const TIEBitmap& a, const TIEBitmap& b) {
  // Compares Width * 3 bytes per row, so it suits only 3-byte pixels and skips any row padding.
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (!std::equal(a.Scanline(y), a.Scanline(y) + a.Width() * 3, b.Scanline(y))) return false;
  return true;
}

class GeometryDialogs : public testing::Test {
 protected:
  PreviewHost host;
  TGeometryCommands commands{host};
};

TEST_F(GeometryDialogs, ResizeToHalfWithAndWithoutTheAspect) {
  host.load(400, 300);
  whileOpen<TFormResizeIm>([&] { commands.resize(); },
                           [](TFormResizeIm& d) {
                             EXPECT_EQ(d.EditWidthCur->text(), "400");
                             EXPECT_EQ(d.EditHeightCur->text(), "300");
                             EXPECT_TRUE(d.CheckBoxMAR->isChecked());
                             // Step sizes of the spin boxes: 100 for a width in pixels, 10 for a
                             // percentage.
                             EXPECT_EQ(d.UpDownWN->singleStep(), 100);
                             EXPECT_EQ(d.UpDownWI->singleStep(), 10);
                             EXPECT_FALSE(d.UpDownHI->wrapping());
                             d.UpDownWI->setValue(50);
                             // 150 / 1.3333334 is just below 150 in single precision.
                             EXPECT_EQ(d.UpDownHN->value(), 149);
                             // 149 / 300 gives 49.7 %, which truncates to 49.
                             EXPECT_EQ(d.UpDownHI->value(), 49);
                             d.BitBtnOk->click();
                           });
  EXPECT_EQ(host.width(), 200);
  EXPECT_EQ(host.height(), 149);
  // The resize is a single undo step.
  EXPECT_EQ(host.proc.UndoCount(), 1);

  // The fields still refer to the file as it was read; the box starts checked again.
  whileOpen<TFormResizeIm>([&] { commands.resize(); },
                           [](TFormResizeIm& d) {
                             EXPECT_EQ(d.EditWidthCur->text(), "400");
                             // The fields start from the size read from the file, 400, not from
                             // the 200 of the resized bitmap.
                             EXPECT_EQ(d.UpDownWN->value(), 400);
                             EXPECT_TRUE(d.CheckBoxMAR->isChecked());
                             d.CheckBoxMAR->click();
                             d.UpDownWI->setValue(50);
                             // With the box unchecked, halving the width leaves the height at 300.
                             EXPECT_EQ(d.UpDownHN->value(), 300);
                             d.BitBtnOk->click();
                           });
  EXPECT_EQ(host.width(), 200);
  EXPECT_EQ(host.height(), 300);
}

TEST_F(GeometryDialogs, ResizeCancelChangesNothing) {
  host.load(40, 30);
  whileOpen<TFormResizeIm>([&] { commands.resize(); },
                           [](TFormResizeIm& d) {
                             d.UpDownWN->setValue(20);
                             d.BitBtnCancel->click();
                           });
  EXPECT_EQ(host.width(), 40);
  EXPECT_FALSE(host.proc.CanUndo());
}

// Unlike the FFT file's helper, the event's button and the held buttons are given separately, as
// moves carry NoButton while the left button is held.
void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

TEST_F(GeometryDialogs, CropKeepsTheRectangleDrawnWithTheMouse) {
  host.load(200, 100);
  const TIEBitmap before = host.view.Bitmap.copy();
  whileOpen<TFormCrop>([&] { commands.crop(); },
                       [](TFormCrop& d) {
                         TImageView& view = *d.ImageView1;
                         // The crop dialog opens with the picture zoomed to fit.
                         EXPECT_DOUBLE_EQ(view.Zoom(), view.GetIdealZoom());
                         EXPECT_EQ(d.Label2->text(), "Position:");
                         EXPECT_TRUE(d.SpeedButton1->toolTip().startsWith("Zoom : the left click zoom-in the image"));
                         QWidget* port = view.viewport();
                         // From pixel (10, 20) to pixel (109, 69), both kept.
                         const QPoint from(view.XBmp2Scr(10), view.YBmp2Scr(20));
                         const QPoint to(view.XBmp2Scr(109), view.YBmp2Scr(69));
                         mouse(port, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
                         mouse(port, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
                         mouse(port, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
                         mouse(port, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
                         EXPECT_EQ(d.Label2->text(), "Position: X=109, Y=69");
                         ASSERT_TRUE(view.Selected());
                         EXPECT_EQ(view.GetSelX1(), 10);
                         EXPECT_EQ(view.GetSelY1(), 20);
                         // The corners are inclusive, so 10..109 by 20..69 is the 100 x 50 picture
                         // that is expected after OK.
                         EXPECT_EQ(view.GetSelX2(), 109);
                         EXPECT_EQ(view.GetSelY2(), 69);
                         d.BitBtnOk->click();
                       });
  ASSERT_EQ(host.width(), 100);
  ASSERT_EQ(host.height(), 50);
  // The crop's first pixel carries blue 10 and green 20, so it came from (10, 20).
  EXPECT_EQ(host.view.Bitmap.Scanline(0)[0], 10);
  EXPECT_EQ(host.view.Bitmap.Scanline(0)[1], 20);
  // The bottom-right pixel, row 49 and byte 99 * 3, has blue 109, the right edge of the rectangle.
  EXPECT_EQ(host.view.Bitmap.Scanline(49)[99 * 3], 109);
  // After the crop no selection mask remains.
  EXPECT_TRUE(host.view.Mask.IsEmpty());
  // One level of undo brings back the whole picture.
  ASSERT_EQ(host.proc.UndoCount(), 1);
  host.proc.Undo();
  EXPECT_TRUE(samePixels(host.view.Bitmap, before));
}

TEST_F(GeometryDialogs, CropWithoutARectangleOrCancelledChangesNothing) {
  host.load(60, 40);
  // OK without any rectangle crops nothing and records no undo.
  whileOpen<TFormCrop>([&] { commands.crop(); }, [](TFormCrop& d) { d.BitBtnOk->click(); });
  EXPECT_EQ(host.width(), 60);
  EXPECT_FALSE(host.proc.CanUndo());

  whileOpen<TFormCrop>([&] { commands.crop(); },
                       [](TFormCrop& d) {
                         // A selection made and then cancelled is likewise not applied.
                         d.ImageView1->Select(5, 5, 20, 20);
                         d.BitBtnCancel->click();
                       });
  EXPECT_EQ(host.width(), 60);
  EXPECT_FALSE(host.proc.CanUndo());
}

TEST_F(GeometryDialogs, HelpButtonsOpenTheirPages) {
  std::vector<QString> asked;
  // Replaces both hooks with recorders: the first records the file name of the URL asked for and
  // reports success, the second records any message.
  const HelpHooks previous = setHelpHooks({[&](const QUrl& url) {
                                             asked.push_back(url.fileName());
                                             return true;
                                           },
                                           [&](QWidget*, const QString& message) { asked.push_back(message); }});
  TFormResizeIm resize;
  resize.BtnHelp->click();
  TFormCrop crop;
  crop.BtnHelp->click();
  // The old hooks are put back before the ASSERT, so a failure that returns early cannot leave the
  // recorders in place for other tests.
  setHelpHooks(previous);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_TRUE(asked[0].contains("resize.htm")) << asked[0].toStdString();
  EXPECT_TRUE(asked[1].contains("crop.htm")) << asked[1].toStdString();
}

// Every text a dialog shows, its hints included.
QStringList textsOf(QWidget& dialog) {
  // The title comes first, then texts and tooltips in the order findChildren gives; the comparison
  // below relies on the same order before and after translation.
  QStringList texts{dialog.windowTitle()};
  for (const QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
  for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) texts << button->text();
  for (const QWidget* widget : dialog.findChildren<QWidget*>()) texts << widget->toolTip();
  // Empty texts are removed, so a text that becomes empty in translation changes the count and
  // fails the size check.
  texts.removeAll(QString());
  return texts;
}

TEST(GeometryTranslation, TheShippedGermanFileTranslatesEveryText) {
  TLangChanger lang;
  // The path is built by joining string literals to the build's source directory.
  ASSERT_EQ(lang.SetLangFile(QStringLiteral(PICTARO_SOURCE_DIR "/lang/German.lng")), TLangChanger::FileState::Loaded);
  // Texts that read the same in German.
  const QStringList same{"OK", "%", "Position:"};
  TFormResizeIm resize(nullptr, &lang);
  TFormCrop crop(nullptr, &lang);
  for (QWidget* dialog : std::initializer_list<QWidget*>{&resize, &crop}) {
    const QStringList english = textsOf(*dialog);
    // Translates the dialog in place, so `english` has to be collected before this call.
    lang.TranslateForm(dialog);
    const QStringList german = textsOf(*dialog);
    ASSERT_EQ(english.size(), german.size());
    for (qsizetype i = 0; i < english.size(); ++i) {
      if (same.contains(english[i])) continue;
      EXPECT_NE(english[i], german[i]) << "no German for " << english[i].toStdString();
    }
  }
  // fromUtf8 because the expected German title contains umlauts.
  EXPECT_EQ(resize.windowTitle(), QString::fromUtf8("Bildgröße ändern"));
  EXPECT_EQ(resize.CheckBoxMAR->text(), QString::fromUtf8("Seitenverhältnis beibehalten"));
  EXPECT_TRUE(crop.SpeedButton1->toolTip().startsWith("Zoom: Linksklick"));
}

}  // namespace
}  // namespace pictaro
