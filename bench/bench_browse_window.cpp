// How fast a folder of photos comes up in the browsing window, as the user sees it. A Qt program
// of its own, not a Google Benchmark: one run per process, on a real display (xvfb-run), driven
// by bench/run_browse_bench.sh.
//
//   bench_browse_window FOLDER [--grid] [--no-scroll] [--timeout SECONDS] [--trace MS]
//   bench_browse_window --mode      prints "window" or "grid": what a run without --grid drives
//
// It opens FOLDER in the main window (1600 x 1000) when the program's window is built, or with
// --grid (and always before the window exists) in a thumbnail grid that the benchmark fills as
// the window does: scan, sort by name, captions on, every thumbnail kept, column rule, thumbnail 0
// selected. The grid only asks for the thumbnails it paints, so the benchmark scrolls it as a
// person would: one screen down as soon as every thumbnail on screen has arrived and been
// painted. The thumbnail cache is $XDG_CACHE_HOME/thumbnails: a fresh folder gives a first run,
// the same folder again gives a run served from the cache.
//
// With --no-scroll the grid stays at the top, as a user who opens the folder and looks at the
// first screen leaves it; the run ends when the thumbnail loader reports the rest of the folder
// cached in the background, and every file's cache entry is then checked.
//
// Printed on standard output, one "key=value" a line (times in ms from the folder change call):
//   mode, files, open_ms (the folder change call itself), first_paint_ms, first_screen_ms (the
//   first paint with every thumbnail on screen in place), first_screen_items, all_ready_ms (the
//   last thumbnail arrived), last_paint_ms, screens, block_max_ms / block_p99_ms / samples (how
//   late a 5 ms timer fired: the longest the interface thread was kept from its event loop),
//   ui_cpu_ms (CPU time the interface thread spent from the folder change to the end),
//   rss_before_kb, rss_kb, hwm_kb (VmRSS and VmHWM at the end), decodes, cache_hits (requests),
//   bg_decodes, bg_skips (the background fill: made into the cache, found valid there); with
//   --no-scroll also all_cached_ms (the background fill reported done) and cached (files whose
//   cache entry is valid at the end).
// Standard error gets the time line of the screens; with --trace, also every event the interface
// thread spent at least MS ms on, and every late sampler tick, to tell where a stall comes from.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "browse/FolderScan.h"
#include "browse/GridLayout.h"
#include "browse/SortFileList.h"
#include "widgets/ThumbGrid.h"
#include "widgets/ThumbnailLoader.h"

#if defined(PICTARO_BENCH_WINDOW)
#include "app/FormBrowse.h"
#endif

namespace {

using pictaro::TThumbGrid;

// The window's grid pane at 1600 x 1000, for the grid-only run.
constexpr int kGridWidth = 940, kGridHeight = 900;
constexpr int kSampleMs = 5;
constexpr int kSettleMs = 500;  // from showing the window to the folder change

long statusKb(const char* key) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray wanted = QByteArray(key) + ':';
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(wanted)) return line.mid(wanted.size()).trimmed().split(' ').value(0).toLong();
  return -1;
}

