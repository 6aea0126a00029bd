// The direct colour commands and the threshold dialog over a window-less preview: each command
// does to the preview what its engine operation does to a copy, as one undo entry.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <cstdint>
#include <functional>

#include "app/ModalTesting.h"
#include "app/editing/WindowlessEditHost.h"
#include "editing/ColorCommands.h"
#include "editing/FormThreshold.h"
#include "imaging/ops/ColorModes.h"
#include "imaging/ops/Tone.h"
#include "shell/LangChanger.h"
#include "app/editing/PixelTesting.h"

namespace pictaro {
namespace {

using test::samePixels;

using test::whileOpen;

// A colourful picture with every gray level somewhere, so that no conversion leaves it alone.
TIEBitmap colourPicture(int width, int height) {
  TIEBitmap bitmap(width, height, ie24RGB);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Channel 0 mixes column and row, channel 1 is the row times 11 and channel 2 the product of
      // column and row, each truncated to 8 bits.
      std::uint8_t* p = bitmap.Scanline(y) + 3 * x;
      p[0] = static_cast<std::uint8_t>(x * 7 + y);
      p[1] = static_cast<std::uint8_t>(y * 11);
      p[2] = static_cast<std::uint8_t>((x * y) % 256);
    }
  return bitmap;
}

// Black and white stripes: only a black-and-white image is turned into 24-bit colour.
TIEBitmap bwPicture(int width, int height) {
  TIEBitmap bitmap(width, height, ie1g);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.setBit(x, y, (x + y) % 3 == 0);
  return bitmap;
}


// What the engine operation makes of `input` on a view of its own, with the same selection.
TIEBitmap engineResult(const TIEBitmap& input, const TIEMask& mask, const std::function<void(TImageProc&)>& op) {
  // The input is copied and the mask assigned, so the operation sees the same selection and the
  // caller's picture is left as it was.
  TIEBitmapView view;
  view.Bitmap = input.copy();
  view.Mask = mask;
  TImageProc proc;
  proc.AttachedView = &view;
  op(proc);
  return std::move(view.Bitmap);
}

struct DirectCase {
  const char* what;
  // A pointer to the member command, called as (commands.*command)() in the tests.
  void (TColorCommands::*command)();
  std::function<void(TImageProc&)> engine;
  TIEBitmap (*picture)(int, int);
};

// Converting to 24 bit is paired with the black-and-white picture because a picture already in 24
// bit would not change. The threshold conversion is left out because it opens a dialog.
const DirectCase kDirectCases[] = {
    {"AutoEqualize", &TColorCommands::autoEqualize, HistAutoEqualize, colourPicture},
    {"Convert to 24 bit", &TColorCommands::convertTo24Bit, ConvertTo24Bit, bwPicture},
    {"Convert to Gray", &TColorCommands::convertToGray, ConvertToGray, colourPicture},
    {"Convert to BW Ordered", &TColorCommands::convertToBWOrdered, ConvertToBWOrdered, colourPicture},
    {"Convert to BW FloydSteinberg", &TColorCommands::convertToBWFloydSteinberg, ConvertToBW_FloydSteinberg,
     colourPicture},
    {"Negative", &TColorCommands::negative, Negative, colourPicture},
};

class ColorCommands : public testing::Test {
 protected:
  WindowlessEditHost host;
  // Declared after host so that host exists when the commands are bound to it.
  TColorCommands commands{host};
};

TEST_F(ColorCommands, EachDoesWhatItsOperationDoesAsOneEditThatUndoTakesBack) {
  for (const DirectCase& c : kDirectCases) {
    SCOPED_TRACE(c.what);
    // The host is shared by all cases, so the undo list and the selection are cleared before each
    // one.
    host.proc.ClearAllUndo();
    host.view.DeSelect();
    // An odd width of 37 gives 111 bytes of pixels per row.
    host.view.Bitmap = c.picture(37, 23);
    const TIEBitmap before = host.view.Bitmap.copy();
    const TIEBitmap expected = engineResult(before, host.view.Mask, c.engine);
    ASSERT_FALSE(samePixels(expected, before)) << "the fixture must be one the operation changes";

    (commands.*c.command)();
    EXPECT_TRUE(samePixels(host.view.Bitmap, expected));
    // Exactly one undo entry per command, and undoing it restores the picture exactly.
    ASSERT_EQ(host.proc.UndoCount(), 1);
    host.proc.Undo();
    EXPECT_TRUE(samePixels(host.view.Bitmap, before));
  }
}

TEST_F(ColorCommands, NegativeKeepsToTheSelectionWhileBWOrderedConvertsTheWholeImage) {
  host.view.Bitmap = colourPicture(40, 30);
  const TIEBitmap before = host.view.Bitmap.copy();
  // Given as (10, 5, 20, 15), the selection covers columns 10 to 19 and rows 5 to 14, as the
  // inside test below spells out.
  host.view.SelectRect(10, 5, 20, 15);
  commands.negative();
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool inside = x >= 10 && x < 20 && y >= 5 && y < 15;
      const std::uint8_t was = before.Scanline(y)[3 * x + 1];
      const std::uint8_t now = host.view.Bitmap.Scanline(y)[3 * x + 1];
      // Only channel 1 is checked: inverted inside, e.g. 40 becomes 215, and unchanged outside.
      ASSERT_EQ(now, inside ? 255 - was : was) << x << "," << y;
    }

