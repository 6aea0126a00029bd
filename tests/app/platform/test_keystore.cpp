// The key store's .reg files: what regedit and people write reads the same, what we write reads
// back unchanged, and a save never leaves a half-written file behind.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QString>
#include <QTemporaryDir>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/TestFiles.h"
#include "platform/KeyStore.h"
#include "platform/PlatformPaths.h"

using namespace pictaro;
namespace fs = std::filesystem;

namespace {

// The key under HKEY_CURRENT_USER that every store below reads and writes.
const char* const kKey = "Software\\Veltrin\\Pictaro";

fs::path tempPath(const QTemporaryDir& dir) { return fs::path(dir.path().toStdString()); }

using test::readFile;
using test::writeFile;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Copies the double's bytes in memory order, e.g. 6.0 becomes 00,00,00,00,00,00,18,40, the line
// checked below.
std::vector<std::uint8_t> doubleBytes(double d) {
  std::vector<std::uint8_t> bytes(8);
  std::memcpy(bytes.data(), &d, 8);  // the test machine is little-endian, as the file format
  return bytes;
}

// regedit's export encoding, made with Qt's converter rather than the store's own.
std::string utf16leWithBom(const std::string& utf8) {
  // Writes the FF FE mark, then each UTF-16 unit low byte first, e.g. "A" becomes FF FE 41 00.
  // Characters outside the BMP come out as two surrogate units.
  const std::u16string units = QString::fromUtf8(utf8.c_str()).toStdU16String();
  std::string out = "\xFF\xFE";
  for (char16_t u : units) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

// Captures the map by move and gives nullopt for any name not in it, so paths can be tested
// without touching the real environment.
EnvLookup envOf(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
    const auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

}  // namespace

// The file sits in a folder that does not exist yet, so the save must create it. The long binary
// uses i * 7 truncated to a byte, e.g. i = 40 gives 280 - 256 = 24. The empty name is the key's
// default value.
TEST(KeyStore, EveryTypeSurvivesASave) {
  QTemporaryDir dir;
  const fs::path file = tempPath(dir) / "new folder" / "user.reg";
  std::vector<std::uint8_t> longBinary(100);
  for (size_t i = 0; i < longBinary.size(); ++i) longBinary[i] = static_cast<std::uint8_t>(i * 7);
  const std::pair<std::string, RegValue> values[] = {
      {"Plain", RegValue::string("English.lng")},
      {"Empty", RegValue::string("")},
      {"Path \"quoted\" \\ name", RegValue::string("C:\\Temp\\\"q\"\\")},
      {"Unicode", RegValue::string("Größe 写真 😀")},
      {"Lines", RegValue::string("one\r\ntwo\n")},
      {"Short", RegValue::expandString("%T%")},
      {"Expand", RegValue::expandString("%TEMP%\\Bilder ü 😀 and a text long enough to wrap over several lines")},
      {"Zero", RegValue::dwordValue(0)},
      {"Minus", RegValue::dwordValue(0xFFFFFFFF)},
      {"Double", RegValue::binary(doubleBytes(6.0))},
      {"NoBytes", RegValue::binary({})},
      {"Long", RegValue::binary(longBinary)},
      {"Multi", RegValue::other(7, {0x61, 0, 0, 0, 0, 0})},
      {"", RegValue::string("the key's default value")},
  };
  KeyStore store(RegRoot::CurrentUser, file, kKey);
  for (const auto& [name, value] : values) store.setValue("Options", name, value);
  ASSERT_TRUE(store.save().ok);

  // A second store reads the file back from disk, so equality proves the written text and not the
  // first store's memory.
  const KeyStore back(RegRoot::CurrentUser, file, kKey);
  for (const auto& [name, value] : values) {
    SCOPED_TRACE(name);
    const RegValue* read = back.value("Options", name);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(*read, value);
  }

  const std::string text = readFile(file);
  // rfind at position 0 works as a starts-with check: the header and first key must open the file.
  EXPECT_EQ(
      text.rfind("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Veltrin\\Pictaro\\Options]\n",
                 0),
      0u)
      << text;
  // Quotes and backslashes are escaped and other characters are written as they are. A short
  // expand string is written as UTF-16LE hex with a two-byte terminator: "%T%" is
  // 25,00,54,00,25,00 then 00,00. Dwords use eight lowercase digits, and the default value is
  // written as @.
  for (const char* line :
       {R"("Path \"quoted\" \\ name"="C:\\Temp\\\"q\"\\")", "\"Unicode\"=\"Größe 写真 😀\"",
        "\"Short\"=hex(2):25,00,54,00,25,00,00,00", "\"Minus\"=dword:ffffffff",
        "\"Double\"=hex:00,00,00,00,00,00,18,40", "\"NoBytes\"=hex:", "@=\"the key's default value\""})
    EXPECT_TRUE(contains(text, std::string(line) + "\n")) << line << "\n" << text;
  std::istringstream lines(text);
  // Length is counted in UTF-16 units; long hex data must wrap to keep every line within 80.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(QString::fromStdString(line).size(), 80) << line;
}

TEST(KeyStore, HandWrittenAndRegeditFilesReadTheSame) {
  // What regedit exports: UTF-16LE with a byte-order mark, CRLF, long hex data wrapped.
  const std::string regedit =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Veltrin\\Pictaro]\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Veltrin\\Pictaro\\Options]\r\n"
      "\"Language\"=\"Deutsch.lng\"\r\n"
      "\"ThumbWidth\"=dword:00000096\r\n"
      "\"FolderStart\"=\"D:\\\\Bilder für \\\"Ü\\\"\"\r\n"
      "\"MCopy_Folder\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,5c,00,78,00,00,\\\r\n"
      "  00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Veltrin\\Pictaro\\Print]\r\n"
      "\"PrinterGamma\"=hex:9a,99,99,99,99,99,01,40\r\n\r\n";
  // Typed by a person: LF, blanks everywhere, comments, other letter cases, a deleted value
  // and a deleted key.
  const std::string typed =
      "; my settings\n"
      "[hkey_current_user\\software\\veltrin\\pictaro\\OPTIONS]  \n"
      "  \"language\" = \"Deutsch.lng\"   ; was in C:\\\n"
      "\"ThumbWidth\"= DWORD:96\n"
      "\"Old\"=\"x\"\n"
      "\"Old\"=-\n"
      "\"FolderStart\"=\"D:\\\\Bilder für \\\"Ü\\\"\"\n"
      "\"MCopy_Folder\"=hex(2): 25, 00,54,00 ,45,00,4D,00,50,00,25,00,\\\n"
      "      5c,00,78,00,00,00\n"
      "[HKEY_CURRENT_USER\\Software\\Veltrin\\Pictaro\\Print]\n"
      "\"PrinterGamma\"=hex:9A,99,99,99,99,99,01,40,\n"
      "[HKEY_CURRENT_USER\\Software\\Veltrin\\Pictaro\\Gone]\n"
      "\"x\"=dword:1\n"
      "[-HKEY_CURRENT_USER\\Software\\Veltrin\\Pictaro\\Gone]\n"
      "\"y\"=dword:2\n";
  const std::pair<const char*, std::string> files[] = {
      {"regedit, UTF-16LE", utf16leWithBom(regedit)},
      {"regedit text as UTF-8 with BOM", "\xEF\xBB\xBF" + regedit},
      {"typed, LF", typed},
  };
  for (const auto& [label, bytes] : files) {
    SCOPED_TRACE(label);
    QTemporaryDir dir;
    const fs::path file = tempPath(dir) / "user.reg";
    writeFile(file, bytes);
    const KeyStore store(RegRoot::CurrentUser, file, kKey);
    EXPECT_TRUE(store.keyExists());
    EXPECT_EQ(store.readString("Options", "Language", ""), "Deutsch.lng");
    EXPECT_EQ(store.readInteger("Options", "ThumbWidth", 0), 150);
    EXPECT_EQ(store.readString("Options", "FolderStart", ""), "D:\\Bilder für \"Ü\"");
    EXPECT_EQ(*store.value("Options", "MCopy_Folder"), RegValue::expandString("%TEMP%\\x"));
    EXPECT_DOUBLE_EQ(store.readFloat("Print", "PrinterGamma", 0), 2.2);
    EXPECT_EQ(store.value("Options", "Old"), nullptr);
    EXPECT_EQ(store.value("Gone", "x"), nullptr);
    EXPECT_EQ(store.value("Gone", "y"), nullptr);
  }
}

