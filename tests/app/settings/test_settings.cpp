// The settings store: storage-type rules, defaults, the machine-wide language, the order of
// writing and a save that cannot write.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "app/TestFiles.h"
#include "platform/KeyStore.h"
#include "settings/Settings.h"

using namespace pictaro;
namespace fs = std::filesystem;

namespace {

// Both keys sit under the user's root, and the tests check them by full path because the store
// writes them in exactly this form.
const std::string kOptionsKey = "HKEY_CURRENT_USER\\Software\\Veltrin\\Pictaro\\Options";
const std::string kPrintKey = "HKEY_CURRENT_USER\\Software\\Veltrin\\Pictaro\\Print";

// Messages are collected rather than shown, so a test can check both what the store reported and
// how many times.
struct RecordingMessages : SettingsMessages {
  void showMessage(const std::string& text) override { shown.push_back(text); }
  std::vector<std::string> shown;
};

// Float settings are stored as exactly 8 bytes of binary data; this builds the expected bytes for
// a value as a double in memory order.
std::vector<std::uint8_t> doubleBytes(double d) {
  std::vector<std::uint8_t> bytes(8);
  std::memcpy(bytes.data(), &d, 8);  // the test machine is little-endian, as the file format
  return bytes;
}

using test::readFile;
using test::writeFile;

// A machine of our own: home, configuration folders and temporary folder inside a temporary
// folder, reached only through the environment the store is given.
class SettingsStore : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary folder, removed when the fixture is destroyed, so no test
  // sees another's files.
  fs::path root() const { return fs::path(m_dir.path().toStdString()); }
  // This is the user file below the XDG_CONFIG_HOME that env() hands out.
  fs::path userFile() const { return root() / "config" / "Veltrin" / "Pictaro" / "user.reg"; }
  // n picks the entry of XDG_CONFIG_DIRS: 1 is etc1, which env() lists first, and 2 is etc2, which
  // it lists second.
  fs::path machineFile(int n = 1) const {
    return root() / ("etc" + std::to_string(n)) / "Veltrin" / "Pictaro" / "machine.reg";
  }
  // This is the folder TMPDIR points to; the default MCopy_Folder is expected to be this path.
  fs::path tmp() const { return root() / "tmp"; }

  // The lookup answers only these four names and returns nullopt for every other one, so the store
  // never reads the real environment of the test machine.
  EnvLookup env() const {
    const std::map<std::string, std::string> vars = {
        {"HOME", (root() / "home").string()},
        {"XDG_CONFIG_HOME", (root() / "config").string()},
        {"XDG_CONFIG_DIRS", (root() / "etc1").string() + ":" + (root() / "etc2").string()},
        {"TMPDIR", tmp().string()},
    };
    // The map is captured by value, so the returned lookup still works after env() has returned.
    return [vars](const char* name) -> std::optional<std::string> {
      const auto it = vars.find(name);
      return it == vars.end() ? std::nullopt : std::optional(it->second);
    };
  }

  // Language is written under the local-machine root into a machine-wide file. ASSERT_TRUE in a
  // void helper only ends the helper, not the test.
  void writeMachineLanguage(const RegValue& value, int n = 1) {
    RegFile file;
    file.set("HKEY_LOCAL_MACHINE\\Software\\Veltrin\\Pictaro\\Options", "Language", value);
    ASSERT_TRUE(file.save(machineFile(n)).ok);
  }
  // The existing user file is loaded first, so the value is added to what it already holds and
  // then saved back.
  void writeUserValue(const std::string& key, const std::string& name, const RegValue& value) {
    RegFile file = RegFile::load(userFile());
    file.set(key, name, value);
    ASSERT_TRUE(file.save(userFile()).ok);
  }

