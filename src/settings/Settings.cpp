/*
 * Loads and saves the Settings struct through a key store, driven by two tables that pair each
 * stored value's name with a pointer to the matching Settings member. readEntry and writeEntry use
 * std::visit on the member's type to pick the key store's typed read or write call, so a new
 * setting needs only a table row. LoadSettings reads the language from the machine key and then
 * the user key, resets the settings to their defaults, and reads "Print" and then "Options".
 * SaveSettings creates the user key, writes the language and both sections, and saves the store in
 * one call, turning a KeyStoreError into a failed result.
 */
#include "settings/Settings.h"

#include <string_view>
#include <variant>

namespace pictaro {

namespace {

// One key path, opened under both the machine root and the user root.
constexpr const char* kKeyPath = "Software\\Veltrin\\Pictaro";
constexpr const char* kOptions = "Options";
constexpr const char* kPrint = "Print";

using Field = std::variant<bool Settings::*, int Settings::*, float Settings::*, std::string Settings::*>;

struct Entry {
  const char* name;
  Field field;
};

// Read and written in this order under the "Print" section.
const Entry kPrintValues[] = {
    {"PrinterMarginTop", &Settings::PrinterMarginTop},
    {"PrinterMarginBottom", &Settings::PrinterMarginBottom},
    {"PrinterMarginLeft", &Settings::PrinterMarginLeft},
    {"PrinterMarginRight", &Settings::PrinterMarginRight},
    {"PrinterSizeIndex", &Settings::PrinterSizeIndex},
    {"PrinterWidth", &Settings::PrinterWidth},
    {"PrinterHeight", &Settings::PrinterHeight},
    {"PrinterGamma", &Settings::PrinterGamma},
    {"PrinterUnit", &Settings::PrinterUnit},
    {"PrinterPosition", &Settings::PrinterPosition},
    {"FastPrint", &Settings::FastPrint},
    {"PrinterScale", &Settings::PrinterScale},
    {"WhatPrint", &Settings::WhatPrint},
    {"AutoOrientation", &Settings::AutoOrientation},
    {"PrinterIndex", &Settings::PrinterIndex},
    {"PaperSize", &Settings::PaperSize},
    {"ShowPreview", &Settings::ShowPreview},
};

// In the order they are read; they are written in the same order except the thumbnail size, which
// is read before its width and height but written after them (see SaveSettings). The order of
// reading shows: of several values stored with a wrong type, the first read is the one reported.
const Entry kOptionsValues[] = {
    {"AutoAdjustDPI", &Settings::AutoAdjustDPI},
    {"AdjustOrientation", &Settings::AdjustOrientation},
    {"PreviewWidth", &Settings::PreviewWidth},
    {"PreviewHeight", &Settings::PreviewHeight},
    {"PreviewDef", &Settings::PreviewDef},
    {"ThumbSize", &Settings::ThumbSize},
    {"ThumbWidth", &Settings::ThumbWidth},
    {"ThumbHeight", &Settings::ThumbHeight},
    {"ShowIN", &Settings::ShowIN},
    {"ShowFN", &Settings::ShowFN},
    {"FolderStart", &Settings::FolderStart},
    {"Incr", &Settings::Incr},
    {"Decr", &Settings::Decr},
    {"CropWidth", &Settings::CropWidth},
    {"CropHeight", &Settings::CropHeight},
    {"CropStep", &Settings::CropStep},
    {"CropPersist", &Settings::CropPersist},
    {"CropGrid", &Settings::CropGrid},
    {"ZoomFit", &Settings::ZoomFit},
    {"MCopy_Separ", &Settings::MCopy_Separ},
    {"MCopy_Modify", &Settings::MCopy_Modify},
    {"MCopy_Tag1", &Settings::MCopy_Tag1},
    {"MCopy_Tag2", &Settings::MCopy_Tag2},
    {"MCopy_Series", &Settings::MCopy_Series},
    {"MCopy_Folder", &Settings::MCopy_Folder},
    {"MCopy_SameFolder", &Settings::MCopy_SameFolder},
    {"MCopy_SubFolder1", &Settings::MCopy_SubFolder1},
    {"MCopy_SubFolder", &Settings::MCopy_SubFolder},
    {"MoveToTrash", &Settings::MoveToTrash},
};

// The current value of the field is the default.
void readEntry(const KeyStore& store, const char* section, const Entry& e, Settings& s) {
  // The lambda is instantiated once per variant alternative, and if constexpr keeps only the call
  // that matches that member's type.
  std::visit(
      [&](auto member) {
        // s.*member is a reference into s, so the assignment below updates the caller's Settings
        // in place.
        auto& field = s.*member;
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<T, bool>)
          field = store.readBool(section, e.name, field);
        else if constexpr (std::is_same_v<T, int>)
          field = store.readInteger(section, e.name, field);
        else if constexpr (std::is_same_v<T, float>)
          field = static_cast<float>(store.readFloat(section, e.name, field));
        else
          field = store.readString(section, e.name, field);
      },
      e.field);
}

// Mirrors readEntry with the field read-only, and sends each type to the matching typed write.
void writeEntry(KeyStore& store, const char* section, const Entry& e, const Settings& s) {
  std::visit(
      [&](auto member) {
        const auto& field = s.*member;
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<T, bool>)
          store.writeBool(section, e.name, field);
        else if constexpr (std::is_same_v<T, int>)
          store.writeInteger(section, e.name, field);
        else if constexpr (std::is_same_v<T, float>)
          store.writeFloat(section, e.name, field);
        else
          store.writeString(section, e.name, field);
      },
      e.field);
}

}  // namespace

