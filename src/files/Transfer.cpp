#include "files/Transfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

namespace pictaro {

namespace {

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name is taken by anything standing there, a dangling link included.
bool taken(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

namespace {

void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// One file moved. On one file system it is a rename whose folders the caller syncs once for the
// whole run (a sync per file would cost a journal commit each); across file systems it is
// moveFile's copy, synced, renamed into place, and only then the source removed.
FileOpResult moveOne(const std::string& from, const std::string& to, TReplace mode, const CopyProgress& bytes,
                     bool& renamed) {
  struct stat source {};
  if (::lstat(from.c_str(), &source) != 0) return {errno, "read", from};
  if (S_ISDIR(source.st_mode)) return {EISDIR, "read", from};
  const FileOpResult result = renameFile(from, to, mode);
  if (result.ok()) {
    renamed = true;
    if (bytes) bytes(source.st_size);
    return result;
  }
  if (result.error != EXDEV) return result;
  return moveFile(from, to, mode, bytes);
}

}  // namespace

std::size_t transferUntilClash(TTransferKind kind, std::vector<TTransferItem>& items, std::size_t first,
                               bool replaceAll, const std::atomic<bool>* cancel, const TTransferProgress& progress,
                               std::int64_t bytesBefore, int workers) {
  // The run goes up to the first name that is taken and not yet answered for: the files after
  // it wait for the answer, so that Cancel leaves them alone.
  std::size_t stop = items.size();
  std::vector<std::size_t> run;
  for (std::size_t i = first; i < items.size(); ++i) {
    TTransferItem& item = items[i];
    if (item.state != TTransferItem::State::Pending) continue;
    if (taken(item.target)) {
      if (!item.overwrite && !replaceAll) {
        stop = i;
        break;
      }
      // Replacing a file by itself would at best do nothing and at worst lose it.
      if (sameFile(item.source, item.target)) {
        item.state = TTransferItem::State::Failed;
        item.failure = {EEXIST, kSameFileStep, item.source};
        continue;
      }
    }
    run.push_back(i);
  }

  // Several files in flight keep the disk busy while each one's flush is waited for.
  std::atomic<std::size_t> next{0};
  std::atomic<std::int64_t> bytesDone{bytesBefore};
  std::atomic<std::size_t> raced{items.size()};
  std::atomic<bool> stopped{false};
  std::mutex synced;
  std::set<std::string> folders;  // folders a rename changed, synced once at the end
  const auto work = [&] {
    while (true) {
      if ((cancel && cancel->load()) || stopped.load()) return;
      const std::size_t k = next++;
      if (k >= run.size()) return;
      const std::size_t i = run[k];
      TTransferItem& item = items[i];
      const bool replace = item.overwrite || replaceAll;
      if (progress.fileStarted) progress.fileStarted(i);
      std::int64_t counted = 0;
      const CopyProgress bytes = [&](std::int64_t done) {
        const std::int64_t total = bytesDone += done - counted;
        counted = done;
        if (progress.bytes) progress.bytes(total);
      };
      const TReplace mode = replace ? TReplace::Overwrite : TReplace::Refuse;
      bool renamed = false;
      const FileOpResult result = kind == TTransferKind::Move ? moveOne(item.source, item.target, mode, bytes, renamed)
                                                              : copyFile(item.source, item.target, mode, bytes);
      if (renamed) {
        const std::lock_guard<std::mutex> lock(synced);
        folders.insert(folderOf(item.source));
        folders.insert(folderOf(item.target));
      }
      // The name was free when looked at, but another program took it before the file arrived: a
      // clash like any other. The files after it stay for the answer.
      if (result.error == EEXIST && !replace && taken(item.target)) {
        std::size_t seen = raced.load();
        while (i < seen && !raced.compare_exchange_weak(seen, i)) {
        }
        stopped = true;
        continue;
      }
      if (result.ok()) {
        item.state = TTransferItem::State::Done;
      } else {
        item.state = TTransferItem::State::Failed;
        item.failure = result;
      }
      if (progress.fileFinished) progress.fileFinished(i);
    }
  };
  std::vector<std::thread> helpers;
  for (int w = 1; w < std::min<int>(workers, static_cast<int>(run.size())); ++w) helpers.emplace_back(work);
  work();
  for (std::thread& t : helpers) t.join();
  for (const std::string& folder : folders) syncFolder(folder);

  if (raced.load() < items.size()) return raced.load();
  if (cancel && cancel->load()) {
    for (std::size_t j = first; j < items.size(); ++j)
      if (items[j].state == TTransferItem::State::Pending) items[j].state = TTransferItem::State::Cancelled;
    return items.size();
  }
  return stop;
}

std::string transferFailureReason(const FileOpResult& failure) {
  if (failure.step == kSameFileStep) return "it is already in that folder";
  if (failure.step == "remove source") return "copied, but the original could not be removed";
  // The copy's length differed from the file's size: another program was writing to it.
  if (failure.error == EAGAIN) return "the file changed while it was copied";
  return std::strerror(failure.error);
}

std::string transferReport(TTransferKind kind, const std::vector<TTransferItem>& items,
                           const std::function<std::string(const std::string&)>& translate) {
  bool failed = false;
  for (const TTransferItem& item : items) failed |= item.state == TTransferItem::State::Failed;
  if (!failed) return {};
  const bool move = kind == TTransferKind::Move;
  std::string done, left;
  for (const TTransferItem& item : items) {
    const std::string name = nameOf(item.source);
    switch (item.state) {
      case TTransferItem::State::Done: done += (done.empty() ? "" : ", ") + name; break;
      case TTransferItem::State::Failed:
        left += "\n" + name + ": " + translate(transferFailureReason(item.failure));
        break;
      case TTransferItem::State::Skipped: left += "\n" + name + ": " + translate("skipped"); break;
      case TTransferItem::State::Cancelled:
      case TTransferItem::State::Pending: left += "\n" + name + ": " + translate("cancelled"); break;
    }
  }
  std::string text = translate(move ? "Some files could not be moved." : "Some files could not be copied.");
  text += "\n\n" + translate(move ? "Moved:" : "Copied:") + " " + (done.empty() ? translate("none") : done);
  text += "\n" + translate(move ? "Not moved:" : "Not copied:") + left;
  return text;
}

}  // namespace pictaro
