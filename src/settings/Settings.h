#pragma once
// The user's settings: read once while the main window is built, changed in memory by the
// windows, written once when the main window closes. They live in the key store under
// "Software\Veltrin\Pictaro" of the current user, sections "Options" and "Print"; only the
// language may also come from the machine's key, which an installer writes.

#include <string>

#include "platform/KeyStore.h"
#include "platform/PlatformPaths.h"

namespace pictaro {

// Field names are the names of the stored values. Sizes and steps are taken as stored, without
// range checks: the windows that use them say what odd values do.
struct Settings {
  // "Options"
  bool AutoAdjustDPI = true;  // kept for the file's sake; nothing reads it
  bool AdjustOrientation = true;
  int PreviewWidth = 300;
  int PreviewHeight = 300;
  bool PreviewDef = false;
  int ThumbSize = 1;  // 1 small, 2 medium, 3 large
  int ThumbWidth = 100;
  int ThumbHeight = 100;
  bool ShowIN = true;
  bool ShowFN = true;
  std::string FolderStart;
  int Incr = 2;  // percent
  int Decr = 2;  // percent
  int CropWidth = 1950;
  int CropHeight = 1488;
  int CropStep = 1;
  bool CropPersist = false;
  int CropGrid = 1;
  bool ZoomFit = true;
  int MCopy_Separ = 0;
  bool MCopy_Modify = false;
  std::string MCopy_Tag1;
  std::string MCopy_Tag2;
  bool MCopy_Series = false;
  std::string MCopy_Folder;  // on load, defaults to the user's temporary folder
  bool MCopy_SameFolder = false;
  bool MCopy_SubFolder1 = false;
  std::string MCopy_SubFolder = "new";
  // Delete moves files to the desktop's trash instead of removing them for good.
  bool MoveToTrash = true;

  // "Print": read and written back, used by nothing else. Stored as doubles.
  float PrinterMarginTop = 0.0f;
  float PrinterMarginBottom = 0.0f;
  float PrinterMarginLeft = 0.0f;
  float PrinterMarginRight = 0.0f;
  int PrinterSizeIndex = 1;
  float PrinterWidth = 6.0f;
  float PrinterHeight = 4.0f;
  float PrinterGamma = 1.0f;
  int PrinterUnit = 0;
  int PrinterPosition = 5;
  bool FastPrint = false;
  int PrinterScale = 100;
  int WhatPrint = 1;
  bool AutoOrientation = true;
  int PrinterIndex = -1;
  int PaperSize = -1;
  bool ShowPreview = true;

  bool operator==(const Settings&) const = default;
};

inline constexpr const char* kDefaultLanguageFile = "English.lng";
inline constexpr const char* kSaveSettingsError = "Error saving INI file or INI file have 'Read only' attribute!";

// How the settings store shows its one message. The main window implements it with a message
// box that translates the English text first; tests record the calls.
class SettingsMessages {
 public:
  virtual ~SettingsMessages() = default;
  virtual void showMessage(const std::string& englishText) = 0;
};

// Fills `settings` and `languageFile`. A missing value or section gives the default; a value
// stored with a type its setting does not accept throws KeyStoreError naming the value, as does
// a settings file that cannot be read: start-up cannot go on with it.
void LoadSettings(Settings& settings, std::string& languageFile, const EnvLookup& env = processEnvironment());

// Writes every value, changed or not. On failure shows kSaveSettingsError once through
// `messages` and returns the reason; it never throws, so closing goes on. The file is replaced
// as a whole, so a failure leaves the previous one untouched.
KeyStoreWriteResult SaveSettings(const Settings& settings, const std::string& languageFile, SettingsMessages& messages,
                                 const EnvLookup& env = processEnvironment());

}  // namespace pictaro