  // Loading starts from a default record, so any field the store does not read keeps its default
  // value.
  std::pair<Settings, std::string> load() const {
    Settings s;
    std::string language;
    LoadSettings(s, language, env());
    return {s, language};
  }
  // Every path below the root with the content of each file.
  std::map<fs::path, std::string> tree() const {
    // Folders map to an empty string and regular files to their content, so comparing two
    // snapshots shows any file created, removed or changed.
    std::map<fs::path, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root()))
      out[e.path()] = e.is_regular_file() ? readFile(e.path()) : "";
    return out;
  }
  // The save goes through the recording messages, so failure messages can be checked afterwards.
  KeyStoreWriteResult save(const Settings& s, const std::string& language) {
    return SaveSettings(s, language, m_messages, env());
  }

  QTemporaryDir m_dir;
  RecordingMessages m_messages;
};

}  // namespace

// With no files at all, loading gives the defaults, and the first save writes every setting out.
TEST_F(SettingsStore, EmptyMachineGivesDefaultsAndTheFirstCloseStoresEveryValue) {
  const auto [settings, language] = load();
  EXPECT_EQ(language, "English.lng");
  Settings expected;
  // The default MCopy_Folder comes from TMPDIR instead of being a fixed path.
  expected.MCopy_Folder = tmp().string();
  EXPECT_EQ(settings, expected);
  EXPECT_FALSE(fs::exists(userFile())) << "loading must not write";

  // The first save must create user.reg and its folders without showing any message.
  ASSERT_TRUE(save(settings, language).ok);
  EXPECT_TRUE(m_messages.shown.empty());
  const RegFile file = RegFile::load(userFile());
  // Booleans are expected as "0"/"1" strings, integers as 32-bit values and texts as strings.
  ASSERT_TRUE(file.hasKey(kOptionsKey) && file.hasKey(kPrintKey));
  // One value per setting plus the language; each in its storage form.
  const std::pair<std::string, RegValue> samples[] = {
      {"Language", RegValue::string("English.lng")},
      {"ShowIN", RegValue::string("1")},
      {"PreviewDef", RegValue::string("0")},
      {"ThumbWidth", RegValue::dwordValue(100)},
      {"CropWidth", RegValue::dwordValue(1950)},
      {"CropHeight", RegValue::dwordValue(1488)},
      {"FolderStart", RegValue::string("")},
      {"MCopy_SubFolder", RegValue::string("new")},
      {"MCopy_Folder", RegValue::string(tmp().string())},
  };
  for (const auto& [name, value] : samples) EXPECT_EQ(*file.find(kOptionsKey, name), value) << name;
  // The printer index is a 32-bit value and the printer width is 8 binary bytes.
  EXPECT_EQ(*file.find(kPrintKey, "PrinterIndex"), RegValue::dwordValue(0xFFFFFFFF));
  EXPECT_EQ(*file.find(kPrintKey, "PrinterWidth"), RegValue::binary(doubleBytes(6.0)));
  EXPECT_EQ(*file.find(kPrintKey, "FastPrint"), RegValue::string("0"));
  // Reading back what was just saved must give the same record and language.
  EXPECT_EQ(load(), std::pair(settings, language));
}

// The test checks the order of keys and of the values inside each key, not only their content.
TEST_F(SettingsStore, SaveWritesInItsOrder) {
  ASSERT_TRUE(save(Settings{}, "English.lng").ok);
  const RegFile file = RegFile::load(userFile());
  std::vector<std::string> keys;
  for (const auto& key : file.keys()) keys.push_back(key.path);
  // The parent key comes first, so the indices 1 and 2 used by names() select Options and Print.
  EXPECT_EQ(keys, (std::vector<std::string>{"HKEY_CURRENT_USER\\Software\\Veltrin\\Pictaro", kOptionsKey, kPrintKey}));
  auto names = [&](size_t k) {
    std::vector<std::string> out;
    for (const auto& value : file.keys()[k].values) out.push_back(value.first);
    return out;
  };
  // Language is the first value, and the settings follow in the store's own fixed order.
  EXPECT_EQ(
      names(1),
      (std::vector<std::string>{
          "Language",     "AutoAdjustDPI", "AdjustOrientation", "PreviewWidth",     "PreviewHeight",   "PreviewDef",
          "ThumbWidth",   "ThumbHeight",   "ThumbSize",         "ShowIN",           "ShowFN",          "FolderStart",
          "Incr",         "Decr",          "CropWidth",         "CropHeight",       "CropStep",        "CropPersist",
          "CropGrid",     "ZoomFit",       "MCopy_Separ",       "MCopy_Modify",     "MCopy_Tag1",      "MCopy_Tag2",
          "MCopy_Series", "MCopy_Folder",  "MCopy_SameFolder",  "MCopy_SubFolder1", "MCopy_SubFolder",
          "MoveToTrash",
      }));
  EXPECT_EQ(names(2),
            (std::vector<std::string>{"PrinterMarginTop", "PrinterMarginBottom", "PrinterMarginLeft",
                                      "PrinterMarginRight", "PrinterSizeIndex", "PrinterWidth", "PrinterHeight",
                                      "PrinterGamma", "PrinterUnit", "PrinterPosition", "FastPrint", "PrinterScale",
                                      "WhatPrint", "AutoOrientation", "PrinterIndex", "PaperSize", "ShowPreview"}));
}

