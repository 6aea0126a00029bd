// How long the folder list takes to show the subfolders of a folder that also holds 50,000 files,
// with the platform's file-system model (set up as the folder list used it: folders only, one
// icon for all) beside our own TFolderModel, in interleaved rounds of one process.
//
//   bench_widgets_folders [ROUNDS]      (default 5; run offscreen or under xvfb-run)
//
// The folder (50,000 empty files and 5 subfolders) is made once under the temporary folder and
// kept for later runs; one warm-up read of it puts its names in the kernel's cache for both.
// Each contender gets a fresh view and model, is asked for the folder and expands it; the clock
// stops when its 5 subfolders are rows of the view. Printed per contender, medians over the
// rounds: wall ms, the interface thread's CPU ms, and the longest the event loop was held (ms,
// measured by a 2 ms timer's lateness).

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "widgets/DirectoryTreeView.h"
#include "widgets/DriveCombo.h"
#include "widgets/FolderModel.h"

namespace {

constexpr int kFiles = 50000;
constexpr int kSubfolders = 5;

QString benchFolder() {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "pictaro-bench-folders-50000" / "photos";
  const fs::path done = dir.parent_path() / ".complete";
  if (!fs::exists(done)) {
    fs::remove_all(dir.parent_path());
    fs::create_directories(dir);
    for (int i = 0; i < kSubfolders; ++i) fs::create_directories(dir / ("sub" + std::to_string(i)));
    for (int i = 0; i < kFiles; ++i) std::ofstream(dir / ("img_" + std::to_string(i) + ".jpg")).close();
    std::ofstream(done).close();
  }
  return QString::fromStdString(dir.string());
}

double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The icon provider the folder list gave the platform's model: one icon, no MIME lookups.
class OneIcon final : public QAbstractFileIconProvider {
 public:
  QIcon icon(IconType) const override { return m_icon; }
  QIcon icon(const QFileInfo&) const override { return m_icon; }
  QString type(const QFileInfo& info) const override {
    return info.isDir() ? QStringLiteral("Folder") : QStringLiteral("File");
  }

 private:
  const QIcon m_icon = QFileIconProvider().icon(QFileIconProvider::Folder);
};

struct Figures {
  double wallMs = -1, cpuMs = 0, blockMs = 0;
};

// Runs `start` from the event loop and waits (at most 60 s) until `shown` holds.
Figures measure(const std::function<void()>& start, const std::function<bool()>& shown) {
  Figures f;
  QElapsedTimer clock;
  qint64 last = -1;
  QTimer sampler;
  sampler.setTimerType(Qt::PreciseTimer);
  sampler.setInterval(2);
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    if (last >= 0) f.blockMs = std::max(f.blockMs, static_cast<double>(now - last) / 1e6 - 2);
    last = now;
  });
  clock.start();
  sampler.start();
  const double cpu0 = threadCpuMs();
  last = clock.nsecsElapsed();  // a call that reads within itself holds the loop too
  start();
  while (!shown() && clock.elapsed() < 60000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  if (shown()) f.wallMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  // A contender done within its call never reached the loop: let the overdue tick count it.
  QApplication::processEvents();
  f.cpuMs = threadCpuMs() - cpu0;
  return f;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const QString folder = benchFolder();
  (void)pictaro::TFolderModel::readSubfolders(folder);  // warm-up

  std::vector<double> oldWall, oldCpu, oldBlock, newWall, newCpu, newBlock;
  for (int r = 0; r < rounds; ++r) {
    {
      OneIcon icons;
      QTreeView view;
      auto* model = new QFileSystemModel(&view);
      model->setIconProvider(&icons);
      model->setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
      model->setReadOnly(true);
      view.setModel(model);
      model->sort(0, Qt::AscendingOrder);
      model->setRootPath(QStringLiteral("/"));
      view.show();
      bool loaded = false;
      QObject::connect(model, &QFileSystemModel::directoryLoaded, [&](const QString& p) { loaded |= p == folder; });
      const Figures f = measure(
          [&] {
            const QModelIndex index = model->index(folder);
            view.expand(index);
            view.setCurrentIndex(index);
          },
          [&] { return loaded && model->rowCount(model->index(folder)) == kSubfolders; });
      oldWall.push_back(f.wallMs);
      oldCpu.push_back(f.cpuMs);
      oldBlock.push_back(f.blockMs);
      delete model;  // before the icon provider it uses
    }
    {
      pictaro::TDirectoryTreeView tree;
      tree.show();
      const Figures f = measure([&] { tree.SetDirectory(folder); },
                                [&] {
                                  pictaro::TFolderModel* m = tree.FileSystemModel();
                                  return m->rowCount(m->index(folder)) == kSubfolders;
                                });
      newWall.push_back(f.wallMs);
      newCpu.push_back(f.cpuMs);
      newBlock.push_back(f.blockMs);
    }
  }
  std::printf("folder=%s files=%d subfolders=%d rounds=%d\n", qPrintable(folder), kFiles, kSubfolders, rounds);
  std::printf("platform_model_wall_ms=%.1f\nplatform_model_ui_cpu_ms=%.1f\nplatform_model_block_max_ms=%.1f\n",
              median(oldWall), median(oldCpu), median(oldBlock));
  std::printf("folder_model_wall_ms=%.1f\nfolder_model_ui_cpu_ms=%.1f\nfolder_model_block_max_ms=%.1f\n",
              median(newWall), median(newCpu), median(newBlock));
  return 0;
}
