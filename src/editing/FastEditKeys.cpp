/*
 * Maps a key press to a fast-edit action and carries out that action's effect. fastKeyAction picks
 * the action. stepFastAmounts then changes the brightness or contrast amount, or moveCropFrame
 * shifts the crop frame by a step. The functions share no state: each takes its inputs and returns
 * a new value, so the caller passes the action from the first into the other two.
 */
#include "editing/FastEditKeys.h"

#include <algorithm>

namespace pictaro {

namespace {

// The modifier keys a person holds; the keypad flag only says where the key is.
constexpr Qt::KeyboardModifiers kHeldKeys =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::GroupSwitchModifier;

// True only when no mouse button is down and the held modifier keys, with the keypad flag masked
// off, equal `wanted` alone; Shift+Ctrl tested against ShiftModifier gives false.
bool exactly(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons, Qt::KeyboardModifier wanted) {
  return buttons == Qt::NoButton && (modifiers & kHeldKeys) == wanted;
}

// The move action for an arrow key, or None for any other key, so the caller can test the result
// against None.
TFastKey arrow(int key) {
  switch (key) {
    case Qt::Key_Left: return TFastKey::MoveLeft;
    case Qt::Key_Up: return TFastKey::MoveUp;
    case Qt::Key_Right: return TFastKey::MoveRight;
    case Qt::Key_Down: return TFastKey::MoveDown;
    default: return TFastKey::None;
  }
}

}  // namespace

TFastKey fastKeyAction(int key, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons, bool frameShown) {
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  const bool shift = exactly(modifiers, buttons, Qt::ShiftModifier);
  const bool ctrl = exactly(modifiers, buttons, Qt::ControlModifier);
  const bool alt = exactly(modifiers, buttons, Qt::AltModifier);
  // Keypad plus held with neither Shift alone nor Ctrl alone falls through to the checks below,
  // none of which matches it, so it gives None.
  if (keypad && key == Qt::Key_Plus) {
    if (shift) return TFastKey::BrightnessUp;
    if (ctrl) return TFastKey::ContrastUp;
  }
  if (keypad && key == Qt::Key_Minus) {
    if (shift) return TFastKey::BrightnessDown;
    if (ctrl) return TFastKey::ContrastDown;
  }
  // Enter and Esc are tested without looking at modifiers or buttons, so they act whatever else is
  // held.
  if (key == Qt::Key_Return || key == Qt::Key_Enter) return TFastKey::Apply;
  if (key == Qt::Key_Escape) return TFastKey::Discard;
  if (key == Qt::Key_C && alt) return TFastKey::ShowCropFrame;
  // An arrow gives its move with Alt alone, or with any modifiers and buttons while the frame is
  // shown.
  if (const TFastKey move = arrow(key); move != TFastKey::None && (alt || frameShown)) return move;
  if (key == Qt::Key_A && ctrl) return TFastKey::SelectAll;
  return TFastKey::None;
}

TFastAmounts stepFastAmounts(TFastAmounts amounts, TFastKey action, int incr, int decr) {
  // Each limit holds only in its key's direction.
  const auto up = [incr](float& value, float max) { value = std::min(value + static_cast<float>(incr), max); };
  // With incr 5, a brightness of 510 goes up to min(515, 512) = 512; with decr 5, a contrast of
  // -98 goes down to max(-103, -100) = -100.
  const auto down = [decr](float& value) { value = std::max(value - static_cast<float>(decr), kFastAmountMin); };
  switch (action) {
    case TFastKey::BrightnessUp: up(amounts.brightness, kFastBrightnessMax); break;
    case TFastKey::BrightnessDown: down(amounts.brightness); break;
    case TFastKey::ContrastUp: up(amounts.contrast, kFastContrastMax); break;
    case TFastKey::ContrastDown: down(amounts.contrast); break;
    default: break;
  }
  return amounts;
}

TCropFrame moveCropFrame(const TCropFrame& frame, TFastKey action, int step, int width, int height) {
  // Bound in declaration order and used as left, top, right and bottom, with right and bottom
  // inclusive.
  const auto& [l, t, r, b] = frame;
  switch (action) {
    case TFastKey::MoveLeft:
      // Only contact with the edge is tested, not the step size: with l = 3 and step 8 the new
      // left is -5, and the preview's clamp trims it later.
      if (l > 0) return {l - step, t, r - step, b};
      break;
    case TFastKey::MoveUp:
      if (t > 0) return {l, t - step, r, b - step};
      break;
    case TFastKey::MoveRight:
      // Because right is inclusive, width - 1 is the last column; a frame whose right edge is
      // already there stays where it is.
      if (r < width - 1) return {l + step, t, r + step, b};
      break;
    case TFastKey::MoveDown:
      if (b < height - 1) return {l, t + step, r, b + step};
      break;
    default: break;
  }
  return frame;
}

}  // namespace pictaro
