/* A preloaded library that makes writing under one folder fail as a full disk or a read-only
 * file system would, for tests that must see a failed save even when run as root (where a
 * read-only folder does not stop a write).
 *
 *   LD_PRELOAD=libpictaro_failwrite.so PICTARO_FAILWRITE_DIR=/abs/folder \
 *   PICTARO_FAILWRITE_ERRNO=EROFS|ENOSPC program ...
 *
 * EROFS: opening a file there for writing or creating one, and renaming into it, fail.
 * ENOSPC: files there open as usual, but every write to one opened for writing fails, as on a
 * full disk; renames succeed. Reading is never affected. Without PICTARO_FAILWRITE_DIR nothing
 * changes. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

enum { kMaxFd = 65536 };
static unsigned char g_doomed[kMaxFd]; /* fds whose writes fail (ENOSPC) */

static int failErrno(void) {
  const char* e = getenv("PICTARO_FAILWRITE_ERRNO");
  return e && strcmp(e, "ENOSPC") == 0 ? ENOSPC : EROFS;
}

/* Whether `path` (relative to `dirfd`) lies under the folder named by PICTARO_FAILWRITE_DIR. */
static int underFolder(int dirfd, const char* path) {
  const char* dir = getenv("PICTARO_FAILWRITE_DIR");
  if (!dir || !*dir || !path) return 0;
  char full[8192];
  if (path[0] == '/') {
    snprintf(full, sizeof full, "%s", path);
  } else {
    char base[4096];
    if (dirfd == AT_FDCWD) {
      if (!getcwd(base, sizeof base)) return 0;
    } else {
      char link[64];
      snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
      const ssize_t n = readlink(link, base, sizeof base - 1);
      if (n < 0) return 0;
      base[n] = 0;
    }
    snprintf(full, sizeof full, "%s/%s", base, path);
  }
  const size_t len = strlen(dir);
  return strncmp(full, dir, len) == 0 && (full[len] == '/' || full[len] == 0);
}

static int writing(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }

static int openCommon(const char* symbol, int dirfd, const char* path, int flags, mode_t mode) {
  const int doomed = writing(flags) && underFolder(dirfd, path);
  if (doomed && failErrno() == EROFS) {
    errno = EROFS;
    return -1;
  }
  int fd;
  if (dirfd == AT_FDCWD && (strcmp(symbol, "open") == 0 || strcmp(symbol, "open64") == 0)) {
    int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, symbol);
    fd = real(path, flags, mode);
  } else {
    int (*real)(int, const char*, int, ...) = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, symbol);
    fd = real(dirfd, path, flags, mode);
  }
  if (fd >= 0 && fd < kMaxFd) g_doomed[fd] = (unsigned char)doomed;
  return fd;
}

#define MODE_ARG                       \
  mode_t mode = 0;                     \
  if (flags & (O_CREAT | O_TMPFILE)) { \
    va_list ap;                        \
    va_start(ap, flags);               \
    mode = (mode_t)va_arg(ap, int);    \
    va_end(ap);                        \
  }

int open(const char* path, int flags, ...) {
  MODE_ARG
  return openCommon("open", AT_FDCWD, path, flags, mode);
}
int open64(const char* path, int flags, ...) {
  MODE_ARG
  return openCommon("open64", AT_FDCWD, path, flags, mode);
}
int openat(int dirfd, const char* path, int flags, ...) {
  MODE_ARG
  return openCommon("openat", dirfd, path, flags, mode);
}
int openat64(int dirfd, const char* path, int flags, ...) {
  MODE_ARG
  return openCommon("openat64", dirfd, path, flags, mode);
}
int creat(const char* path, mode_t mode) { return open(path, O_CREAT | O_WRONLY | O_TRUNC, mode); }
int creat64(const char* path, mode_t mode) { return open64(path, O_CREAT | O_WRONLY | O_TRUNC, mode); }

ssize_t write(int fd, const void* buf, size_t count) {
  if (fd >= 0 && fd < kMaxFd && g_doomed[fd] && count > 0) {
    errno = ENOSPC;
    return -1;
  }
  ssize_t (*real)(int, const void*, size_t) = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  return real(fd, buf, count);
}

int close(int fd) {
  if (fd >= 0 && fd < kMaxFd) g_doomed[fd] = 0;
  int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "close");
  return real(fd);
}

static int renameRefused(int dirfd, const char* to) {
  if (failErrno() == EROFS && underFolder(dirfd, to)) {
    errno = EROFS;
    return 1;
  }
  return 0;
}

int rename(const char* from, const char* to) {
  if (renameRefused(AT_FDCWD, to)) return -1;
  int (*real)(const char*, const char*) = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
  return real(from, to);
}
int renameat(int fromDir, const char* from, int toDir, const char* to) {
  if (renameRefused(toDir, to)) return -1;
  int (*real)(int, const char*, int, const char*) =
      (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
  return real(fromDir, from, toDir, to);
}
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
  if (renameRefused(toDir, to)) return -1;
  int (*real)(int, const char*, int, const char*, unsigned int) =
      (int (*)(int, const char*, int, const char*, unsigned int))dlsym(RTLD_NEXT, "renameat2");
  return real(fromDir, from, toDir, to, flags);
}

/* The kernel-side copy the file commands use: it writes without write(), so a doomed target
 * must fail here too. */
ssize_t copy_file_range(int fdIn, loff_t* offIn, int fdOut, loff_t* offOut, size_t len, unsigned int flags) {
  if (fdOut >= 0 && fdOut < kMaxFd && g_doomed[fdOut] && len > 0) {
    errno = ENOSPC;
    return -1;
  }
  ssize_t (*real)(int, loff_t*, int, loff_t*, size_t, unsigned int) =
      (ssize_t(*)(int, loff_t*, int, loff_t*, size_t, unsigned int))dlsym(RTLD_NEXT, "copy_file_range");
  return real(fdIn, offIn, fdOut, offOut, len, flags);
}

int link(const char* from, const char* to) {
  if (renameRefused(AT_FDCWD, to)) return -1;
  int (*real)(const char*, const char*) = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "link");
  return real(from, to);
}
