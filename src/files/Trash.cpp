#include "files/Trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace pictaro {

namespace {

FileOpResult failure(int error, const char* step, const std::string& path) { return {error, step, path}; }

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A folder the user owns alone, made when missing; never a link.
bool privateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// Makes every missing folder of `path` (the user's data folder, which may not exist yet).
bool makeFolders(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (path.size() > 1 && !makeFolders(parentOf(path))) return false;
  return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string dataHome() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return data;
  const char* home = std::getenv("HOME");
  return home && home[0] ? std::string(home) + "/.local/share" : std::string();
}

// The top folder of the volume holding `folder`: the last folder upwards on the same device.
std::string topFolder(const std::string& folder, dev_t device) {
  std::string top = folder;
  while (top != "/") {
    const std::string up = parentOf(top);
    struct stat st {};
    if (::stat(up.c_str(), &st) != 0 || st.st_dev != device) break;
    top = up;
  }
  return top;
}

struct TrashPlace {
  std::string folder;    // holds files/ and info/
  std::string infoPath;  // what the .trashinfo records
};

bool findTrash(const std::string& path, dev_t device, TrashPlace& place) {
  // The user's data folder may not exist yet: the volume it will be on is its nearest folder
  // that does. A file on that volume goes to the user's trash or nowhere.
  const std::string data = dataHome();
  struct stat st {};
  std::string existing = data;
  while (!existing.empty() && ::stat(existing.c_str(), &st) != 0) existing = existing == "/" ? "" : parentOf(existing);
  if (!existing.empty() && st.st_dev == device) {
    place = {data + "/Trash", path};
    return makeFolders(data) && privateFolder(place.folder);
  }
  // Another volume: its own trash, with the path relative to the volume's top folder.
  const std::string top = topFolder(parentOf(path), device);
  const std::string prefix = top == "/" ? "/" : top + "/";
  const std::string relative = path.substr(prefix.size());
  const std::string uid = std::to_string(::getuid());
  const std::string shared = prefix + ".Trash";
  // A shared trash counts only as the administrator made it: a sticky folder, not a link.
  if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) &&
      privateFolder(shared + "/" + uid)) {
    place = {shared + "/" + uid, relative};
    return true;
  }
  place = {prefix + ".Trash-" + uid, relative};
  return privateFolder(place.folder);
}

std::string deletionDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// Claims a name in the trash: its .trashinfo is created exclusively, so two deletions never
// take the same name; the name is free in files/ as well.
int claimName(const std::string& trash, const std::string& name, std::string& claimed) {
  for (int n = 1; n < 10000; ++n) {
    claimed = n == 1 ? name : name + "." + std::to_string(n);
    if (::access((trash + "/files/" + claimed).c_str(), F_OK) == 0) continue;
    const int fd =
        ::open((trash + "/info/" + claimed + ".trashinfo").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

std::string trashInfoPath(const std::string& path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

FileOpResult moveToTrash(const std::string& path) {
  struct stat st {};
  if (path.empty() || path[0] != '/') return failure(EINVAL, "trash", path);
  if (::lstat(path.c_str(), &st) != 0) return failure(errno, "trash", path);
  TrashPlace place;
  if (!findTrash(path, st.st_dev, place) || !privateFolder(place.folder + "/files") ||
      !privateFolder(place.folder + "/info"))
    return failure(errno ? errno : EACCES, "find the trash for", path);

  std::string name;
  const int fd = claimName(place.folder, path.substr(path.rfind('/') + 1), name);
  if (fd < 0) return failure(errno, "create the trash entry for", path);
  const std::string info = place.folder + "/info/" + name + ".trashinfo";
  const std::string text =
      "[Trash Info]\nPath=" + trashInfoPath(place.infoPath) + "\nDeletionDate=" + deletionDate() + "\n";
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  const int writeError = errno;
  ::close(fd);
  if (!written) {
    ::unlink(info.c_str());
    return failure(writeError, "write", info);
  }
  // On the same volume by construction: one rename, which never takes over a name.
  FileOpResult moved = renameFile(path, place.folder + "/files/" + name);
  if (!moved.ok()) ::unlink(info.c_str());
  return moved;
}

}  // namespace pictaro