// Calls `atPaint` when the viewport is about to paint, and `painted` with its answer once that
// paint is done and on its way to the screen: the grid paints from the scroll area's own event
// filter, so the time is taken by a call queued behind the paint, and what the paint showed is
// judged before it, while thumbnails cannot arrive.
class PaintWatch : public QObject {
 public:
  PaintWatch(QWidget* viewport, std::function<bool()> atPaint, std::function<void(bool)> painted)
      : m_viewport(viewport), m_atPaint(std::move(atPaint)), m_painted(std::move(painted)) {
    viewport->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_viewport && event->type() == QEvent::Paint) {
      const bool complete = m_atPaint();
      QMetaObject::invokeMethod(
          this, [this, complete] { m_painted(complete); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  QWidget* m_viewport;
  std::function<bool()> m_atPaint;
  std::function<void(bool)> m_painted;
};

// The items whose cells reach into the viewport.
std::vector<int> onScreen(const TThumbGrid& grid) {
  std::vector<int> items;
  const QRect view = grid.viewport()->rect();
  for (int i = 0; i < grid.ImageCount(); ++i) {
    const QRect r = grid.ItemRect(i);
    if (r.top() > view.bottom()) break;
    if (r.intersects(view)) items.push_back(i);
  }
  return items;
}

bool allHaveThumbnails(const TThumbGrid& grid, const std::vector<int>& items) {
  return std::all_of(items.begin(), items.end(), [&](int i) { return grid.HasThumbnail(i); });
}

// What the window's folder change does to the grid, without the window.
void fillLikeTheWindow(TThumbGrid& grid, const QString& folder) {
  const std::string normalised = pictaro::normaliseFolder(QFile::encodeName(folder).toStdString());
  std::vector<std::string> list = pictaro::scanFolder(normalised);
  pictaro::SortFileList(list, pictaro::kSortByName, false);
  grid.Clear();
  grid.SetImageCacheSize(static_cast<int>(list.size()));
  for (const pictaro::ThumbnailEntry& e : pictaro::gridEntries(list, true, true)) {
    const int i = grid.AppendImage(QFile::decodeName(e.path.c_str()));
    grid.SetImageTopText(i, QString::fromStdString(e.topText));
    grid.SetImageBottomText(i, QFile::decodeName(e.bottomText.c_str()));
  }
  if (grid.ImageCount() > 0) grid.SetItemIndex(0);
}

// CPU time of the calling thread, in ms.
double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Times each event delivered on the interface thread while tracing is on.
class TracingApplication : public QApplication {
 public:
  using QApplication::QApplication;
  double traceMs = -1;               // events at least this long are printed; < 0: off
  std::function<double()> msSince0;  // the benchmark's clock

  bool notify(QObject* receiver, QEvent* event) override {
    if (traceMs < 0 || !msSince0) return QApplication::notify(receiver, event);
    const int type = event->type();  // the event may not outlive its delivery
    QByteArray what = QByteArray(receiver->metaObject()->className()) + ' ' + receiver->objectName().toUtf8();
    for (QObject* up = receiver->parent(); up; up = up->parent())
      if (!up->objectName().isEmpty()) {
        what += " in " + up->objectName().toUtf8();
        break;
      }
    const double start = msSince0();
    const bool result = QApplication::notify(receiver, event);
    const double spent = msSince0() - start;
    if (spent >= traceMs)
      std::fprintf(stderr, "  %8.1f ms  event %d to %s took %.1f ms\n", start, type, what.constData(), spent);
    return result;
  }
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
  return v[std::min(rank, v.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  // --mode: which widget the other runs drive, for the script.
  if (argc == 2 && std::string(argv[1]) == "--mode") {
#if defined(PICTARO_BENCH_WINDOW)
    std::puts("window");
#else
    std::puts("grid");
#endif
    return 0;
  }
  TracingApplication app(argc, argv);
  QString folder;
  bool gridOnly = false, noScroll = false;
  int timeoutSeconds = 300;
  double traceMs = -1;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == "--grid") {
      gridOnly = true;
    } else if (args[i] == "--no-scroll") {
      noScroll = true;
    } else if (args[i] == "--timeout" && i + 1 < args.size()) {
      timeoutSeconds = args[++i].toInt();
    } else if (args[i] == "--trace" && i + 1 < args.size()) {
      traceMs = args[++i].toDouble();
    } else if (folder.isEmpty()) {
      folder = QFileInfo(args[i]).absoluteFilePath();
    } else {
      std::fprintf(stderr, "usage: %s FOLDER [--grid] [--no-scroll] [--timeout SECONDS] [--trace MS]\n", argv[0]);
      return 2;
    }
  }
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    std::fprintf(stderr, "usage: %s FOLDER [--grid] [--no-scroll] [--timeout SECONDS] [--trace MS]\n", argv[0]);
    return 2;
  }
#if !defined(PICTARO_BENCH_WINDOW)
  gridOnly = true;
#endif

  // --- the widget under test ---
  std::unique_ptr<QWidget> top;
  TThumbGrid* grid = nullptr;
  std::function<void()> open;
#if defined(PICTARO_BENCH_WINDOW)
  if (!gridOnly) {
    auto window = std::make_unique<pictaro::TFormBrowse>();
    window->show();
    window->resize(1600, 1000);
    grid = window->findChild<TThumbGrid*>(QStringLiteral("ThumbGrid1"));
    if (!grid) {
      std::fprintf(stderr, "the window has no ThumbGrid1\n");
      return 1;
    }
    pictaro::TFormBrowse* w = window.get();
    open = [w, folder] { w->openFolder(folder); };
    top = std::move(window);
  }
#endif
  if (gridOnly) {
    auto g = std::make_unique<TThumbGrid>();
    g->setObjectName(QStringLiteral("ThumbGrid1"));
    g->show();
    g->resize(kGridWidth, kGridHeight);
    g->SetGridWidth(pictaro::gridColumnCount(g->width(), g->ThumbWidth()));
    grid = g.get();
    open = [grid, folder] { fillLikeTheWindow(*grid, folder); };
    top = std::move(g);
  }

  // Let the window come up and settle before the clock starts.
  QElapsedTimer clock;
  clock.start();
  while (!(top->windowHandle() && top->windowHandle()->isExposed()) && clock.elapsed() < 10000)
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  while (clock.elapsed() < 10500) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (clock.elapsed() > 300 && top->windowHandle() && top->windowHandle()->isExposed()) break;
  }
  const long rssBefore = statusKb("VmRSS");

  // --- the clock and the event-loop sampler ---
  qint64 t0 = -1;
  double cpu0 = 0, uiCpu = -1;
  auto msSince0 = [&] { return static_cast<double>(clock.nsecsElapsed() - t0) / 1e6; };
  std::vector<double> lateness;
  qint64 lastTick = -1;
  bool sampling = true;
  QTimer sampler;
  sampler.setTimerType(Qt::PreciseTimer);
  sampler.setInterval(kSampleMs);
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    if (lastTick >= 0 && t0 >= 0 && sampling) {
      const double late = std::max(0.0, static_cast<double>(now - lastTick) / 1e6 - kSampleMs);
      lateness.push_back(late);
      if (traceMs >= 0 && late >= traceMs)
        std::fprintf(stderr, "  %8.1f ms  sampler tick %.1f ms late\n", msSince0(), late);
    }
    lastTick = now;
  });

  // --- what is watched ---
  double openMs = -1, firstPaint = -1, firstScreen = -1, allReady = -1, lastPaint = -1, allCached = -1;
  int firstScreenItems = 0, screens = 0;
  std::set<int> arrived;
  bool opened = false, done = false, scrollPosted = false;

  auto finish = [&] {
    if (done) return;
    done = true;
    sampling = false;
    uiCpu = threadCpuMs() - cpu0;
    QTimer::singleShot(0, &app, &QApplication::quit);
  };

  auto scrollOn = [&] {
    scrollPosted = false;
    if (done) return;
    QScrollBar* bar = grid->verticalScrollBar();
    if (bar->value() >= bar->maximum()) return;
    bar->setValue(bar->value() + bar->pageStep());
  };

  std::vector<int> visible;
  auto judge = [&] {
    if (!opened || done || grid->ImageCount() == 0) return false;
    visible = onScreen(*grid);
    return allHaveThumbnails(*grid, visible);
  };
  PaintWatch watch(grid->viewport(), judge, [&](bool complete) {
    if (!opened || done || grid->ImageCount() == 0) return;
    const double t = msSince0();
    if (firstPaint < 0) firstPaint = t;
    if (!complete) return;
    if (firstScreen < 0) {
      firstScreen = t;
      firstScreenItems = static_cast<int>(visible.size());
    }
    ++screens;
    std::fprintf(stderr, "  %8.1f ms  screen at %d painted complete (items %d-%d), %zu arrived\n", t,
                 grid->verticalScrollBar()->value(), visible.empty() ? -1 : visible.front(),
                 visible.empty() ? -1 : visible.back(), arrived.size());
    if (noScroll) {
      if (allCached >= 0) finish();
    } else if (allReady >= 0) {
      lastPaint = t;
      finish();
    } else if (!scrollPosted) {
      scrollPosted = true;
      QTimer::singleShot(0, grid, scrollOn);
    }
  });
  QObject::connect(grid, &TThumbGrid::ThumbnailLoaded, [&](int index) {
    if (!opened || done) return;
    arrived.insert(index);
    if (allReady < 0 && static_cast<int>(arrived.size()) >= grid->ImageCount()) {
      allReady = msSince0();
      grid->viewport()->update();  // the paint that ends the run, wherever the last one landed
    }
  });

  QObject::connect(&grid->Loader(), &pictaro::TThumbnailLoader::backgroundFinished, [&] {
    if (!opened || done || grid->ImageCount() == 0) return;
    allCached = msSince0();
    std::fprintf(stderr, "  %8.1f ms  the background fill is done\n", allCached);
    if (noScroll && firstScreen >= 0) finish();
  });

  QTimer::singleShot(timeoutSeconds * 1000, &app, [&] {
    std::fprintf(stderr, "timed out after %d s: %zu of %d thumbnails arrived\n", timeoutSeconds, arrived.size(),
                 grid->ImageCount());
    finish();
  });

  sampler.start();
  // The folder change runs from the event loop, as a click in the folder list would, so the
  // sampler sees how long it holds the loop. It comes once the window is on screen and settled,
  // as a person's click does: the window's own first paint (30-50 ms here) belongs to start-up.
  QTimer::singleShot(kSettleMs, &app, [&] {
    t0 = clock.nsecsElapsed();
    cpu0 = threadCpuMs();
    opened = true;
    if (traceMs >= 0) {
      app.msSince0 = msSince0;
      app.traceMs = traceMs;
    }
    open();
    openMs = msSince0();
    std::fprintf(stderr, "  %8.1f ms  folder change returned: %d items\n", openMs, grid->ImageCount());
    if (grid->ImageCount() == 0) finish();
  });
  app.exec();
  sampler.stop();

  const long rss = statusKb("VmRSS"), hwm = statusKb("VmHWM");
  // Counted after the clock stopped: every entry the grid's flavour needs, valid for its file.
  int cached = 0;
  if (noScroll) {
    const auto flavour = pictaro::TThumbnailCache::flavourEdge(std::max(grid->ThumbWidth(), grid->ThumbHeight()));
    for (int i = 0; flavour && i < grid->ImageCount(); ++i)
      cached += grid->Loader().cache().hasValid(grid->GetImageFileName(i), *flavour);
  }
  std::printf("mode=%s\n", gridOnly ? "grid" : "window");
  std::printf("files=%d\n", grid->ImageCount());
  std::printf("thumbnails=%zu\n", arrived.size());
  std::printf("open_ms=%.1f\n", openMs);
  std::printf("first_paint_ms=%.1f\n", firstPaint);
  std::printf("first_screen_ms=%.1f\n", firstScreen);
  std::printf("first_screen_items=%d\n", firstScreenItems);
  std::printf("all_ready_ms=%.1f\n", allReady);
  std::printf("last_paint_ms=%.1f\n", lastPaint);
  std::printf("screens=%d\n", screens);
  std::printf("block_max_ms=%.1f\n", lateness.empty() ? 0.0 : *std::max_element(lateness.begin(), lateness.end()));
  std::printf("block_p99_ms=%.1f\n", percentile(lateness, 0.99));
  std::printf("samples=%zu\n", lateness.size());
  std::printf("ui_cpu_ms=%.1f\n", uiCpu);
  std::printf("rss_before_kb=%ld\n", rssBefore);
  std::printf("rss_kb=%ld\n", rss);
  std::printf("hwm_kb=%ld\n", hwm);
  std::printf("decodes=%d\n", grid->Loader().decodeCount());
  std::printf("cache_hits=%d\n", grid->Loader().cacheHitCount());
  std::printf("bg_decodes=%d\n", grid->Loader().backgroundDecodeCount());
  std::printf("bg_skips=%d\n", grid->Loader().backgroundSkipCount());
  if (noScroll) {
    std::printf("all_cached_ms=%.1f\n", allCached);
    std::printf("cached=%d\n", cached);
  }
  std::fflush(stdout);
  const bool complete = noScroll ? allCached >= 0 && cached == grid->ImageCount() : allReady >= 0;
  top.reset();
  return complete ? 0 : 1;
}