// The values are chosen to stress storage: extreme ints, tiny and huge floats, and texts with
// quotes, backslashes, a newline, non-ASCII characters and an empty string.
TEST_F(SettingsStore, EverySettingRoundTrips) {
  Settings s;
  s.AutoAdjustDPI = s.AdjustOrientation = s.ShowIN = s.ShowFN = s.ZoomFit = s.AutoOrientation = s.ShowPreview =
      s.MoveToTrash = false;
  s.PreviewDef = s.CropPersist = s.MCopy_Modify = s.MCopy_Series = s.MCopy_SameFolder = s.MCopy_SubFolder1 =
      s.FastPrint = true;
  // -2147483647 - 1 is the lowest int; the literal 2147483648 does not fit in an int, so it cannot
  // be negated directly.
  s.PreviewWidth = 0, s.PreviewHeight = -5, s.ThumbSize = 7, s.ThumbWidth = 2147483647, s.ThumbHeight = -2147483647 - 1;
  s.Incr = 10, s.Decr = 3, s.CropWidth = 600, s.CropHeight = 400, s.CropStep = 5, s.CropGrid = 3, s.MCopy_Separ = 2;
  s.PrinterSizeIndex = 3, s.PrinterUnit = 1, s.PrinterPosition = 0, s.PrinterScale = 50, s.WhatPrint = 2;
  s.PrinterIndex = 2, s.PaperSize = 9;
  // Exact equality holds because each float is widened to an 8-byte double when stored and
  // narrowed back when read, with no rounding either way.
  s.PrinterMarginTop = 0.1f, s.PrinterMarginBottom = -1.5f, s.PrinterMarginLeft = 1e-7f, s.PrinterMarginRight = 3e30f;
  s.PrinterWidth = 8.5f, s.PrinterHeight = 11.0f, s.PrinterGamma = 2.2f;
  s.FolderStart = "/home/ana/Bilder \"alt\" \\ für 写真";
  s.MCopy_Tag1 = "a=b;c", s.MCopy_Tag2 = "two\nlines", s.MCopy_Folder = "", s.MCopy_SubFolder = "😀";
  // The language name contains a non-ASCII character and must come back unchanged.
  ASSERT_TRUE(save(s, "Français.lng").ok);
  EXPECT_EQ(load(), std::pair(s, std::string("Français.lng")));
}

