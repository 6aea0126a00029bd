#pragma once
// What the main window's key handler (`FormKeyDown`) does with a key, without the window: which
// fast-edit action a key with its modifiers and held mouse buttons asks for, the amounts after a
// brightness or contrast key, and where an arrow key moves the crop frame. Pure functions.

#include <Qt>

#include "browse/Selection.h"

namespace pictaro {

enum class TFastKey {
  None,
  BrightnessUp,
  BrightnessDown,
  ContrastUp,
  ContrastDown,
  Apply,          // Enter: write the amounts and the frame into every selected file
  Discard,        // Esc
  ShowCropFrame,  // Alt+C
  MoveLeft,
  MoveUp,
  MoveRight,
  MoveDown,
  SelectAll,  // Ctrl+A
};

// The action of a key press. A stated modifier set must be held exactly: Shift, Ctrl or Alt
// alone, with no other modifier key and no mouse button (the keypad flag is no key held). The
// arrows act with Alt alone, or with anything held while `frameShown`; Enter and Esc with
// anything held. Keypad plus and minus are the keypad's keys only (Qt::KeypadModifier).
TFastKey fastKeyAction(int key, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons, bool frameShown);

// The fast-edit amounts; each limit applies only in the direction of its key.
inline constexpr float kFastBrightnessMax = 512.0f;
inline constexpr float kFastContrastMax = 100.0f;
inline constexpr float kFastAmountMin = -100.0f;

struct TFastAmounts {
  float brightness = 0.0f;
  float contrast = 0.0f;
  bool operator==(const TFastAmounts&) const = default;
};

// The amounts after a brightness or contrast key; any other action leaves them. `incr` and
// `decr` are the `Incr` and `Decr` settings.
TFastAmounts stepFastAmounts(TFastAmounts amounts, TFastKey action, int incr, int decr);

// The new `CropFrame` for an arrow key on the selection the preview reports (`frame`, right and
// bottom inclusive) of a `width` x `height` bitmap, moved `step` pixels when the frame is not
// already on that edge, otherwise unchanged. The preview then selects it (toSelectRect) and
// clamps it, so a step across an edge leaves the frame narrower or lower.
TCropFrame moveCropFrame(const TCropFrame& frame, TFastKey action, int step, int width, int height);

}  // namespace pictaro
