#pragma once
// A small read-only walker over the TIFF structure of an EXIF block. It allocates nothing and
// checks every offset against the block, so it may run on any thread over hostile data.

#include <cstddef>
#include <cstdint>

namespace pictaro::exif::tiff {

enum : std::uint16_t {
  kTypeByte = 1,
  kTypeAscii = 2,
  kTypeShort = 3,
  kTypeLong = 4,
  kTypeRational = 5,
};

enum : std::uint16_t {
  kTagOrientation = 0x0112,
  kTagXResolution = 0x011A,
  kTagYResolution = 0x011B,
  kTagResolutionUnit = 0x0128,
  kTagJpegOffset = 0x0201,
  kTagJpegLength = 0x0202,
};

struct Entry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  std::size_t valuePos = 0;  // where the value bytes start inside the block (checked)
};

class View {
 public:
  View(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {
    if (size < 8) return;
    if (data[0] == 'I' && data[1] == 'I')
      m_little = true;
    else if (data[0] == 'M' && data[1] == 'M')
      m_little = false;
    else
      return;
    m_valid = u16(2) == 42;
  }

  bool valid() const { return m_valid; }
  bool littleEndian() const { return m_little; }

  // Offsets of IFD0 and of the IFD after a given one; 0 when absent or out of the block.
  std::uint32_t firstIfd() const { return m_valid ? checkedIfd(u32(4)) : 0; }
  std::uint32_t nextIfd(std::uint32_t ifd) const {
    if (!ifd) return 0;
    const std::uint16_t n = u16(ifd);
    const std::size_t pos = std::size_t(ifd) + 2 + std::size_t(n) * 12;
    if (pos + 4 > m_size) return 0;
    const std::uint32_t next = checkedIfd(u32(pos));
    return next == ifd ? 0 : next;
  }

  // The entry of `tag` in the IFD at `ifd`, with its value bytes inside the block.
  bool find(std::uint32_t ifd, std::uint16_t tag, Entry& out) const {
    if (!ifd) return false;
    const std::uint16_t n = u16(ifd);
    for (std::uint16_t i = 0; i < n; ++i) {
      const std::size_t e = std::size_t(ifd) + 2 + std::size_t(i) * 12;
      if (e + 12 > m_size) return false;
      if (u16(e) != tag) continue;
      out.tag = tag;
      out.type = u16(e + 2);
      out.count = u32(e + 4);
      const std::size_t unit = typeSize(out.type);
      if (unit == 0 || out.count == 0) return false;
      const std::uint64_t bytes = std::uint64_t(unit) * out.count;
      out.valuePos = bytes <= 4 ? e + 8 : u32(e + 8);
      return out.valuePos <= m_size && bytes <= m_size - out.valuePos;
    }
    return false;
  }

  // The first value of a SHORT or LONG entry.
  bool unsignedValue(const Entry& e, std::uint32_t& out) const {
    if (e.type == kTypeShort)
      out = u16(e.valuePos);
    else if (e.type == kTypeLong)
      out = u32(e.valuePos);
    else
      return false;
    return true;
  }
  // The first value of a RATIONAL entry; false for a zero denominator.
  bool rationalValue(const Entry& e, double& out) const {
    if (e.type != kTypeRational) return false;
    const std::uint32_t num = u32(e.valuePos), den = u32(e.valuePos + 4);
    if (den == 0) return false;
    out = double(num) / den;
    return true;
  }

  std::uint16_t u16(std::size_t pos) const {
    if (pos + 2 > m_size) return 0;
    const std::uint8_t* p = m_data + pos;
    return m_little ? std::uint16_t(p[0] | p[1] << 8) : std::uint16_t(p[0] << 8 | p[1]);
  }
  std::uint32_t u32(std::size_t pos) const {
    if (pos + 4 > m_size) return 0;
    const std::uint8_t* p = m_data + pos;
    return m_little
               ? std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24
               : std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
  }

  static std::size_t typeSize(std::uint16_t type) {
    switch (type) {
      case 1:
      case 2:
      case 6:
      case 7: return 1;  // BYTE, ASCII, SBYTE, UNDEFINED
      case 3:
      case 8: return 2;  // SHORT, SSHORT
      case 4:
      case 9:
      case 11:
      case 13: return 4;  // LONG, SLONG, FLOAT, IFD
      case 5:
      case 10:
      case 12: return 8;  // RATIONAL, SRATIONAL, DOUBLE
      default: return 0;
    }
  }

 private:
  std::uint32_t checkedIfd(std::uint32_t off) const { return (off >= 8 && std::size_t(off) + 2 <= m_size) ? off : 0; }

  const std::uint8_t* m_data = nullptr;
  std::size_t m_size = 0;
  bool m_little = true;
  bool m_valid = false;
};

// The resolution of IFD0 in dots per inch (XResolution/YResolution with ResolutionUnit inch
// or centimetre); false when the block does not give a usable one.
inline bool resolutionDpi(const std::uint8_t* data, std::size_t size, int& dpiX, int& dpiY) {
  const View v(data, size);
  const std::uint32_t ifd0 = v.firstIfd();
  Entry ex, ey, eu;
  double x = 0, y = 0;
  if (!v.find(ifd0, kTagXResolution, ex) || !v.rationalValue(ex, x)) return false;
  if (!v.find(ifd0, kTagYResolution, ey) || !v.rationalValue(ey, y)) y = x;
  std::uint32_t unit = 2;
  if (v.find(ifd0, kTagResolutionUnit, eu)) v.unsignedValue(eu, unit);
  if (unit == 3) {
    x *= 2.54;
    y *= 2.54;
  } else if (unit != 2) {
    return false;
  }
  if (!(x >= 1 && x <= 65535 && y >= 1 && y <= 65535)) return false;
  dpiX = static_cast<int>(x + 0.5);
  dpiY = static_cast<int>(y + 0.5);
  return true;
}

}  // namespace pictaro::exif::tiff
