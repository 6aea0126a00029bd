// The fast-edit keys without a window: which action a key asks for, the amounts' limits, where
// the crop frame lands and how an arrow moves it as the preview then clamps it.

#include <gtest/gtest.h>

#include "browse/Selection.h"
#include "editing/FastEditKeys.h"

namespace pictaro {
namespace {

// Keypad plus and minus only act with this flag set: the row "shift plus of the main keyboard"
// carries Shift without it and expects None.
constexpr Qt::KeyboardModifiers KP = Qt::KeypadModifier;

// Amount keys and Alt+C need their exact modifiers, so an extra Shift or Ctrl turns them into
// None. Return, Enter and Escape act whatever modifiers or mouse buttons come with them. Plain or
// Ctrl arrows move only while a crop frame is shown, whereas Alt+arrow needs no frame.
TEST(FastKeys, ExactModifierSets) {
  const struct {
    const char* what;
    int key;
    Qt::KeyboardModifiers mods;
    // Mouse buttons held with the key; the "mouse held" row shows that a held button cancels an
    // amount key.
    Qt::MouseButtons buttons;
    // Whether a crop frame is shown, the only thing that lets plain and Ctrl arrows through.
    bool frame;
    TFastKey want;
  } cases[] = {
      {"shift keypad plus", Qt::Key_Plus, KP | Qt::ShiftModifier, {}, false, TFastKey::BrightnessUp},
      {"ctrl keypad plus", Qt::Key_Plus, KP | Qt::ControlModifier, {}, false, TFastKey::ContrastUp},
      {"shift keypad minus", Qt::Key_Minus, KP | Qt::ShiftModifier, {}, false, TFastKey::BrightnessDown},
      {"ctrl keypad minus", Qt::Key_Minus, KP | Qt::ControlModifier, {}, false, TFastKey::ContrastDown},
      {"keypad plus alone", Qt::Key_Plus, KP, {}, false, TFastKey::None},
      {"shift+ctrl keypad plus", Qt::Key_Plus, KP | Qt::ShiftModifier | Qt::ControlModifier, {}, false, TFastKey::None},
      {"shift plus of the main keyboard", Qt::Key_Plus, Qt::ShiftModifier, {}, false, TFastKey::None},
      {"shift keypad plus, mouse held", Qt::Key_Plus, KP | Qt::ShiftModifier, Qt::LeftButton, false, TFastKey::None},
      {"enter with anything", Qt::Key_Return, Qt::ShiftModifier | Qt::AltModifier, Qt::RightButton, false,
       TFastKey::Apply},
      {"keypad enter", Qt::Key_Enter, KP, {}, false, TFastKey::Apply},
      {"esc with ctrl", Qt::Key_Escape, Qt::ControlModifier, {}, false, TFastKey::Discard},
      {"alt+c", Qt::Key_C, Qt::AltModifier, {}, false, TFastKey::ShowCropFrame},
      {"alt+shift+c", Qt::Key_C, Qt::AltModifier | Qt::ShiftModifier, {}, false, TFastKey::None},
      {"c alone", Qt::Key_C, {}, {}, true, TFastKey::None},
      {"alt+left", Qt::Key_Left, Qt::AltModifier, {}, false, TFastKey::MoveLeft},
      {"plain up, no frame", Qt::Key_Up, {}, {}, false, TFastKey::None},
      {"plain up, frame shown", Qt::Key_Up, {}, {}, true, TFastKey::MoveUp},
      {"ctrl+right, frame shown", Qt::Key_Right, Qt::ControlModifier, {}, true, TFastKey::MoveRight},
      {"ctrl+down, no frame", Qt::Key_Down, Qt::ControlModifier, {}, false, TFastKey::None},
      {"ctrl+a", Qt::Key_A, Qt::ControlModifier, {}, false, TFastKey::SelectAll},
      {"ctrl+shift+a", Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, {}, false, TFastKey::None},
  };
  // The streamed name tells which row failed, since the loop itself gives no row number.
  for (const auto& c : cases) EXPECT_EQ(fastKeyAction(c.key, c.mods, c.buttons, c.frame), c.want) << c.what;
}

TEST(FastKeys, AmountsStopAtTheirLimitsInTheKeysDirectionOnly) {
  // The amounts are taken by value and each press feeds the last result back in, using the same
  // step for brightness and contrast; a key that does not touch a field leaves it as it was.
  auto press = [](TFastAmounts a, TFastKey key, int times, int step = 2) {
    for (int i = 0; i < times; ++i) a = stepFastAmounts(a, key, step, step);
    return a;
  };
  // Three presses of 2 from zero give 6, still well inside the range.
  EXPECT_EQ(press({}, TFastKey::BrightnessUp, 3), (TFastAmounts{6.0f, 0.0f}));
  // 300 presses of 2 would reach 600, but brightness stops at 512, while contrast stops at 100 and
  // both stop at -100 going down.
  EXPECT_EQ(press({}, TFastKey::BrightnessUp, 300), (TFastAmounts{512.0f, 0.0f}));
  EXPECT_EQ(press({}, TFastKey::ContrastUp, 300), (TFastAmounts{0.0f, 100.0f}));
  EXPECT_EQ(press({}, TFastKey::BrightnessDown, 300), (TFastAmounts{-100.0f, 0.0f}));
  EXPECT_EQ(press({}, TFastKey::ContrastDown, 300), (TFastAmounts{0.0f, -100.0f}));
  // A plus key never raises a value to the lower limit, nor a minus key lowers one to the upper.
  EXPECT_EQ(press({-300.0f, -300.0f}, TFastKey::BrightnessUp, 1), (TFastAmounts{-298.0f, -300.0f}));
  // A value already above 512 is not snapped back to 512: one minus press takes 2 off and gives
  // 598.
  EXPECT_EQ(press({600.0f, 0.0f}, TFastKey::BrightnessDown, 1), (TFastAmounts{598.0f, 0.0f}));
  // Apply changes no amount, so five presses leave both values at 1.
  EXPECT_EQ(press({1.0f, 1.0f}, TFastKey::Apply, 5), (TFastAmounts{1.0f, 1.0f}));
}

TEST(FastKeys, CropFramePlacedOnLandscapeAndPortrait) {
  // What Alt+C selects and the preview then reports.
  auto shown = [](int w, int h) { return toCropFrame(clampToImage(centredCropRect(w, h, 1950, 1488), w, h)); };
  // A 1950 x 1488 frame centred on 4000 x 3000 starts at (4000 - 1950) / 2 = 1025 and (3000 -
  // 1488) / 2 = 756, and ends on the inclusive corner 1025 + 1949 = 2974, 756 + 1487 = 2243.
  EXPECT_EQ(shown(4000, 3000), (TCropFrame{1025, 756, 2974, 2243}));
  // On a portrait image the frame turns with it, so its long side lies along the image's long
  // side: the same numbers with x and y swapped.
  EXPECT_EQ(shown(3000, 4000), (TCropFrame{756, 1025, 2243, 2974}));
}

TEST(FastKeys, ArrowsMoveTheFrameAndTheEdgeClampsIt) {
  // Move, select the new frame, and read back what the preview keeps of it.
  auto move = [](TCropFrame f, TFastKey key, int step, int w, int h) {
    // The moved frame goes through a selection rectangle and clampToImage before it is read back,
    // the same round trip the preview makes, so the expected values are the ones left after
    // clamping.
    return toCropFrame(clampToImage(toSelectRect(moveCropFrame(f, key, step, w, h)), w, h));
  };
  const struct {
    const char* what;
    TCropFrame from;
    TFastKey key;
    int step;
    // Expected frame after the move and the clamp, with inclusive corners on an 800 x 600 image.
    TCropFrame want;
  } cases[] = {
      {"left in the middle", {100, 100, 199, 149}, TFastKey::MoveLeft, 10, {90, 100, 189, 149}},
      {"left edge at 3 narrows by 7", {3, 100, 102, 149}, TFastKey::MoveLeft, 10, {0, 100, 92, 149}},
      {"already at the left edge", {0, 100, 99, 149}, TFastKey::MoveLeft, 10, {0, 100, 99, 149}},
      {"up near the top", {100, 4, 199, 53}, TFastKey::MoveUp, 10, {100, 0, 199, 43}},
      {"right near the edge", {700, 0, 795, 49}, TFastKey::MoveRight, 10, {710, 0, 799, 49}},
      {"already at the right edge", {700, 0, 799, 49}, TFastKey::MoveRight, 10, {700, 0, 799, 49}},
      {"down near the bottom", {0, 540, 99, 597}, TFastKey::MoveDown, 5, {0, 545, 99, 599}},
      {"down at the bottom", {0, 550, 99, 599}, TFastKey::MoveDown, 5, {0, 550, 99, 599}},
  };
  // Worked cases: 3..102 moved left by 10 gives -7..92, and clamping trims it to 0..92, so it is 7
  // narrower. 700..795 moved right gives 710..805, which is cut at 799. 540..597 moved down by 5
  // reaches 602, which is cut at 599. A frame already touching an edge stays whole and is not
  // narrowed.
  for (const auto& c : cases) EXPECT_EQ(move(c.from, c.key, c.step, 800, 600), c.want) << c.what;
}

}  // namespace
}  // namespace pictaro