// What a value stored with each storage type reads as, seen through what the next close writes
// back; nullopt: the type is not accepted and start-up ends with an error naming the value.
TEST_F(SettingsStore, StorageTypeRules) {
  // key refers to the file's constant key strings, which outlive the array of cases.
  struct Case {
    const std::string& key;
    const char* name;
    RegValue stored;
    std::optional<RegValue> writtenBack;
  };
  using V = RegValue;
  const Case cases[] = {
      // booleans: a whole number as a string or a 32-bit value; non-zero is true; written as "0"/"1"
      {kOptionsKey, "PreviewDef", V::string("1"), V::string("1")},
      {kOptionsKey, "PreviewDef", V::string(" -3"), V::string("1")},
      {kOptionsKey, "ShowIN", V::string("0"), V::string("0")},
      {kOptionsKey, "ShowIN", V::string("no"), V::string("1")},
      {kOptionsKey, "ShowIN", V::dwordValue(0), V::string("0")},
      {kPrintKey, "FastPrint", V::dwordValue(1), V::string("1")},
      {kOptionsKey, "ShowFN", V::expandString("0"), std::nullopt},
      {kOptionsKey, "ShowFN", V::binary({0, 0, 0, 0}), std::nullopt},
      // integers: a 32-bit value, or a string that then stays a string
      {kOptionsKey, "ThumbWidth", V::string("150"), V::string("150")},
      {kOptionsKey, "ThumbWidth", V::string("wide"), V::string("100")},
      {kOptionsKey, "ThumbWidth", V::string("4294967396"), V::string("100")},
      {kOptionsKey, "ThumbWidth", V::string(""), V::string("100")},
      {kOptionsKey, "ThumbWidth", V::dwordValue(150), V::dwordValue(150)},
      {kPrintKey, "PrinterIndex", V::dwordValue(0xFFFFFFFE), V::dwordValue(0xFFFFFFFE)},
      {kOptionsKey, "ThumbWidth", V::binary({150, 0, 0, 0}), std::nullopt},
      {kOptionsKey, "ThumbWidth", V::expandString("150"), std::nullopt},
      {kOptionsKey, "ThumbWidth", V::other(0xb, {150, 0, 0, 0, 0, 0, 0, 0}), std::nullopt},
      // floats: exactly 8 bytes of binary data
      {kPrintKey, "PrinterGamma", V::binary(doubleBytes(2.5)), V::binary(doubleBytes(2.5))},
      {kPrintKey, "PrinterGamma", V::binary({0, 0, 0x20, 0x40}), std::nullopt},
      {kPrintKey, "PrinterGamma", V::binary({}), std::nullopt},
      {kPrintKey, "PrinterGamma", V::string("2.5"), std::nullopt},
      {kPrintKey, "PrinterGamma", V::dwordValue(2), std::nullopt},
      // texts: a string or an expandable string, never expanded; written as a string
      {kOptionsKey, "FolderStart", V::expandString("%HOME%/Bilder"), V::string("%HOME%/Bilder")},
      {kOptionsKey, "MCopy_Tag1", V::string("x"), V::string("x")},
      {kOptionsKey, "FolderStart", V::dwordValue(5), std::nullopt},
      {kOptionsKey, "MCopy_Tag1", V::binary({0x41}), std::nullopt},
      {kOptionsKey, "Language", V::dwordValue(1), std::nullopt},
  };
  // Each case is checked in two ways: a rejected type must fail the load, and an accepted one is
  // read and then saved again.
  for (const Case& c : cases) {
    // The pointer difference gives the case's index, so a failure can be traced to its row.
    SCOPED_TRACE(std::string(c.name) + ", case " + std::to_string(&c - cases));
    // Removing the user file means each case starts from a file holding only its own stored value.
    fs::remove(userFile());
    writeUserValue(c.key, c.name, c.stored);
    // For a rejected type, loading must throw KeyStoreError with the value's name quoted in the
    // message.
    if (!c.writtenBack) {
      try {
        load();
        ADD_FAILURE() << "no read error";
      } catch (const KeyStoreError& e) {
        EXPECT_NE(std::string(e.what()).find(std::string("'") + c.name + "'"), std::string::npos) << e.what();
      }
      continue;
    }
    // What the next save writes back reveals how the value was read; for example, "wide" in
    // ThumbWidth comes back as "100".
    const auto [settings, language] = load();
    ASSERT_TRUE(save(settings, language).ok);
    EXPECT_EQ(*RegFile::load(userFile()).find(c.key, c.name), *c.writtenBack);
  }
}

