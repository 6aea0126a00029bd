#pragma once
// Replacing a file's contents so that readers see the old file or the new one, never a part.
//
// One policy for every file the program writes (images, settings, thumbnails):
//  - the bytes go to a temporary file in the target's folder, which is synced, then renamed
//    over the target, then the folder is synced so the rename survives a power cut;
//  - a symbolic link is followed: the file it points to is replaced and the link stays a link;
//  - an existing file keeps its permission bits; a new one gets the caller's mode under the
//    process's umask;
//  - on any failure the old file is untouched and no temporary file is left behind.
// A folder is never replaced. Safe to call from any thread; two writers of the same file at
// once leave one of their versions.

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace pictaro::base {

struct AtomicWriteResult {
  int error = 0;     // errno of the step that failed; 0 when the file was written
  std::string step;  // "create", "write" or "replace"
  std::string path;  // the file that step worked on (the temporary file, or the target)
  bool ok() const { return error == 0; }
};

// Writes `size` bytes from `data` to `fileName` by the policy above.
AtomicWriteResult WriteFileAtomic(const std::string& fileName, const void* data, std::size_t size,
                                  mode_t newFileMode = 0666);

}  // namespace pictaro::base
