#pragma once
// The pixel formats of TIEBitmap and sets of them.

#include <cstdint>
#include <initializer_list>

namespace pictaro {

enum TIEPixelFormat : std::uint8_t {
  ienull = 0,    // no image
  ie1g = 1,      // 8 pixels a byte, leftmost in the high bit; a set bit is white
  ie8p = 2,      // index into a palette of 256 colours
  ie8g = 3,      // gray 0 black .. 255 white
  ie16g = 4,     // gray, 16-bit, native byte order
  ie24RGB = 5,   // blue, green, red bytes
  ie32f = 6,     // gray as a float, 0.0 black .. 1.0 white
  ieCMYK = 7,    // cyan, magenta, yellow, black bytes; 0 = no ink
  ie48RGB = 8,   // red, green, blue 16-bit samples, native byte order
  ieCIELab = 9,  // L (0..255 for 0..100), a, b as signed bytes (-128..127)
  ie32RGB = 10,  // blue, green, red, alpha bytes
};

constexpr int kPixelFormatCount = 11;

constexpr int IEBitsPerPixel(TIEPixelFormat f) {
  switch (f) {
    case ie1g: return 1;
    case ie8p:
    case ie8g: return 8;
    case ie16g: return 16;
    case ie24RGB:
    case ieCIELab: return 24;
    case ie32f:
    case ieCMYK:
    case ie32RGB: return 32;
    case ie48RGB: return 48;
    default: return 0;
  }
}

const char* IEPixelFormatName(TIEPixelFormat f);

// A set of pixel formats, as an operation's accepted formats.
class TIEPixelFormatSet {
 public:
  constexpr TIEPixelFormatSet() = default;
  constexpr TIEPixelFormatSet(std::initializer_list<TIEPixelFormat> formats) {
    for (auto f : formats) m_bits |= static_cast<std::uint16_t>(1u << f);
  }
  constexpr bool contains(TIEPixelFormat f) const { return (m_bits >> f) & 1u; }
  constexpr bool empty() const { return m_bits == 0; }
  constexpr void insert(TIEPixelFormat f) { m_bits |= static_cast<std::uint16_t>(1u << f); }
  // The member with the highest value, or ienull when the set holds none but ienull.
  constexpr TIEPixelFormat highest() const {
    for (int f = kPixelFormatCount - 1; f > 0; --f)
      if ((m_bits >> f) & 1u) return static_cast<TIEPixelFormat>(f);
    return ienull;
  }

 private:
  std::uint16_t m_bits = 0;
};

}  // namespace pictaro
