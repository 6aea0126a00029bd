/*
 * Works out where the configuration, temporary and key-store files live, reading the environment
 * only through the EnvLookup it is given. absoluteVariable treats an unset, empty or relative
 * variable as absent, so each function falls back to a fixed default. The user key-store path is
 * built without checking that it exists. The machine path is the first existing file found along
 * the system folders.
 */
#include "platform/PlatformPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace pictaro {

namespace fs = std::filesystem;

namespace {

const fs::path kStoreFolder = fs::path("Veltrin") / "Pictaro";

std::optional<fs::path> absoluteVariable(const EnvLookup& env, const char* name) {
  const auto value = env(name);
  // A value such as "config" or "" gives nothing here, which sends the caller to its fallback.
  if (!value || value->empty() || value->front() != '/') return std::nullopt;
  return fs::path(*value);
}

fs::path homeDir(const EnvLookup& env) {
  if (auto home = absoluteVariable(env, "HOME")) return *home;
  // When HOME is unusable, the password entry of the real user id supplies the folder, and "/" is
  // the last resort.
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

}  // namespace

EnvLookup processEnvironment() {
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

fs::path userConfigDir(const EnvLookup& env) {
  if (auto dir = absoluteVariable(env, "XDG_CONFIG_HOME")) return *dir;
  return homeDir(env) / ".config";
}

std::vector<fs::path> systemConfigDirs(const EnvLookup& env) {
  std::vector<fs::path> dirs;
  if (const auto list = env("XDG_CONFIG_DIRS")) {
    size_t start = 0;
    // The `<=` visits the empty item after a trailing ':'. Empty and relative items are dropped,
    // so "/a::rel:/b" gives /a and /b.
    while (start <= list->size()) {
      size_t end = list->find(':', start);
      if (end == std::string::npos) end = list->size();
      const std::string item = list->substr(start, end - start);
      if (!item.empty() && item.front() == '/') dirs.emplace_back(item);
      start = end + 1;
    }
  }
  if (dirs.empty()) dirs.emplace_back("/etc/xdg");
  return dirs;
}

fs::path temporaryFolder(const EnvLookup& env) {
  if (auto dir = absoluteVariable(env, "TMPDIR")) return *dir;
  return "/tmp";
}

KeyStoreFiles keyStoreFiles(const EnvLookup& env) {
  KeyStoreFiles files;
  files.user = userConfigDir(env) / kStoreFolder / "user.reg";
  for (const fs::path& dir : systemConfigDirs(env)) {
    const fs::path candidate = dir / kStoreFolder / "machine.reg";
    std::error_code ec;
    // The error_code overload makes an unreadable candidate count as absent instead of throwing.
    if (fs::exists(candidate, ec)) {
      files.machine = candidate;
      break;
    }
  }
  return files;
}

}  // namespace pictaro