  // With the selection still in place, the ordered conversion turns the whole image into 1 bit and
  // keeps its 40 by 30 size.
  commands.convertToBWOrdered();
  const TIEBitmap& bw = host.view.Bitmap;
  EXPECT_EQ(bw.PixelFormat(), ie1g);
  EXPECT_EQ(bw.Width(), 40);
  EXPECT_EQ(bw.Height(), 30);
}

TEST_F(ColorCommands, WithoutAnImageNothingHappensAndNoDialogOpens) {
  // Without an image every direct command is a no-op.
  for (const DirectCase& c : kDirectCases) (commands.*c.command)();
  commands.convertToBWThreshold();  // would wait here for a dialog nobody closes
  EXPECT_TRUE(host.view.Bitmap.empty());
  // Nothing happened, so there is nothing to undo either.
  EXPECT_FALSE(host.proc.CanUndo());
}

// ---- The threshold dialog ------------------------------------------------------------------------

void press(QWidget* target, int key) {
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
  // sendEvent delivers both events at once, straight to the slider, without needing the dialog to
  // be active or focused.
  QApplication::sendEvent(target, &down);
  QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &up);
}

TEST_F(ColorCommands, ThresholdDialogConvertsWith255WhenUntouchedHoweverItCloses) {
  host.view.Bitmap = colourPicture(30, 20);
  const TIEBitmap before = host.view.Bitmap.copy();
  // whileOpen runs the command and steps into the dialog while it is open.
  whileOpen<TFormThreshold>([&] { commands.convertToBWThreshold(); },
                            [](TFormThreshold& d) {
                              EXPECT_EQ(d.Label1->text(), "Threshold = 255");
                              EXPECT_EQ(d.RxSlider1->value(), 255);
                              EXPECT_EQ(d.RxSlider1->minimum(), 0);
                              EXPECT_EQ(d.RxSlider1->maximum(), 255);
                              d.reject();  // Esc: there is no Cancel to take
                            });
  // Closed without OK, the conversion still runs, at 255, as one undo entry.
  EXPECT_TRUE(
      samePixels(host.view.Bitmap, engineResult(before, {}, [](TImageProc& p) { ConvertToBWThreshold(p, 255); })));
  EXPECT_EQ(host.proc.UndoCount(), 1);
}

TEST_F(ColorCommands, ThresholdSliderMovesInStepsOfFiveByKeyboardAndOKConvertsWithItsValue) {
  host.view.Bitmap = colourPicture(30, 20);
  const TIEBitmap before = host.view.Bitmap.copy();
  whileOpen<TFormThreshold>([&] { commands.convertToBWThreshold(); },
                            [](TFormThreshold& d) {
                              press(d.RxSlider1, Qt::Key_Left);
                              // Left moves one step of 5, from 255 to 250; five PageDowns move 25
                              // each, from 250 to 125.
                              EXPECT_EQ(d.RxSlider1->value(), 250);
                              EXPECT_EQ(d.Label1->text(), "Threshold = 250");
                              press(d.RxSlider1, Qt::Key_PageDown);
                              press(d.RxSlider1, Qt::Key_PageDown);
                              press(d.RxSlider1, Qt::Key_PageDown);
                              press(d.RxSlider1, Qt::Key_PageDown);
                              press(d.RxSlider1, Qt::Key_PageDown);
                              EXPECT_EQ(d.RxSlider1->value(), 125);
                              // A drag lands between steps; the value goes to the nearest one.
                              d.RxSlider1->setValue(128);
                              // 128 snaps to 130, the nearest multiple of 5; 3 snaps to 5, since 3
                              // is nearer 5 than 0.
                              EXPECT_EQ(d.RxSlider1->value(), 130);
                              EXPECT_EQ(d.Label1->text(), "Threshold = 130");
                              d.RxSlider1->setValue(3);
                              EXPECT_EQ(d.Label1->text(), "Threshold = 5");
                              // Set back to 130 before OK, which is the value the expected result
                              // uses.
                              d.RxSlider1->setValue(128);
                              d.BtnOk->click();
                            });
  const TIEBitmap expected = engineResult(before, {}, [](TImageProc& p) { ConvertToBWThreshold(p, 130); });
  EXPECT_TRUE(samePixels(host.view.Bitmap, expected));
  // Guards that thresholds 130 and 255 give different pictures, so the check above really proves
  // the slider's value was used.
  EXPECT_FALSE(samePixels(expected, engineResult(before, {}, [](TImageProc& p) { ConvertToBWThreshold(p, 255); })));
  ASSERT_EQ(host.proc.UndoCount(), 1);
  host.proc.Undo();
  EXPECT_TRUE(samePixels(host.view.Bitmap, before));
}

TEST(ThresholdTranslation, TheShippedGermanFileTranslatesEveryText) {
  TLangChanger lang;
  ASSERT_EQ(lang.SetLangFile(QStringLiteral(PICTARO_SOURCE_DIR "/lang/German.lng")), TLangChanger::FileState::Loaded);
  // The dialog is given the language object, so the label text it builds later when the slider
  // moves is translated too.
  TFormThreshold dialog(nullptr, &lang);
  lang.TranslateForm(&dialog);
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Umwandlung in Schwarzweiß mit einem Schwellenwert-Verfahren"));
  EXPECT_EQ(dialog.Label1->text(), "Schwellenwert = 255");
  dialog.RxSlider1->setValue(100);
  EXPECT_EQ(dialog.Label1->text(), "Schwellenwert = 100");
  EXPECT_EQ(dialog.BtnOk->text(), "OK");
}

}  // namespace
}  // namespace pictaro
