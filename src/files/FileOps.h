#pragma once
// The file operations behind Move, Copy, Rename, Delete and Multiple Copy, with one promise:
// nothing the user owns is lost. A name is never taken over unless the caller says so; a copy
// appears at its destination whole or not at all; a move removes its source only once the file
// stands complete at the destination. No Qt, no windows; any thread.
//
// Every call returns what went wrong instead of throwing, so a loop over many files can go on
// and tell the user afterwards which files were handled and which not.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace pictaro {

struct FileOpResult {
  FileOpResult() = default;
  FileOpResult(int errorCode, std::string what, std::string file, std::string reason = {})
      : error(errorCode), step(std::move(what)), path(std::move(file)), message(std::move(reason)) {}
  int error = 0;        // errno of the step that failed; 0 on success
  std::string step;     // what failed: "read", "create", "write", "replace", "remove source", ...
  std::string path;     // the file that step worked on
  std::string message;  // the reason as a library gave it, when it gave one; else from `error`
  bool ok() const { return error == 0; }
  // "step path: reason" in English (or the library's language), for a message that lists the
  // files left alone.
  std::string describe() const;
};

// Whether an existing destination may be replaced.
enum class TReplace { Refuse, Overwrite };

// Called while bytes are copied, with the bytes of this file done so far. Any thread (the one
// doing the copy).
using CopyProgress = std::function<void(std::int64_t bytesDone)>;

// Gives `from` the name `to` in one step. With TReplace::Refuse an existing `to` stays as it
// is and the result is EEXIST (the platform's rename would silently replace it).
FileOpResult renameFile(const std::string& from, const std::string& to, TReplace replace = TReplace::Refuse);

// Copies the regular file `from` to `to`: the bytes go to a temporary file in the folder of
// `to`, and only then is the temporary file renamed to `to` (refused when `to` exists and
// `replace` is Refuse). The copy keeps the source's permission bits and its modification time, as
// file managers do. On failure no partial or temporary file is left.
//
// The bytes are synced to the disk before the rename when something would be lost without them:
// when the copy replaces an existing file, or when the caller is about to remove the source
// (`durable`, as a move does). A copy under a new name is not synced, as `cp` does not: after a
// power cut it may be missing, but its source is still there.
FileOpResult copyFile(const std::string& from, const std::string& to, TReplace replace,
                      const CopyProgress& progress = {}, bool durable = false);

// Moves `from` to `to`. On one file system it is one rename; across file systems it is
// copyFile followed by the removal of the source. A failed step leaves the source where it was.
FileOpResult moveFile(const std::string& from, const std::string& to, TReplace replace,
                      const CopyProgress& progress = {});

// Why `name` cannot be a file name in a folder: empty, "." or "..", or holding a "/" (or a NUL).
// Nothing when it can.
std::optional<std::string> badFileNameReason(const std::string& name);

// Whether a regular file (or a link to one) stands at `path`.
bool fileExists(const std::string& path);
// Whether `path` names a folder (or a link to one).
bool folderExists(const std::string& path);
// The size of the file at `path`, or -1 when there is none.
std::int64_t fileSizeOf(const std::string& path);

}  // namespace pictaro
