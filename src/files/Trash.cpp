#include "files/Trash.h"

#include <gio/gio.h>

#include <cerrno>

namespace pictaro {

namespace {

// The errno closest to a GIO error, for callers that decide on the code; the user reads GIO's
// own message.
int errnoOf(const GError* error) {
  if (error->domain != G_IO_ERROR) return EIO;
  switch (error->code) {
    case G_IO_ERROR_NOT_FOUND: return ENOENT;
    case G_IO_ERROR_EXISTS: return EEXIST;
    case G_IO_ERROR_IS_DIRECTORY: return EISDIR;
    case G_IO_ERROR_NOT_DIRECTORY: return ENOTDIR;
    case G_IO_ERROR_PERMISSION_DENIED: return EACCES;
    case G_IO_ERROR_NO_SPACE: return ENOSPC;
    case G_IO_ERROR_READ_ONLY: return EROFS;
    case G_IO_ERROR_NOT_SUPPORTED: return ENOTSUP;
    case G_IO_ERROR_INVALID_FILENAME: return EINVAL;
    case G_IO_ERROR_FILENAME_TOO_LONG: return ENAMETOOLONG;
    case G_IO_ERROR_TOO_MANY_LINKS: return ELOOP;
    case G_IO_ERROR_BUSY: return EBUSY;
    default: return EIO;
  }
}

}  // namespace

FileOpResult moveToTrash(const std::string& path) {
  // GIO would take a relative name from the current folder, which is never what the caller meant.
  if (path.empty() || path[0] != '/') return {EINVAL, "trash", path};
  GFile* file = g_file_new_for_path(path.c_str());
  GError* error = nullptr;
  const bool trashed = g_file_trash(file, nullptr, &error);
  g_object_unref(file);
  if (trashed) return {};
  FileOpResult result{errnoOf(error), "trash", path, error->message};
  g_error_free(error);
  return result;
}

}  // namespace pictaro
