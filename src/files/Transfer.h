#pragma once
// The file loop of Move and Copy without windows: each selected file sent to its target in
// order, stopping at every name that is taken so that the window can ask what to do, and the
// report of which files went and which did not. No Qt. The loop runs on a worker thread; the
// questions in between are the caller's, on the interface thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/FileOps.h"

namespace pictaro {

enum class TTransferKind { Move, Copy };

struct TTransferItem {
  enum class State {
    Pending,   // not handled yet
    Done,      // moved or copied
    Skipped,   // the user chose Skip
    Failed,    // an error; `failure` says which
    Cancelled  // not reached: the user cancelled the command first
  };
  std::string source;
  std::string target;
  bool overwrite = false;  // the user said the target may be replaced
  State state = State::Pending;
  FileOpResult failure;
};

// Files in flight at once for Move and Copy: while one file's bytes are flushed to the disk, the
// next are on their way, so the disk never waits for the program.
inline constexpr int kTransferWorkers = 4;

// The step name of a failure where the target is the source itself: nothing was touched.
inline constexpr char kSameFileStep[] = "same file";

// What the loop tells while it works: the index of the file now in hand, the bytes done of
// every file so far, and each file finished (gone, or failed). Called on the loop's thread.
struct TTransferProgress {
  std::function<void(std::size_t item)> fileStarted;
  std::function<void(std::int64_t bytesDone)> bytes;
  std::function<void(std::size_t item)> fileFinished;
};

// Handles the pending items from `first` on, in order, up to the first one whose target is
// taken and that the user has not yet answered for, and returns that one's index (items.size()
// when the loop ran to its end or was cancelled; the items left are then Cancelled). With
// `replaceAll` every taken name is replaced without asking. A target that is the source file
// itself is never replaced: the item fails with kSameFileStep. `cancel` is read between files.
// Up to `workers` files are in flight at once (this thread and helpers it starts); the progress
// callbacks then come from any of them. Any thread; the items are not touched by others
// meanwhile.
std::size_t transferUntilClash(TTransferKind kind, std::vector<TTransferItem>& items, std::size_t first,
                               bool replaceAll, const std::atomic<bool>* cancel, const TTransferProgress& progress,
                               std::int64_t bytesBefore = 0, int workers = 1);

// Whether `a` and `b` are the same file (same device and inode; both must exist).
bool sameFile(const std::string& a, const std::string& b);

// The text that tells the user which files went and which did not, and why; empty when none
// failed. `translate` turns each English piece into the user's language; file names are not
// translated. Skipped and cancelled files are listed among those left alone.
std::string transferReport(TTransferKind kind, const std::vector<TTransferItem>& items,
                           const std::function<std::string(const std::string&)>& translate);

// The English reason of a failure, for the report (to be translated as one piece).
std::string transferFailureReason(const FileOpResult& failure);

}  // namespace pictaro