// A REGEDIT4 file holds hex(2) as one byte per character, so 25,54,25,00 reads as "%T%" with its
// terminator.
TEST(KeyStore, OldRegedit4ExportsHoldStringsAsBytes) {
  const std::string text =
      "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Veltrin\\Pictaro\\Options]\r\n"
      "\"MCopy_Folder\"=hex(2):25,54,25,00\r\n";
  const RegFile file = RegFile::parse(text, "old.reg");
  EXPECT_EQ(*file.find("HKEY_CURRENT_USER\\Software\\Veltrin\\Pictaro\\Options", "MCopy_Folder"),
            RegValue::expandString("%T%"));
}

TEST(KeyStore, BrokenFilesNameTheLine) {
  const std::pair<std::string, int> cases[] = {
      {"Windows Registry Editor Version 5.00\n\"A\"=\"x\"\n", 2},  // value outside any key
      {"[HKEY_CURRENT_USER\\Software\n", 1},
      {"[HKEY_CURRENT_USER\\X]\n\n\"A\"=\"unterminated\n", 3},
      {"[HKEY_CURRENT_USER\\X]\n\"A\"=dword:123456789\n", 2},
      {"[HKEY_CURRENT_USER\\X]\n\"A\"=dword:\n", 2},
      {"[HKEY_CURRENT_USER\\X]\n\"A\"=hex:00,0g\n", 2},
      {"[HKEY_CURRENT_USER\\X]\n\"A\"=hex:00,\\\n  100\n", 2},
      {"[HKEY_CURRENT_USER\\X]\n\"A\"=42\n", 2},
      {"[HKEY_CURRENT_USER\\X]\n\"A\"=\"x\" \"y\"\n", 2},
      {"[HKEY_CURRENT_USER\\X]\nA=\"x\"\n", 2},
      {"[HKEY_CURRENT_USER\\X]\n\"A\" \"x\"\n", 2},
  };
  for (const auto& [text, line] : cases) {
    SCOPED_TRACE(text);
    try {
      RegFile::parse(text, "broken.reg");
      ADD_FAILURE() << "no error";
    } catch (const KeyStoreError& e) {
      EXPECT_TRUE(contains(e.what(), "broken.reg, line " + std::to_string(line) + ":")) << e.what();
    }
  }
}

