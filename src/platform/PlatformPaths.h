#pragma once
// Where the program keeps its files on a freedesktop system. Every function takes the
// environment as a lookup so that tests can point the program at a folder of their own.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pictaro {

// Returns the value of an environment variable, or nothing when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// The process's own environment.
EnvLookup processEnvironment();

// $XDG_CONFIG_HOME, else $HOME/.config. Relative values are ignored, as the XDG rules ask.
std::filesystem::path userConfigDir(const EnvLookup& env);
// The folders of $XDG_CONFIG_DIRS in order, else /etc/xdg.
std::vector<std::filesystem::path> systemConfigDirs(const EnvLookup& env);
// The user's temporary folder: $TMPDIR when it is an absolute path, else /tmp.
std::filesystem::path temporaryFolder(const EnvLookup& env);

// The two files of the key store: the current user's (read and written) and the machine's
// (read only; the first machine.reg found along the system configuration folders).
struct KeyStoreFiles {
  std::filesystem::path user;
  std::optional<std::filesystem::path> machine;
};
KeyStoreFiles keyStoreFiles(const EnvLookup& env);

}  // namespace pictaro
