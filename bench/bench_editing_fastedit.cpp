// The fast-edit batch (Enter over many selected photos) as the window runs it: TEditSession's
// batch on its workers, the progress dialog on the interface thread, each thumbnail re-read as its
// file is written. A Qt program of its own, not a Google Benchmark: one batch per process.
//
// usage: bench_editing_fastedit FOLDER [BRIGHTNESS]
//   Every *.jpg of FOLDER is rewritten in place with the brightness amount (default 10), so give
//   it a copy. Prints: files, workers, wall seconds, seconds per file, and the longest time the
//   interface thread was kept from its event loop (how late a 5 ms timer fired).

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchEditHost.h"
#include "editing/EditSession.h"
#include "editing/FastEditBatch.h"
#include "shell/Messages.h"

namespace pictaro {
namespace {

constexpr int kSampleMs = 5;

}  // namespace
}  // namespace pictaro

int main(int argc, char** argv) {
  using namespace pictaro;
  using bench::BenchHost;
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [BRIGHTNESS]\n", argv[0]);
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  BenchHost host;
  for (const QString& name : folder.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
    host.files.push_back(QFile::encodeName(folder.filePath(name)).toStdString());
  if (host.files.empty()) {
    std::fprintf(stderr, "no *.jpg in %s\n", argv[1]);
    return 2;
  }
  host.fast = {argc > 2 ? std::stof(argv[2]) : 10.0f, 0.0f, true, {}};
  TEditSession session(host);

  QElapsedTimer clock;
  clock.start();
  double longestLate = 0;
  qint64 lastTick = -1;
  QTimer sampler;
  sampler.setTimerType(Qt::PreciseTimer);
  sampler.setInterval(kSampleMs);
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    if (lastTick >= 0) longestLate = std::max(longestLate, static_cast<double>(now - lastTick) / 1e6 - kSampleMs);
    lastTick = now;
  });
  sampler.start();
  int rc = 0;
  double seconds = 0;
  QTimer::singleShot(50, [&] {
    const qint64 t0 = clock.nsecsElapsed();
    try {
      session.applyFastEdits();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "batch failed: %s\n", e.what());
      rc = 1;
    }
    seconds = static_cast<double>(clock.nsecsElapsed() - t0) / 1e9;
    app.quit();
  });
  app.exec();
  if (rc == 0 && (host.reloaded != static_cast<int>(host.files.size()) || host.fast.pending)) {
    std::fprintf(stderr, "not every file was written (%d of %zu)\n", host.reloaded, host.files.size());
    rc = 1;
  }
  std::printf("files %zu workers %d seconds %.3f per_file %.4f longest_block_ms %.1f\n", host.files.size(),
              fastEditWorkerCount(), seconds, seconds / static_cast<double>(host.files.size()), longestLate);
  return rc;
}
