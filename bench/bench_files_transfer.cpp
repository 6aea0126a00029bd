// Copy and move of many photos, timed on the program's own file code. A Qt program of its own,
// not a Google Benchmark: one run per process, driven by bench/run_transfer_bench.sh.
//
// usage: bench_files_transfer copy|move|command SOURCE DEST
//   copy     every *.jpg of SOURCE copied into DEST by the Copy command's file loop
//            (transferUntilClash: copyFile on each, a temporary file synced and renamed into
//            place, kTransferWorkers files in flight), on this thread and its helpers
//   move     every *.jpg of SOURCE moved into DEST by the Move command's file loop (renames on
//            one file system, the folders synced once)
//   command  every *.jpg of SOURCE copied into DEST as the window's Copy does after its dialog:
//            TMoveCopyCommands over a window-less grid, the files off the interface thread, the
//            progress dialog on it (offscreen Qt platform); a 5 ms timer on the interface thread
//            gives the longest time it was kept from its event loop
// Prints one line: mode, files, bytes, seconds (and longest_block_ms for command). Exit 1 when a
// file did not arrive whole.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/FileOps.h"
#include "files/FilesHost.h"
#include "files/MoveCopyCommands.h"
#include "files/MoveCopyHistory.h"
#include "files/Transfer.h"
#include "shell/Messages.h"

namespace pictaro {
namespace {

constexpr int kSampleMs = 5;

// The window's side as far as Copy needs it: every file selected, no clash expected.
class BenchFilesHost : public TFilesHost {
 public:
  std::vector<std::string> files;
  std::vector<std::string> favorites;
  Settings prefs;
  TImageIO io;
  int clashes = 0;

  std::vector<int> selectedThumbnails() const override {
    std::vector<int> all(files.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    return all;
  }
  int currentThumbnail() const override { return 0; }
  int thumbnailCount() const override { return static_cast<int>(files.size()); }
  std::string thumbnailFile(int index) const override { return files[static_cast<std::size_t>(index)]; }
  TImageIO& previewIO() override { return io; }
  void stopPreviewRead() override {}
  std::vector<std::string>& favoritesList() override { return favorites; }
  bool favoritesTabActive() const override { return false; }
  void refillGrid() override {}
  void rereadFolder() override {}
  Settings& settings() override { return prefs; }
  TReplaceAnswer askReplace(const TReplaceQuestion&) override {
    ++clashes;
    return {TReplaceChoice::Cancel, {}};
  }
  QString translate(const QString& english) const override { return english; }
  const TLangChanger* dialogLanguage() override { return nullptr; }
  QWidget* dialogParent() override { return nullptr; }
};

// A failure report ends the run as a failure.
class CountedMessages : public TMessages {
 public:
  int errors = 0;
  bool confirm(QWidget*, const QString&) override { return false; }
  void error(QWidget*, const QString& text) override {
    ++errors;
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  }
  void information(QWidget*, const QString&) override {}
};

std::string nameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace
}  // namespace pictaro

int main(int argc, char** argv) {
  using namespace pictaro;
  // No display is needed: the progress dialog paints offscreen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 4 || (std::strcmp(argv[1], "copy") != 0 && std::strcmp(argv[1], "move") != 0 &&
                    std::strcmp(argv[1], "command") != 0)) {
    std::fprintf(stderr, "usage: %s copy|move|command SOURCE DEST\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const QDir source(QString::fromLocal8Bit(argv[2]));
  const std::string dest = argv[3];
  std::vector<std::string> files;
  std::int64_t bytes = 0;
  for (const QString& name : source.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name)) {
    files.push_back(QFile::encodeName(source.filePath(name)).toStdString());
    bytes += fileSizeOf(files.back());
  }
  if (files.empty()) {
    std::fprintf(stderr, "no *.jpg in %s\n", argv[2]);
    return 2;
  }

  QElapsedTimer clock;
  clock.start();
  double longestLate = 0;
  int failures = 0;
  if (mode == "copy" || mode == "move") {
    std::vector<TTransferItem> items;
    for (const std::string& file : files) {
      TTransferItem item;
      item.source = file;
      item.target = dest + "/" + nameOf(file);
      items.push_back(std::move(item));
    }
    const TTransferKind kind = mode == "copy" ? TTransferKind::Copy : TTransferKind::Move;
    if (transferUntilClash(kind, items, 0, false, nullptr, {}, 0, kTransferWorkers) != items.size()) ++failures;
    for (const TTransferItem& item : items) {
      if (item.state == TTransferItem::State::Done) continue;
      std::fprintf(stderr, "%s\n", item.failure.describe().c_str());
      ++failures;
    }
  } else {
    BenchFilesHost host;
    host.files = files;
    CountedMessages messages;
    setMessages(&messages);
    TMoveCopyCommands commands(host);
    qint64 lastTick = -1;
    bool sampling = true;
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    sampler.setInterval(kSampleMs);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
      const qint64 now = clock.nsecsElapsed();
      if (lastTick >= 0 && sampling)
        longestLate = std::max(longestLate, static_cast<double>(now - lastTick) / 1e6 - kSampleMs);
      lastTick = now;
    });
    sampler.start();
    QTimer::singleShot(50, [&] {
      clock.restart();
      lastTick = -1;
      TMoveCopyHistory history(QDir::temp().filePath(QStringLiteral("pictaro-bench-history.txt")).toStdString());
      commands.transfer(TTransferKind::Copy, files, dest, history);
      sampling = false;
      failures = messages.errors + host.clashes;
      app.quit();
    });
    app.exec();
    setMessages(nullptr);
    QFile::remove(QDir::temp().filePath(QStringLiteral("pictaro-bench-history.txt")));
  }
  const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  for (const std::string& file : files)
    if (fileSizeOf(dest + "/" + nameOf(file)) < 0) ++failures;
  std::printf("mode %s files %zu bytes %lld seconds %.3f", mode.c_str(), files.size(), static_cast<long long>(bytes),
              seconds);
  if (mode == "command") std::printf(" longest_block_ms %.1f", longestLate);
  std::printf("\n");
  return failures == 0 ? 0 : 1;
}