TEST(KeyStore, ForeignKeysAndTypesSurviveASave) {
  QTemporaryDir dir;
  const fs::path file = tempPath(dir) / "user.reg";
  // A key outside kKey, with types the store has no helpers for, must come back unchanged after a
  // save that touches only Options.
  const std::string other =
      "[HKEY_CURRENT_USER\\Software\\Other]\n"
      "\"Multi\"=hex(7):61,00,00,00,00,00\n"
      "\"Qword\"=hex(b):01,02,03,04,05,06,07,08\n"
      "\"None\"=hex(0):\n"
      "\"AsHex4\"=hex(4):2c,01,00,00\n";
  writeFile(file, other);
  KeyStore store(RegRoot::CurrentUser, file, kKey);
  store.writeInteger("Options", "ThumbWidth", 120);
  ASSERT_TRUE(store.save().ok);

  const RegFile back = RegFile::load(file);
  const RegFile original = RegFile::parse(other, "other");
  // The foreign key stays first and Options is added after it. hex(4) reads as a dword,
  // 2c,01,00,00 little-endian = 0x12c = 300, while hex(b) stays an other value with type 0xb.
  ASSERT_EQ(back.keys().size(), 2u);
  EXPECT_EQ(back.keys()[0].values, original.keys()[0].values);
  EXPECT_EQ(*back.find("HKEY_CURRENT_USER\\Software\\Other", "AsHex4"), RegValue::dwordValue(300));
  EXPECT_EQ(*back.find("HKEY_CURRENT_USER\\Software\\Other", "Qword"), RegValue::other(0xb, {1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(KeyStore, SaveReplacesTheFileWhole) {
  QTemporaryDir dir;
  const fs::path folder = tempPath(dir);
  const fs::path file = folder / "user.reg";
  writeFile(file, "[HKEY_CURRENT_USER\\Software\\Veltrin\\Pictaro\\Options]\n\"A\"=\"old\"\n");
  ::chmod(file.c_str(), 0600);

  KeyStore store(RegRoot::CurrentUser, file, kKey);
  store.writeString("Options", "A", "new");
  ASSERT_TRUE(store.save().ok);
  EXPECT_EQ(KeyStore(RegRoot::CurrentUser, file, kKey).readString("Options", "A", ""), "new");
  // The replaced file keeps the 0600 permissions, and the folder holds only that file, so no
  // temporary file is left behind.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1) << "a temporary file was left behind";

  // A link to the real file stays a link.
  const fs::path real = folder / "dotfiles" / "pictaro.reg";
  writeFile(real, "");
  const fs::path link = folder / "link.reg";
  fs::create_symlink(real, link);
  KeyStore linked(RegRoot::CurrentUser, link, kKey);
  linked.writeString("Options", "A", "through the link");
  ASSERT_TRUE(linked.save().ok);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(contains(readFile(real), "through the link"));
}

TEST(KeyStore, FailedSaveLeavesNothingBehind) {
  struct Case {
    const char* label;
    std::function<fs::path(const fs::path&)> prepare;  // returns the file to save to
  };
  // Each case makes the target impossible: the path is a folder, or a folder on the way is a file.
  const Case cases[] = {
      {"the file is a folder",
       [](const fs::path& root) {
         fs::create_directories(root / "user.reg");
         return root / "user.reg";
       }},
      {"a folder on the way is a file",
       [](const fs::path& root) {
         writeFile(root / "config", "not a folder");
         return root / "config" / "Veltrin" / "user.reg";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    QTemporaryDir dir;
    const fs::path file = c.prepare(tempPath(dir));
    RegFile content;
    content.set("HKEY_CURRENT_USER\\X", "A", RegValue::string("x"));
    const KeyStoreWriteResult result = content.save(file);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.reason.empty());
    // Any name containing ".user.reg." anywhere under the root counts as a leftover temporary
    // file.
    for (const auto& entry : fs::recursive_directory_iterator(tempPath(dir)))
      EXPECT_EQ(entry.path().filename().string().find(".user.reg."), std::string::npos) << entry.path();
  }
}

TEST(KeyStore, UnreadableFilesAreErrorsMissingOnesAreEmpty) {
  QTemporaryDir dir;
  // A missing file or missing folders give an empty store, but a folder in the file's place
  // throws.
  EXPECT_TRUE(RegFile::load(tempPath(dir) / "missing.reg").keys().empty());
  EXPECT_TRUE(RegFile::load(tempPath(dir) / "no" / "such" / "folder.reg").keys().empty());
  fs::create_directories(tempPath(dir) / "folder.reg");
  EXPECT_THROW(RegFile::load(tempPath(dir) / "folder.reg"), KeyStoreError);
}

// XDG_CONFIG_HOME is used only when absolute and otherwise falls back to HOME/.config. With no
// XDG_CONFIG_DIRS the system list is /etc/xdg, and TMPDIR counts only when absolute, else /tmp.
TEST(PlatformPaths, XdgLocations) {
  const EnvLookup home = envOf({{"HOME", "/h"}});
  EXPECT_EQ(keyStoreFiles(home).user, "/h/.config/Veltrin/Pictaro/user.reg");
  EXPECT_EQ(keyStoreFiles(envOf({{"HOME", "/h"}, {"XDG_CONFIG_HOME", "/c"}})).user, "/c/Veltrin/Pictaro/user.reg");
  EXPECT_EQ(keyStoreFiles(envOf({{"HOME", "/h"}, {"XDG_CONFIG_HOME", "relative"}})).user,
            "/h/.config/Veltrin/Pictaro/user.reg");
  EXPECT_EQ(systemConfigDirs(home), std::vector<fs::path>{"/etc/xdg"});
  EXPECT_EQ(temporaryFolder(home), "/tmp");
  EXPECT_EQ(temporaryFolder(envOf({{"TMPDIR", "/var/tmp"}})), "/var/tmp");
  EXPECT_EQ(temporaryFolder(envOf({{"TMPDIR", "tmp"}})), "/tmp");

  // The machine's file is the first one found along the list.
  QTemporaryDir dir;
  const fs::path root = tempPath(dir);
  writeFile(root / "b" / "Veltrin" / "Pictaro" / "machine.reg", "");
  writeFile(root / "c" / "Veltrin" / "Pictaro" / "machine.reg", "");
  // Entries are colon-separated and the relative one is skipped. a has no machine file, so b, the
  // first that has one, wins over c. With none found, machine is empty.
  const std::string dirs =
      "relative:" + (root / "a").string() + ":" + (root / "b").string() + ":" + (root / "c").string();
  EXPECT_EQ(keyStoreFiles(envOf({{"HOME", "/h"}, {"XDG_CONFIG_DIRS", dirs}})).machine,
            root / "b" / "Veltrin" / "Pictaro" / "machine.reg");
  EXPECT_FALSE(keyStoreFiles(envOf({{"HOME", "/h"}, {"XDG_CONFIG_DIRS", (root / "a").string()}})).machine);
}