// Lookup order is: the user's value first, then machine files in the order of XDG_CONFIG_DIRS,
// then English.lng.
TEST_F(SettingsStore, MachineWideLanguageOnlyWhileTheUserHasNone) {
  struct Case {
    const char* label;
    std::optional<RegValue> machine1, machine2, user;
    const char* expected;
  };
  const Case cases[] = {
      {"neither", {}, {}, {}, "English.lng"},
      {"machine only", RegValue::string("Deutsch.lng"), {}, {}, "Deutsch.lng"},
      {"machine as expandable string", RegValue::expandString("Deutsch.lng"), {}, {}, "Deutsch.lng"},
      {"second configuration folder", {}, RegValue::string("Polski.lng"), {}, "Polski.lng"},
      {"first configuration folder wins",
       RegValue::string("Deutsch.lng"),
       RegValue::string("Polski.lng"),
       {},
       "Deutsch.lng"},
      {"user wins", RegValue::string("Deutsch.lng"), {}, RegValue::string("Français.lng"), "Français.lng"},
      {"empty user value still wins", RegValue::string("Deutsch.lng"), {}, RegValue::string(""), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Removing the whole root gives each case an empty machine; the helpers create the folders
    // they write to.
    fs::remove_all(root());
    if (c.machine1) writeMachineLanguage(*c.machine1, 1);
    if (c.machine2) writeMachineLanguage(*c.machine2, 2);
    if (c.user) writeUserValue(kOptionsKey, "Language", *c.user);
    // An empty user value still counts as set, so it overrides the machine's value.
    EXPECT_EQ(load().second, c.expected);
  }

  // After the first close the user has a copy, and the machine's value no longer matters; the
  // machine's file is never written.
  fs::remove_all(root());
  // After this load and save, the user holds a copy of the machine's Deutsch.lng.
  writeMachineLanguage(RegValue::string("Deutsch.lng"));
  const auto [settings, language] = load();
  ASSERT_TRUE(save(settings, language).ok);
  writeMachineLanguage(RegValue::string("Polski.lng"));
  // A byte snapshot of the machine file proves the later save does not rewrite it.
  const std::string machineBytes = readFile(machineFile());
  // The user's copy now takes precedence, so the machine's change to Polski.lng is not seen.
  EXPECT_EQ(load().second, "Deutsch.lng");
  ASSERT_TRUE(save(settings, "Deutsch.lng").ok);
  EXPECT_EQ(readFile(machineFile()), machineBytes);

  // A value under the user's root in the machine's file is not the machine's.
  fs::remove_all(root());
  // A value stored under the user's root inside a machine file is ignored, so loading falls back
  // to the default.
  RegFile wrongRoot;
  wrongRoot.set(kOptionsKey, "Language", RegValue::string("Deutsch.lng"));
  ASSERT_TRUE(wrongRoot.save(machineFile()).ok);
  EXPECT_EQ(load().second, "English.lng");
}

// Each case blocks the save in its own way, and every case must give the same single message and
// leave the files unchanged.
TEST_F(SettingsStore, UnwritableStoreShowsTheMessageOnceAndClosingGoesOn) {
  struct Case {
    const char* label;
    std::function<void(const fs::path& userFile)> prepare;
  };
  // We may run as root, whom permissions do not stop: the store is made unwritable by putting
  // something in the way that no one can write through.
  const Case cases[] = {
      {"user.reg is a folder", [](const fs::path& user) { fs::create_directories(user / "x"); }},
      {"a file where the folder should be",
       [](const fs::path& user) { writeFile(user.parent_path().parent_path(), "not a folder"); }},
      {"user.reg damaged since start-up",
       [](const fs::path& user) { writeFile(user, "[HKEY_CURRENT_USER\\X]\n\"A\"=dword:xyz\n"); }},
  };
  // The message list is cleared per case, so the single expected message belongs to this case
  // alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(root());
    m_messages.shown.clear();
    // The cases, in turn: a folder at user.reg's path, a file where the config folder's child
    // folder should be, and a user.reg that no longer parses.
    c.prepare(userFile());
    // This snapshot is taken after preparing, so only changes made by the save itself count as
    // differences.
    const auto before = tree();

    KeyStoreWriteResult result;
    // A failed save must report ok false instead of throwing, so that closing can continue.
    EXPECT_NO_THROW(result = save(Settings{}, "English.lng"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(m_messages.shown,
              std::vector<std::string>{"Error saving INI file or INI file have 'Read only' attribute!"});

    // Any temporary or partly written file left by the save would show up as a difference here.
    EXPECT_EQ(tree(), before) << "the failed save changed or left files";
  }
}
