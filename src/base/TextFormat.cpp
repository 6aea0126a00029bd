/*
 * Each larger threshold passed overwrites the buffer, so 2048 gives "2.00 KB" and exactly 1024
 * stays "1024 bytes".
 */
#include "base/TextFormat.h"

#include <cstdio>

namespace pictaro {

std::string FormatFileSize(std::int64_t bytes) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%lld bytes", static_cast<long long>(bytes));
  if (bytes > 1024) std::snprintf(buf, sizeof buf, "%.2f KB", bytes / 1024.0);
  if (bytes > 1048576) std::snprintf(buf, sizeof buf, "%.2f MB", bytes / 1048576.0);
  return buf;
}

}  // namespace pictaro
