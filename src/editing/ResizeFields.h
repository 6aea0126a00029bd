#pragma once
// The arithmetic of the resize dialog without its window: the four number fields (new width and
// height, width and height in percent of the current size), each bound to an up-down of range
// 1 .. 32767, and what changing one of them does to the others.
//
// A field's change first stores its up-down's position, then, unless the fields are being filled
// by code (`updating`), computes the others in a fixed order, truncating toward zero, and writes
// each into its up-down the moment it is computed. The aspect ratio is kept in single precision,
// so 800 on a 1600 x 1200 image gives 599 (800 / 1.3333334), not 600.
//
// A current width or height of 0 (a preview whose reader recorded no size) has no percentage:
// a percent that would divide by it keeps the position it has, and a size computed from a
// percent of it is 0, which the up-down raises to 1.

#include <array>
#include <functional>

namespace pictaro {

class TResizeFields {
 public:
  enum TField { NewWidth, NewHeight, WidthPercent, HeightPercent };
  static constexpr int kMinPosition = 1;
  static constexpr int kMaxPosition = 32767;

  // Writes a position into a field's up-down. The up-down limits it to its range and the bound
  // field reports the position it then holds back through changed(). Without a writer the
  // fields behave that way on their own.
  using Writer = std::function<void(TField field, int position)>;
  void setWriter(Writer writer) { m_writer = std::move(writer); }

  // Before the dialog shows: the fields are filled by code with the current size and 100 %.
  void fill(int currentWidth, int currentHeight);
  // When the dialog shows: takes the current size from the read-only fields and the state of the
  // check box, and from then on a change recomputes the other fields.
  void show(int currentWidth, int currentHeight, bool keepAspect);
  // The check box was clicked: only remembered, nothing is recomputed.
  void setKeepAspect(bool keep) { m_keepAspect = keep; }

  // A field changed (typed into or moved by its up-down) and its up-down now holds `position`.
  void changed(TField field, int position);
  // What typing `value` into a field amounts to.
  void type(TField field, int value) { write(field, value); }

  int position(TField field) const { return m_positions[field]; }
  int currentWidth() const { return m_currentWidth; }
  int currentHeight() const { return m_currentHeight; }
  float aspectRatio() const { return m_aspectRatio; }
  bool keepAspect() const { return m_keepAspect; }
  bool updating() const { return m_updating; }

 private:
  void write(TField field, int value);
  void writePercent(TField percent, TField size, int current);

  Writer m_writer;
  std::array<int, 4> m_positions{kMinPosition, kMinPosition, kMinPosition, kMinPosition};
  int m_currentWidth = 0;
  int m_currentHeight = 0;
  float m_aspectRatio = 1.0f;
  bool m_keepAspect = true;
  bool m_updating = true;
};

}  // namespace pictaro
