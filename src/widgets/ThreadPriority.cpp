/*
 * Lowers the calling thread alone on Linux by passing its thread id to setpriority, ignoring a
 * refusal.
 */
#include "widgets/ThreadPriority.h"

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace pictaro {

void SetCurrentThreadNice(int nice) {
#ifdef __linux__
  setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), nice);
#else
  (void)nice;
#endif
}

}  // namespace pictaro
