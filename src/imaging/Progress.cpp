/*
 * Keeps a per-thread pointer to the progress being reported, which scopes save and restore so they
 * nest, and turns each report into a stop check and a percentage update.
 */
#include "imaging/Progress.h"

namespace pictaro {

namespace detail {
thread_local TIEProgress* currentProgress = nullptr;
}  // namespace detail

TIEProgressScope::TIEProgressScope(TIEProgress& progress) : m_hidden(detail::currentProgress) {
  detail::currentProgress = &progress;
}

TIEProgressScope::~TIEProgressScope() { detail::currentProgress = m_hidden; }

void IEReportProgress(TIEProgress& progress, long long done, long long total) {
  if (progress.stopRequested()) throw IEStopped();
  if (total <= 0) return;
  // Integer division rounds down, so done 3 of total 7 gives 300 / 7 = 42.
  const int percent = static_cast<int>(done <= 0 ? 0 : (done >= total ? 100 : done * 100 / total));
  if (progress.m_percent.exchange(percent, std::memory_order_relaxed) != percent) progress.changed(percent);
}

}  // namespace pictaro
