#pragma once
// Helpers of the small built-in codecs. ByteReader: a cursor over a file held in memory that
// never reads past its end.
//
// The simple codecs parse headers and pixel data straight out of the request bytes. Every
// read goes through here, so a short or lying file ends in an IEReadError naming what was
// being read instead of a read past the buffer. Integers are read in either byte order; the
// "At" forms read at an absolute offset without moving the cursor.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imaging/IEBitmap.h"
#include "imaging/IEError.h"
#include "imaging/codecs/Codecs.h"

namespace pictaro::codecs {

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

  const std::uint8_t* data() const { return m_data; }
  std::size_t size() const { return m_size; }
  std::size_t pos() const { return m_pos; }
  std::size_t remaining() const { return m_size - m_pos; }
  bool atEnd() const { return m_pos >= m_size; }
  // Whether n more bytes are available from the cursor / from an absolute offset.
  bool has(std::size_t n) const { return n <= m_size - m_pos; }
  bool hasAt(std::size_t offset, std::size_t n) const { return offset <= m_size && n <= m_size - offset; }

  void seek(std::size_t offset) {
    if (offset > m_size) fail("offset " + std::to_string(offset) + " lies past the end of the file");
    m_pos = offset;
  }
  void skip(std::size_t n) {
    require(n);
    m_pos += n;
  }
  // The next n bytes, in place; the cursor moves past them.
  const std::uint8_t* bytes(std::size_t n) {
    require(n);
    const std::uint8_t* p = m_data + m_pos;
    m_pos += n;
    return p;
  }
  // n bytes at an absolute offset, in place.
  const std::uint8_t* bytesAt(std::size_t offset, std::size_t n) const {
    if (!hasAt(offset, n)) fail("the file ends inside its data");
    return m_data + offset;
  }

  std::uint8_t u8() { return *bytes(1); }
  std::uint16_t u16le() { return le16(bytes(2)); }
  std::uint32_t u32le() { return le32(bytes(4)); }
  std::int32_t i32le() { return static_cast<std::int32_t>(u32le()); }
  std::uint16_t u16be() { return be16(bytes(2)); }
  std::uint32_t u32be() { return be32(bytes(4)); }
  std::int32_t i32be() { return static_cast<std::int32_t>(u32be()); }

  std::uint8_t u8At(std::size_t offset) const { return *bytesAt(offset, 1); }
  std::uint16_t u16leAt(std::size_t offset) const { return le16(bytesAt(offset, 2)); }
  std::uint32_t u32leAt(std::size_t offset) const { return le32(bytesAt(offset, 4)); }
  std::int32_t i32leAt(std::size_t offset) const { return static_cast<std::int32_t>(u32leAt(offset)); }
  std::uint16_t u16beAt(std::size_t offset) const { return be16(bytesAt(offset, 2)); }
  std::uint32_t u32beAt(std::size_t offset) const { return be32(bytesAt(offset, 4)); }

  static std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
  static std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  }
  static std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
  static std::uint32_t be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
  }

 private:
  void require(std::size_t n) const {
    if (!has(n)) fail("the file is truncated");
  }
  [[noreturn]] static void fail(const std::string& why) { throw IEReadError(why); }

  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
};

// Appends integers to an output buffer in either byte order (the writers' counterpart).
inline void putU8(std::vector<std::uint8_t>& out, unsigned v) { out.push_back(static_cast<std::uint8_t>(v)); }
inline void putU16le(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void putU32le(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void putU16be(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
inline void putU32be(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Overwrites four bytes already written (sizes known only at the end).
inline void setU32le(std::vector<std::uint8_t>& out, std::size_t offset, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Allocates a decoder's bitmap after checkReadSize.
inline void allocateChecked(TIEBitmap& bitmap, int width, int height, TIEPixelFormat format) {
  checkReadSize(width, height, format);
  bitmap.allocate(width, height, format);
}

// Reports a read's progress by rows done, calling the callback only when the percentage changes.
class RowProgress {
 public:
  RowProgress(const std::function<void(int)>& fn, int rows) : m_fn(fn), m_rows(rows > 0 ? rows : 1) {}
  void row(int done) {
    if (!m_fn) return;
    const int pct = static_cast<int>(static_cast<std::int64_t>(done) * 100 / m_rows);
    if (pct != m_last) m_fn(m_last = pct);
  }

 private:
  const std::function<void(int)>& m_fn;
  int m_rows;
  int m_last = -1;
};

}  // namespace pictaro::codecs
