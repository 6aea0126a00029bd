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

#include "editing/EditSession.h"
#include "editing/FastEditBatch.h"
#include "shell/Messages.h"

namespace pictaro {
namespace {

constexpr int kSampleMs = 5;

// The window as the batch sees it: a preview without a window, a grid of file names.
class BenchHost : public TEditHost {
 public:
  std::vector<std::string> files;
  TFastEditState fast;
  int reloaded = 0;
  TIEBitmapView view;
  TImageIO io;
  TImageProc proc;
  pictaro::Settings prefs;

  BenchHost() { proc.AttachedView = &view; }
  TIEBitmap& previewBitmap() override { return view.Bitmap; }
  TImageIO& previewIO() override { return io; }
  TImageProc& previewProc() override { return proc; }
  std::optional<TCropFrame> cropFrame() const override { return std::nullopt; }
  void removeCropFrame() override {}
  void selectInPreview(const TSelectRect&) override {}
  void setSelectionGridCount(int) override {}
  void stopPreviewRead() override {}
  void showInPreview(TIEBitmap image, std::optional<TSelectRect>) override { view.Bitmap = std::move(image); }
  std::vector<int> selectedThumbnails() const override {
    std::vector<int> all(files.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    return all;
  }
  std::vector<int> selectionSnapshot() const override { return selectedThumbnails(); }
  int previewIndex() const override { return 0; }
  std::string thumbnailFile(int index) const override { return files[index]; }
  void reloadThumbnail(int) override { ++reloaded; }
  void setThumbnailFromFile(int, const std::string&) override {}
  void showFileStatus(const std::string&) override {}
  void selectAllThumbnails() override {}
  const pictaro::Settings& settings() const override { return prefs; }
  TFastEditState fastEdits() const override { return fast; }
  void setFastEdits(const TFastEditState& state) override { fast = state; }
  void setItemEnabled(const QString&, bool) override {}
  QString translate(const QString& english) const override { return english; }
  const TLangChanger* dialogLanguage() override { return nullptr; }
  void rereadFolder() override {}
  QWidget* dialogParent() override { return nullptr; }
};

}  // namespace
}  // namespace pictaro

int main(int argc, char** argv) {
  using namespace pictaro;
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
    if (lastTick >= 0)
      longestLate = std::max(longestLate, static_cast<double>(now - lastTick) / 1e6 - kSampleMs);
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