void LoadSettings(Settings& settings, std::string& languageFile, const EnvLookup& env) {
  // Gives the optional machine file and the user file, both taken from env.
  const KeyStoreFiles files = keyStoreFiles(env);

  // Stays kDefaultLanguageFile when there is no machine file or the machine key has no Language
  // value.
  std::string machineLanguage = kDefaultLanguageFile;
  if (files.machine) {
    const KeyStore machine(RegRoot::LocalMachine, *files.machine, kKeyPath);
    machineLanguage = machine.readString(kOptions, "Language", machineLanguage);
  }

  // The user's key is created by the first save; until then an empty store reads as defaults.
  const KeyStore user(RegRoot::CurrentUser, files.user, kKeyPath);
  // The user's Language wins and the machine's is only the fallback; for example, with
  // "German.lng" on the machine and nothing for the user, the result is "German.lng".
  languageFile = user.readString(kOptions, "Language", machineLanguage);

  // Needed because readEntry uses the field's current value as its default; without the reset, a
  // value missing from the store would keep whatever the caller's settings held.
  settings = Settings{};
  for (const Entry& e : kPrintValues) readEntry(user, kPrint, e, settings);
  for (const Entry& e : kOptionsValues) {
    // The temporary folder is placed as the default just before the read, so a stored MCopy_Folder
    // still wins; assigning it after the loop would overwrite the stored value.
    if (std::string_view(e.name) == "MCopy_Folder") settings.MCopy_Folder = temporaryFolder(env).string();
    readEntry(user, kOptions, e, settings);
  }
}

KeyStoreWriteResult SaveSettings(const Settings& settings, const std::string& languageFile, SettingsMessages& messages,
                                 const EnvLookup& env) {
  KeyStoreWriteResult result;
  try {
    // Opened inside the try so that a KeyStoreError raised while opening is caught as well.
    KeyStore user(RegRoot::CurrentUser, keyStoreFiles(env).user, kKeyPath);
    // The user key does not exist before the first save, so it is created before anything is
    // written.
    user.createKey();
    user.writeString(kOptions, "Language", languageFile);
    for (const Entry& e : kPrintValues) writeEntry(user, kPrint, e, settings);
    for (const Entry& e : kOptionsValues) {
      const std::string_view name = e.name;
      // ThumbSize is skipped at its table position and written right after ThumbHeight, which
      // gives the write order described above the table.
      if (name == "ThumbSize") continue;
      writeEntry(user, kOptions, e, settings);
      if (name == "ThumbHeight") writeEntry(user, kOptions, {"ThumbSize", &Settings::ThumbSize}, settings);
    }
    result = user.save();
  } catch (const KeyStoreError& error) {
    // The file went bad since start-up; writing over it would lose what it holds.
    result = {false, error.what()};
  }
  // Reached for both a caught exception and a failed save, so the message is shown once either
  // way.
  if (!result.ok) messages.showMessage(kSaveSettingsError);
  return result;
}

}  // namespace pictaro
