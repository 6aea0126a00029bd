#pragma once
// How far a long operation has come, and a way to stop it, for a caller that runs it on a
// worker thread.
//
// The caller owns a TIEProgress and, on the thread that runs the operation, opens a
// TIEProgressScope on it. The operation's row loops call IEProgress once per row (or per pass);
// with no scope open on the thread that call is one thread-local load and a branch, so every
// operation keeps its speed and its results when nobody watches. While a scope is open the call
// records the percentage done, and once a stop has been requested it throws IEStopped: the
// bitmap the operation was working on is then half done, and the caller throws it away.

#include <atomic>
#include <exception>

namespace pictaro {

// Thrown out of an operation whose caller requested a stop. Not an IEError: nothing failed.
class IEStopped : public std::exception {
 public:
  const char* what() const noexcept override { return "the operation was stopped"; }
};

// The shared state between the caller and the operation. Any thread may read it and request a
// stop; it must outlive the scopes opened on it.
class TIEProgress {
 public:
  virtual ~TIEProgress() = default;
  // 0 .. 100: the part of the operation done so far, as it last reported.
  int percent() const { return m_percent.load(std::memory_order_relaxed); }
  // The operation throws IEStopped at its next report.
  void requestStop() { m_stop.store(true, std::memory_order_relaxed); }
  bool stopRequested() const { return m_stop.load(std::memory_order_relaxed); }

 protected:
  // Called on the operation's thread each time the percentage changes; must not throw.
  virtual void changed(int percent) { (void)percent; }

 private:
  friend void IEReportProgress(TIEProgress&, long long, long long);
  std::atomic<int> m_percent{0};
  std::atomic<bool> m_stop{false};
};

// Makes `progress` the one the operations on this thread report to, until destroyed; the scope
// it hides (if any) comes back then. Create and destroy on the same thread.
class TIEProgressScope {
 public:
  explicit TIEProgressScope(TIEProgress& progress);
  ~TIEProgressScope();
  TIEProgressScope(const TIEProgressScope&) = delete;
  TIEProgressScope& operator=(const TIEProgressScope&) = delete;

 private:
  TIEProgress* m_hidden;
};

namespace detail {
extern thread_local TIEProgress* currentProgress;
}  // namespace detail

// The slow path of IEProgress: records done / total and throws IEStopped after a stop request.
// Cold, so that the compiler keeps it out of the operations' hot loops.
[[gnu::cold]] void IEReportProgress(TIEProgress& progress, long long done, long long total);

// `done` of `total` units of the current operation are finished (0 <= done <= total, total > 0).
inline void IEProgress(long long done, long long total) {
  if (TIEProgress* p = detail::currentProgress) [[unlikely]]
    IEReportProgress(*p, done, total);
}

}  // namespace pictaro
