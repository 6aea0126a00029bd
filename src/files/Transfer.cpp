#include "files/Transfer.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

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

std::size_t transferUntilClash(TTransferKind kind, std::vector<TTransferItem>& items, std::size_t first,
                               bool replaceAll, const std::atomic<bool>* cancel, const TTransferProgress& progress,
                               std::int64_t bytesBefore) {
  std::int64_t bytesDone = bytesBefore;
  for (std::size_t i = first; i < items.size(); ++i) {
    TTransferItem& item = items[i];
    if (item.state != TTransferItem::State::Pending) continue;
    if (cancel && cancel->load()) {
      for (std::size_t j = i; j < items.size(); ++j)
        if (items[j].state == TTransferItem::State::Pending) items[j].state = TTransferItem::State::Cancelled;
      return items.size();
    }
    const bool replace = item.overwrite || replaceAll;
    if (taken(item.target)) {
      if (!replace) return i;
      // Replacing a file by itself would at best do nothing and at worst lose it.
      if (sameFile(item.source, item.target)) {
        item.state = TTransferItem::State::Failed;
        item.failure = {EEXIST, kSameFileStep, item.source};
        continue;
      }
    }
    if (progress.fileStarted) progress.fileStarted(i);
    const std::int64_t before = bytesDone;
    const CopyProgress bytes = [&](std::int64_t done) {
      bytesDone = before + done;
      if (progress.bytes) progress.bytes(bytesDone);
    };
    const TReplace mode = replace ? TReplace::Overwrite : TReplace::Refuse;
    const FileOpResult result = kind == TTransferKind::Move ? moveFile(item.source, item.target, mode, bytes)
                                                            : copyFile(item.source, item.target, mode, bytes);
    // The name was free when looked at, but another program took it before the file arrived: a
    // clash like any other.
    if (result.error == EEXIST && !replace && taken(item.target)) return i;
    if (result.ok()) {
      item.state = TTransferItem::State::Done;
    } else {
      item.state = TTransferItem::State::Failed;
      item.failure = result;
    }
    if (progress.fileFinished) progress.fileFinished(i);
  }
  return items.size();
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
