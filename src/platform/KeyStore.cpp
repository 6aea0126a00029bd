/*
 * Reads and writes settings kept as registry-export text. Bytes are decoded from UTF-16 or UTF-8,
 * then parsed line by line into a RegFile: an ordered list of keys, each holding an ordered list
 * of named, typed values. serialize and save write that list back in regedit's layout. KeyStore
 * loads one RegFile when it is constructed and maps each section onto a key path below a fixed
 * root. Its typed reads and writes then find or replace values in place. Key paths and value names
 * match case-insensitively, but only for ASCII letters.
 */
#include "platform/KeyStore.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/AtomicFile.h"

namespace pictaro {

namespace fs = std::filesystem;

namespace {

// A settings file is a few kilobytes; anything this large is not one and is not read into memory.
constexpr std::uintmax_t kMaxFileSize = 16u << 20;

// Only A to Z are folded; bytes of multi-byte UTF-8 sequences pass through unchanged, so non-ASCII
// letters compare case-sensitively.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

bool istartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && iequals(text.substr(0, prefix.size()), prefix);
}

// The key itself or one below it.
bool inTree(std::string_view keyPath, std::string_view root) {
  // For root "A\B", both "a\b" and "A\B\C" are in the tree, but "A\BC" is not, because the
  // character after the prefix must be a backslash.
  return iequals(keyPath, root) ||
         (keyPath.size() > root.size() && istartsWith(keyPath, root) && keyPath[root.size()] == '\\');
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Stripping '\r' as well as blanks lets CRLF files parse like LF files.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (isBlank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Encodes one code point as 1 to 4 bytes, e.g. U+00E9 gives 0xC3 0xA9. Callers pass at most
// 0x10FFFF.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Unpaired surrogates become U+FFFD rather than failing the whole file.
std::string utf16ToUtf8(const std::uint8_t* bytes, size_t size, bool bigEndian, bool stopAtNul) {
  std::string out;
  out.reserve(size / 2);
  // Builds one 16-bit unit from two bytes in the chosen byte order.
  auto unit = [&](size_t i) -> char16_t {
    const std::uint8_t a = bytes[2 * i], b = bytes[2 * i + 1];
    return static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
  };
  // An odd trailing byte is ignored.
  const size_t units = size / 2;
  for (size_t i = 0; i < units; ++i) {
    char32_t c = unit(i);
    // stopAtNul serves registry string data, which ends with a NUL unit.
    if (c == 0 && stopAtNul) break;
    // A high surrogate followed by a low one joins into one code point, e.g. D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    appendUtf8(out, c);
  }
  return out;
}

// Malformed UTF-8 becomes U+FFFD, one per offending byte.
std::vector<std::uint8_t> utf8ToUtf16le(std::string_view text) {
  std::vector<std::uint8_t> out;
  auto put = [&](char32_t u) {
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
  };
  for (size_t i = 0; i < text.size();) {
    const auto b0 = static_cast<std::uint8_t>(text[i]);
    // extra is the number of continuation bytes the lead byte announces; it is -1 for a stray
    // continuation byte or an invalid lead byte.
    int extra = b0 < 0x80 ? 0 : (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : -1;
    char32_t c = extra == 0 ? b0 : extra == 1 ? (b0 & 0x1F) : extra == 2 ? (b0 & 0x0F) : (b0 & 0x07);
    // The sequence fails if it would run past the end of the text.
    bool ok = extra >= 0 && i + extra < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto b = static_cast<std::uint8_t>(text[i + k]);
      ok = (b & 0xC0) == 0x80;
      c = (c << 6) | (b & 0x3F);
    }
    // Rejects overlong forms, values beyond Unicode and surrogates. For example, C0 80 decodes to
    // 0, below the minimum of 0x80. kMin is indexed only when ok, so extra is never -1 there.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (ok && (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
    if (!ok) {
      put(0xFFFD);
      // Only one byte is skipped, so the continuation bytes of a broken sequence each become
      // another U+FFFD.
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      // Code points above the BMP are split into a surrogate pair, e.g. 0x1F600 gives D83D then
      // DE00.
      c -= 0x10000;
      put(0xD800 + (c >> 10));
      put(0xDC00 + (c & 0x3FF));
    } else {
      put(c);
    }
    i += extra + 1;
  }
  return out;
}

// regedit writes UTF-16LE with a byte-order mark; editors write UTF-8, sometimes with one.
std::string decodeFileText(std::string_view bytes) {
  // FF FE means UTF-16LE and FE FF means UTF-16BE. A UTF-8 byte-order mark is dropped. Anything
  // else is taken as UTF-8 without checking.
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (bytes.size() >= 2 && p[0] == 0xFF && p[1] == 0xFE) return utf16ToUtf8(p + 2, bytes.size() - 2, false, false);
  if (bytes.size() >= 2 && p[0] == 0xFE && p[1] == 0xFF) return utf16ToUtf8(p + 2, bytes.size() - 2, true, false);
  if (bytes.size() >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return std::string(bytes.substr(3));
  return std::string(bytes);
}

// Builds one value from one logical line. It carries the source name and line number so that every
// failure thrown as KeyStoreError says where it happened.
class Parser {
 public:
  Parser(std::string_view sourceName, int line) : m_source(sourceName), m_line(line) {}

  [[noreturn]] void fail(const std::string& what) const {
    throw KeyStoreError(std::string(m_source) + ", line " + std::to_string(m_line) + ": " + what);
  }

  // At an opening quote: the text up to the closing one, with \\ and \" undone. Any other
  // backslash stands for itself, which is how hand-typed Windows paths usually mean it.
  std::string quoted(std::string_view s, size_t& pos) const {
    // On entry pos is at the opening quote; on return it is just past the closing one.
    std::string out;
    for (++pos; pos < s.size(); ++pos) {
      const char c = s[pos];
      if (c == '"') {
        ++pos;
        return out;
      }
      // "C:\dir" stays C:\dir, while "a\"b" gives a"b.
      if (c == '\\' && pos + 1 < s.size() && (s[pos + 1] == '\\' || s[pos + 1] == '"')) ++pos;
      out += s[pos];
    }
    fail("a quoted text has no closing quote");
  }

  // Nothing but blanks or a ';' comment may follow the data.
  void expectEnd(std::string_view rest) const {
    rest = trim(rest);
    if (!rest.empty() && rest.front() != ';') fail("unexpected text after the value: " + std::string(rest));
  }

  // The digit limit is checked before conversion, so 8 digits always fit in 32 bits. Every
  // character must be a hex digit, so "0x1" or "-1" fail.
  std::uint32_t hexNumber(std::string_view digits, size_t maxDigits, const char* what) const {
    std::uint32_t v = 0;
    if (digits.empty() || digits.size() > maxDigits) fail(std::string("malformed ") + what);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
    if (ec != std::errc() || end != digits.data() + digits.size()) fail(std::string("malformed ") + what);
    return v;
  }

  // Text after ';' is a comment. Each comma-separated token must be 1 or 2 hex digits, so "01,,02"
  // fails on the empty token. An empty list gives no bytes.
  std::vector<std::uint8_t> hexBytes(std::string_view list) const {
    std::vector<std::uint8_t> out;
    if (const size_t semi = list.find(';'); semi != std::string_view::npos) list = list.substr(0, semi);
    list = trim(list);
    while (!list.empty()) {
      const size_t comma = list.find(',');
      const std::string_view token = trim(list.substr(0, comma));
      out.push_back(static_cast<std::uint8_t>(hexNumber(token, 2, "hex byte")));
      if (comma == std::string_view::npos) break;
      list = trim(list.substr(comma + 1));  // a trailing comma is tolerated
    }
    return out;
  }

  // Chooses the kind of data from its first characters: a quote, "dword:", or "hex", with or
  // without "(type)".
  RegValue data(std::string_view s, bool ansiStrings) const {
    size_t pos = 0;
    if (!s.empty() && s.front() == '"') {
      std::string text = quoted(s, pos);
      expectEnd(s.substr(pos));
      // A registry string ends at its first NUL, however it was written.
      text.resize(std::min(text.size(), text.find('\0')));
      return RegValue::string(std::move(text));
    }
    if (istartsWith(s, "dword:")) {
      // Up to a ';' comment, the trimmed digits must number 1 to 8.
      std::string_view digits = s.substr(6);
      const size_t semi = digits.find(';');
      return RegValue::dwordValue(hexNumber(trim(digits.substr(0, semi)), 8, "dword value"));
    }
    if (istartsWith(s, "hex")) {
      s.remove_prefix(3);
      // Plain "hex:" is binary, type 3.
      unsigned type = 3;
      if (!s.empty() && s.front() == '(') {
        const size_t close = s.find(')');
        if (close == std::string_view::npos) fail("malformed hex type");
        // The type is hex too, so hex(7) is type 7 and hex(b) is type 11; both become Other.
        type = hexNumber(trim(s.substr(1, close - 1)), 8, "hex type");
        s.remove_prefix(close + 1);
      }
      s = trim(s);
      if (s.empty() || s.front() != ':') fail("a ':' must follow hex");
      std::vector<std::uint8_t> bytes = hexBytes(s.substr(1));
      // Old REGEDIT4 exports hold strings in the system's 8-bit code page, not in UTF-16.
      auto text = [&] {
        if (!ansiStrings) return utf16ToUtf8(bytes.data(), bytes.size(), false, true);
        std::string t(bytes.begin(), bytes.end());
        return t.substr(0, t.find('\0'));
      };
      switch (type) {
        case 1: return RegValue::string(text());
        case 2: return RegValue::expandString(text());
        case 3: return RegValue::binary(std::move(bytes));
        // Four bytes become a little-endian 32-bit value, e.g. 2a,00,00,00 gives 42. Any other
        // length is kept as Other with type 4.
        case 4:
          if (bytes.size() == 4)
            return RegValue::dwordValue(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t(bytes[3]) << 24);
          break;
      }
      return RegValue::other(type, std::move(bytes));
    }
    fail("unknown kind of data: " + std::string(s));
  }

 private:
  // Only a view: the Parser must not outlive the name passed to it.
  std::string_view m_source;
  int m_line;
};

// column starts at the width of the value name, so the first line is measured too. A break comes
// after the comma that reaches column 77. For a lead of `"x"=` plus "hex:" (8 columns), each byte
// adds 3, so the first break falls after 23 bytes; continuation lines restart at column 2.
void writeHex(std::ostringstream& out, size_t column, std::string_view prefix, const std::vector<std::uint8_t>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  out << prefix;
  column += prefix.size();
  // regedit's layout: lines of at most 80 columns, continued with ",\" and two blanks.
  for (size_t i = 0; i < bytes.size(); ++i) {
    out << kDigits[bytes[i] >> 4] << kDigits[bytes[i] & 15];
    column += 2;
    // The last byte has no comma and no continuation after it.
    if (i + 1 == bytes.size()) break;
    out << ',';
    ++column;
    if (column >= 77) {
      out << "\\\n  ";
      column = 2;
    }
  }
}

// The inverse of Parser::quoted: only backslash and quote get a backslash.
std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

// The two zero bytes are the UTF-16 terminator, which the parser's stopAtNul decoding ends on.
std::vector<std::uint8_t> utf16WithTerminator(std::string_view text) {
  std::vector<std::uint8_t> bytes = utf8ToUtf16le(text);
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

std::string errnoText(const std::string& what, int error) { return what + ": " + std::strerror(error); }

std::string describe(const RegValue& v) {
  switch (v.type) {
    case RegType::String: return "a string";
    case RegType::ExpandString: return "an expandable string";
    case RegType::Dword: return "a 32-bit value";
    case RegType::Binary: return std::to_string(v.data.size()) + " bytes of binary data";
    case RegType::Other: break;
  }
  return "data of type hex(" + std::to_string(v.otherType) + ")";
}

// Blanks around the number are allowed; anything else, or a number beyond 32 bits, is no number.
bool parseWholeNumber(std::string_view text, int& out) {
  // The sign is taken by hand and the digits read into 64 bits before the range check. " -12 "
  // gives -12, while "4294967296" and "1.5" are no number.
  text = trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return false;
  out = static_cast<int>(value);
  return true;
}

}  // namespace

// Keeps reading until the text ends. A [-key] removes that tree from the keys parsed so far and
// ignores the values that follow until the next key. Values are added, replaced or, with "-",
// deleted.
RegFile RegFile::parse(std::string_view bytes, const std::string& sourceName) {
  const std::string text = decodeFileText(bytes);
  RegFile file;
  bool ansiStrings = false;
  bool seenKey = false;
  bool skipping = false;  // inside a "[-key]" deletion block
  // SIZE_MAX means no key is selected: before the first key or after a deletion block.
  size_t current = SIZE_MAX;

  size_t pos = 0;
  int lineNo = 0;
  // Splits on '\n' only and counts lines for error messages.
  auto nextLine = [&](std::string_view& line) {
    if (pos >= text.size()) return false;
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    line = trim(std::string_view(text).substr(pos, end - pos));
    pos = end + 1;
    ++lineNo;
    return true;
  };

  std::string_view line;
  while (nextLine(line)) {
    if (line.empty() || line.front() == ';') continue;
    const Parser p(sourceName, lineNo);

    // A header is recognised only before the first key. REGEDIT4 makes hex(1) and hex(2) data
    // 8-bit text instead of UTF-16.
    if (!seenKey && (line == "Windows Registry Editor Version 5.00" || line == "REGEDIT4")) {
      ansiStrings = line == "REGEDIT4";
      continue;
    }
    if (line.front() == '[') {
      // The last ']' closes the name, so a name may itself contain ']'.
      const size_t close = line.rfind(']');
      if (close == std::string::npos) p.fail("a key name has no closing ']'");
      p.expectEnd(line.substr(close + 1));
      const std::string_view name = trim(line.substr(1, close - 1));
      seenKey = true;
      // Removal affects only keys read earlier; a later [key] with the same name starts afresh.
      if (!name.empty() && name.front() == '-') {
        file.removeKeyTree(trim(name.substr(1)));
        skipping = true;
        current = SIZE_MAX;
        continue;
      }
      if (name.empty()) p.fail("an empty key name");
      skipping = false;
      // The key's index is kept, not a reference. A later keyFor may append and move elements.
      // removeKeyTree also resets current, so a stale index is never used.
      file.keyFor(name);
      for (current = 0; !iequals(file.m_keys[current].path, name); ++current) {
      }
      continue;
    }

    size_t at = 0;
    std::string name;
    if (line.front() == '@') {
      // '@' names the default value, which is stored under an empty name.
      at = 1;
    } else if (line.front() == '"') {
      name = p.quoted(line, at);
    } else {
      p.fail("expected a key in [...] or a value \"name\"=...");
    }
    while (at < line.size() && isBlank(line[at])) ++at;
    if (at >= line.size() || line[at] != '=') p.fail("a '=' must follow the value name");
    std::string data(trim(line.substr(at + 1)));
    // Long hex data runs on over lines that end in a backslash.
    if (istartsWith(data, "hex")) {
      // Continuation lines come back trimmed, so the two leading blanks vanish. A backslash on the
      // last line of the text is dropped.
      for (std::string_view more; !data.empty() && data.back() == '\\' && nextLine(more);) {
        data.pop_back();
        data += more;
      }
      if (!data.empty() && data.back() == '\\') data.pop_back();
    }
    // The check comes after continuations are joined, so the continuation lines of a deleted key
    // are not read as entries.
    if (skipping) continue;
    if (current == SIZE_MAX) p.fail("a value before the first key");
    auto& values = file.m_keys[current].values;
    // A repeated name replaces the earlier value in place, keeping its first spelling and
    // position.
    auto it = std::find_if(values.begin(), values.end(), [&](const auto& v) { return iequals(v.first, name); });
    if (data == "-") {  // regedit's way to delete a value
      if (it != values.end()) values.erase(it);
      continue;
    }
    RegValue value = p.data(data, ansiStrings);
    if (it != values.end())
      it->second = std::move(value);
    else
      values.emplace_back(std::move(name), std::move(value));
  }
  return file;
}

RegFile RegFile::load(const fs::path& file) {
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  // A missing file gives an empty RegFile; other failures throw.
  if (status.type() == fs::file_type::not_found) return {};
  if (ec) throw KeyStoreError(file.string() + " cannot be read: " + ec.message());
  if (status.type() != fs::file_type::regular) throw KeyStoreError(file.string() + " cannot be read: it is not a file");
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) throw KeyStoreError(file.string() + " cannot be read: " + ec.message());
  if (size > kMaxFileSize) throw KeyStoreError(file.string() + " is too large for a settings file");
  std::ifstream in(file, std::ios::binary);
  // The buffer is sized from file_size, and the read must fill it completely.
  std::string bytes(static_cast<size_t>(size), '\0');
  if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
    throw KeyStoreError(errnoText(file.string() + " cannot be read", errno));
  return parse(bytes, file.string());
}

std::string RegFile::serialize() const {
  std::ostringstream out;
  // The header is always version 5.00, so data read from a REGEDIT4 file is written back with
  // UTF-16 strings.
  out << "Windows Registry Editor Version 5.00\n\n";
  for (const Key& key : m_keys) {
    out << '[' << key.path << "]\n";
    for (const auto& [name, value] : key.values) {
      // An empty name is the default value, written as @.
      const std::string lead = name.empty() ? "@=" : "\"" + escaped(name) + "\"=";
      out << lead;
      switch (value.type) {
        case RegType::String:
          // A line break cannot live inside a quoted string, so such text goes as UTF-16 data.
          if (value.text.find_first_of("\r\n") != std::string::npos || value.text.find('\0') != std::string::npos)
            writeHex(out, lead.size(), "hex(1):", utf16WithTerminator(value.text));
          else
            out << '"' << escaped(value.text) << '"';
          break;
        // Expandable strings have no quoted form here and always go as hex(2).
        case RegType::ExpandString: writeHex(out, lead.size(), "hex(2):", utf16WithTerminator(value.text)); break;
        case RegType::Dword: {
          char buffer[16];
          // Eight lowercase digits, e.g. 42 gives dword:0000002a.
          std::snprintf(buffer, sizeof buffer, "dword:%08x", value.dword);
          out << buffer;
          break;
        }
        case RegType::Binary: writeHex(out, lead.size(), "hex:", value.data); break;
        case RegType::Other: {
          std::ostringstream prefix;
          // The type is written in hex, as the parser reads it.
          prefix << "hex(" << std::hex << value.otherType << "):";
          writeHex(out, lead.size(), prefix.str(), value.data);
          break;
        }
      }
      out << '\n';
    }
    out << '\n';
  }
  return out.str();
}

KeyStoreWriteResult RegFile::save(const fs::path& file) const {
  fs::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  // Without this the write fails when the folder is new.
  fs::create_directories(folder, ec);
  if (ec) return {false, "cannot create the folder " + folder.string() + ": " + ec.message()};
  const std::string bytes = serialize();
  // A link to the settings file (kept with other dotfiles, say) stays a link: the file it
  // points to is replaced.
  const base::AtomicWriteResult written = base::WriteFileAtomic(file.string(), bytes.data(), bytes.size(), 0644);
  if (written.ok()) return {};
  // The message names the failing step and the path it was working on.
  return {false, errnoText("cannot " + written.step + " " + written.path, written.error)};
}

const RegFile::Key* RegFile::findKey(std::string_view path) const {
  for (const Key& key : m_keys)
    if (iequals(key.path, path)) return &key;
  return nullptr;
}

// Returns the existing key or appends one. The reference stays valid only until the next append or
// removal.
RegFile::Key& RegFile::keyFor(std::string_view path) {
  for (Key& key : m_keys)
    if (iequals(key.path, path)) return key;
  m_keys.push_back({std::string(path), {}});
  return m_keys.back();
}

void RegFile::addKey(std::string_view path) { keyFor(path); }

// True also when the key exists only through a descendant, e.g. only "A\B\C" is stored and "A\B"
// is asked for.
bool RegFile::hasKey(std::string_view path) const {
  return std::any_of(m_keys.begin(), m_keys.end(), [&](const Key& key) { return inTree(key.path, path); });
}

// Removes the key and every descendant.
void RegFile::removeKeyTree(std::string_view path) {
  std::erase_if(m_keys, [&](const Key& key) { return inTree(key.path, path); });
}

const RegValue* RegFile::find(std::string_view keyPath, std::string_view name) const {
  const Key* key = findKey(keyPath);
  if (!key) return nullptr;
  for (const auto& [n, v] : key->values)
    if (iequals(n, name)) return &v;
  return nullptr;
}

// Creates the key if needed. An existing value keeps its stored name spelling.
void RegFile::set(std::string_view keyPath, std::string_view name, RegValue value) {
  Key& key = keyFor(keyPath);
  for (auto& [n, v] : key.values) {
    if (iequals(n, name)) {
      v = std::move(value);
      return;
    }
  }
  key.values.emplace_back(std::string(name), std::move(value));
}

// Any root other than CurrentUser maps to HKEY_LOCAL_MACHINE.
std::string rootName(RegRoot root) { return root == RegRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE"; }

// The file is read once here; a missing file gives an empty store, and a read or parse failure
// throws KeyStoreError.
KeyStore::KeyStore(RegRoot root, fs::path file, std::string keyPath)
    : m_path(std::move(file)), m_keyPath(rootName(root) + "\\" + keyPath), m_file(RegFile::load(m_path)) {}

// An empty section is the root key itself; section "Window" is m_keyPath followed by "\Window".
std::string KeyStore::sectionPath(std::string_view section) const {
  return section.empty() ? m_keyPath : m_keyPath + "\\" + std::string(section);
}

const RegValue* KeyStore::value(std::string_view section, std::string_view name) const {
  return m_file.find(sectionPath(section), name);
}

void KeyStore::setValue(std::string_view section, std::string_view name, RegValue v) {
  m_file.set(sectionPath(section), name, std::move(v));
}

// Called only after a value was found, so describe reads the stored value.
void KeyStore::typeError(std::string_view section, std::string_view name, const char* expected) const {
  throw KeyStoreError("Invalid data type for '" + std::string(name) + "' in [" + sectionPath(section) + "] of " +
                      m_path.string() + ": expected " + expected + ", found " + describe(*value(section, name)));
}

// Expandable strings are returned as written, with nothing expanded.
std::string KeyStore::readString(std::string_view section, std::string_view name, const std::string& fallback) const {
  const RegValue* v = value(section, name);
  if (!v) return fallback;
  if (v->type != RegType::String && v->type != RegType::ExpandString) typeError(section, name, "a string");
  return v->text;
}

int KeyStore::readInteger(std::string_view section, std::string_view name, int fallback) const {
  const RegValue* v = value(section, name);
  if (!v) return fallback;
  // The 32-bit value is cast to int, so ffffffff reads as -1.
  if (v->type == RegType::Dword) return static_cast<int>(v->dword);
  if (v->type != RegType::String) typeError(section, name, "a 32-bit value or a string");
  int number = 0;
  // A string that is no number gives the fallback rather than an error.
  return parseWholeNumber(v->text, number) ? number : fallback;
}

bool KeyStore::readBool(std::string_view section, std::string_view name, bool fallback) const {
  // Any nonzero number is true. A string such as "yes" gives the fallback.
  return readInteger(section, name, fallback ? 1 : 0) != 0;
}

double KeyStore::readFloat(std::string_view section, std::string_view name, double fallback) const {
  const RegValue* v = value(section, name);
  if (!v) return fallback;
  // Exactly 8 bytes, as writeFloat stores them: the double's bits, least significant byte first.
  if (v->type != RegType::Binary || v->data.size() != 8) typeError(section, name, "8 bytes of binary data");
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | v->data[static_cast<size_t>(i)];
  return std::bit_cast<double>(bits);
}

void KeyStore::writeString(std::string_view section, std::string_view name, const std::string& text) {
  setValue(section, name, RegValue::string(text));
}

void KeyStore::writeInteger(std::string_view section, std::string_view name, int number) {
  const RegValue* v = value(section, name);
  // A value already stored as a string stays a string, e.g. a hand-written "5" is rewritten as "7"
  // rather than as a dword.
  if (v && v->type == RegType::String)
    setValue(section, name, RegValue::string(std::to_string(number)));
  else
    setValue(section, name, RegValue::dwordValue(static_cast<std::uint32_t>(number)));
}

void KeyStore::writeBool(std::string_view section, std::string_view name, bool flag) {
  // Stored as "1" or "0", which readBool reads back through readInteger's string path.
  writeString(section, name, flag ? "1" : "0");
}

void KeyStore::writeFloat(std::string_view section, std::string_view name, double number) {
  // The double's bit pattern is stored as 8 bytes, least significant first.
  const auto bits = std::bit_cast<std::uint64_t>(number);
  std::vector<std::uint8_t> bytes(8);
  for (size_t i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  setValue(section, name, RegValue::binary(std::move(bytes)));
}

}  // namespace pictaro
