#pragma once
// Format plug-in libraries: shared libraries exporting the nine IEX_ entry points. Each format a
// library serves becomes one TIEIOPlugin record and one registry entry with id 4096 and up.
// Registration happens on the main thread at start-up; records live until the process ends.

#include <string>
#include <vector>

namespace pictaro {

// Registers every format of the library; returns the id of the last format registered, 0 when
// none was (already loaded, not found, not a valid plug-in). A name ending in ".dll" is looked
// up as ".so" when the ".dll" name cannot be loaded.
int IEAddExtIOPlugin(const std::string& libraryFileName);
// True when a loaded record has the same file-name part (folders removed, case-sensitive).
bool IEIsExtIOPluginLoaded(const std::string& libraryFileName);
// Number of plug-in records (formats) loaded so far.
int IEExtIOPluginCount();

// What a loaded plug-in record says about itself (for diagnostics and tests).
struct TIEIOPluginInfo {
  int FormatId = 0;
  int FormatIndex = 0;
  int Capabilities = 0;
  std::string PluginFileName;
  bool UseCdecl = false;
  bool HasLock = false;  // calls into the format are serialised
};
// The loaded records in registration order.
std::vector<TIEIOPluginInfo> IEExtIOPlugins();

}  // namespace pictaro
