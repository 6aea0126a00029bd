#pragma once
// The registry-like key store: keys and typed values kept in text files in regedit's export
// syntax, so that a person can export settings from Windows, read them, edit them by hand and
// give them back. One file holds one root ("HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE").
//
// Reading accepts what regedit writes and what a person types: UTF-16LE with a byte-order
// mark (regedit's own export), UTF-8 with or without one, CRLF or LF, ';' comment lines,
// blanks around '=' and ',', hex data continued over lines with a trailing '\', key and value
// names in any letter case. Writing produces UTF-8 with LF line ends and replaces the file
// atomically. Nothing here is thread-safe; the program reads and writes from its interface
// thread only.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pictaro {

// The file could not be read, its syntax is broken (the message names file and line), or a
// value has a storage type its reader does not accept (the message names the value).
class KeyStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The outcome of a write; `reason` says what failed, for a message or a log.
struct KeyStoreWriteResult {
  bool ok = true;
  std::string reason;
};

enum class RegType {
  String,        // "text"; UTF-8 in memory
  ExpandString,  // hex(2): UTF-16LE in the file, UTF-8 in memory, never expanded here
  Dword,         // dword:xxxxxxxx
  Binary,        // hex:xx,xx
  Other,         // any other hex(n): kept byte for byte so that a save does not lose it
};

struct RegValue {
  RegType type = RegType::String;
  std::string text;                // String, ExpandString
  std::uint32_t dword = 0;         // Dword
  std::vector<std::uint8_t> data;  // Binary, Other
  unsigned otherType = 0;          // the n of hex(n) for Other

  static RegValue string(std::string text) { return {RegType::String, std::move(text), 0, {}, 0}; }
  static RegValue expandString(std::string text) { return {RegType::ExpandString, std::move(text), 0, {}, 0}; }
  static RegValue dwordValue(std::uint32_t value) { return {RegType::Dword, {}, value, {}, 0}; }
  static RegValue binary(std::vector<std::uint8_t> bytes) { return {RegType::Binary, {}, 0, std::move(bytes), 0}; }
  static RegValue other(unsigned type, std::vector<std::uint8_t> bytes) {
    return {RegType::Other, {}, 0, std::move(bytes), type};
  }
  bool operator==(const RegValue&) const = default;
};

// A whole .reg file in memory: its keys in file order, each with its values in file order.
// Key paths are full ("HKEY_CURRENT_USER\Software\..."); key and value names compare without
// regard to ASCII letter case, as the registry does. The unnamed default value is "".
class RegFile {
 public:
  struct Key {
    std::string path;
    std::vector<std::pair<std::string, RegValue>> values;
  };

  // `sourceName` only labels error messages. Throws KeyStoreError on a syntax error.
  static RegFile parse(std::string_view bytes, const std::string& sourceName);
  // A missing file gives an empty RegFile; an unreadable one (a folder, no permission, larger
  // than any settings file) throws KeyStoreError.
  static RegFile load(const std::filesystem::path& file);

  std::string serialize() const;
  // Creates the folder when needed, writes a temporary file beside `file` and renames it over
  // `file`, so a failed write leaves the previous file as it was. A symbolic link is followed.
  KeyStoreWriteResult save(const std::filesystem::path& file) const;

  const std::vector<Key>& keys() const { return m_keys; }
  // As in the registry, a key exists as soon as a key below it does.
  bool hasKey(std::string_view path) const;
  const RegValue* find(std::string_view keyPath, std::string_view name) const;
  // Adds the key when missing; an existing value keeps its place in the file.
  void set(std::string_view keyPath, std::string_view name, RegValue value);
  void addKey(std::string_view path);

 private:
  const Key* findKey(std::string_view path) const;
  Key& keyFor(std::string_view path);
  void removeKeyTree(std::string_view path);

  std::vector<Key> m_keys;
};

enum class RegRoot { CurrentUser, LocalMachine };
std::string rootName(RegRoot root);

// One key of a root, addressed like an ini file: the key's subkeys are the sections. The typed
// readers apply the storage rules of the settings: a value that is missing gives the default,
// one stored with a type the reader does not accept throws KeyStoreError naming it.
class KeyStore {
 public:
  // Reads `file` (missing: empty). `keyPath` is below the root, e.g. "Software\Veltrin\Pictaro".
  KeyStore(RegRoot root, std::filesystem::path file, std::string keyPath);

  bool keyExists() const { return m_file.hasKey(m_keyPath); }
  // Creates the key in memory; it reaches the file with the next save.
  void createKey() { m_file.addKey(m_keyPath); }

  const RegValue* value(std::string_view section, std::string_view name) const;
  void setValue(std::string_view section, std::string_view name, RegValue value);

  // A string or expandable string, not expanded.
  std::string readString(std::string_view section, std::string_view name, const std::string& fallback) const;
  // A 32-bit value, or a string holding a whole number (other text gives the fallback).
  int readInteger(std::string_view section, std::string_view name, int fallback) const;
  // As readInteger; non-zero is true.
  bool readBool(std::string_view section, std::string_view name, bool fallback) const;
  // Exactly 8 bytes of binary data: a little-endian IEEE 754 double.
  double readFloat(std::string_view section, std::string_view name, double fallback) const;

  void writeString(std::string_view section, std::string_view name, const std::string& text);
  // A 32-bit value; a value that exists as a string stays a string, in decimal.
  void writeInteger(std::string_view section, std::string_view name, int number);
  // The strings "1" and "0".
  void writeBool(std::string_view section, std::string_view name, bool flag);
  void writeFloat(std::string_view section, std::string_view name, double number);

  KeyStoreWriteResult save() const { return m_file.save(m_path); }
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::string sectionPath(std::string_view section) const;
  [[noreturn]] void typeError(std::string_view section, std::string_view name, const char* expected) const;

  std::filesystem::path m_path;
  std::string m_keyPath;  // full, with the root
  RegFile m_file;
};

}  // namespace pictaro
