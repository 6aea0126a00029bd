// The preview dialog's speed as a person meets it, on a 12-megapixel photo: how long the result
// pane takes to follow a control moved by hand, how long the interface thread is kept from its
// event loop meanwhile, and how long OK takes on the whole picture. A Qt program of its own (one
// run per process, offscreen is fine), not a Google Benchmark. Every page the dialog builds is
// measured; a page is driven through the first control it offers, so a new page needs nothing
// here.
//
// usage:
//   bench_editing_previews pages
//       the captions of the pages the dialog builds, one per line
//   bench_editing_previews latency IMAGE [CHANGES [INTERVAL_MS]]
//       every page: its control moved CHANGES times (default 30), INTERVAL_MS apart (default 30),
//       then a pause; one line per page and a closing line
//   bench_editing_previews ok IMAGE OUTDIR PAGE[=VALUE]...
//       each PAGE (its caption) opened by the preview command on IMAGE, its control set to VALUE
//       (none: its start values), then OK; one line per page with OK's wall and processor
//       seconds (every thread of the process) and, beside them, the same operation and
//       write-back run without the dialog in the same process ("engine"), the result written to
//       OUTDIR/<caption with _ for blanks>.bmp (an empty OUTDIR: not written)
//
// Output lines are tab-separated key=value fields.

#include <sys/resource.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "BenchEditHost.h"
#include "editing/FormPreviews.h"
#include "editing/PreviewCommands.h"
#include "editing/PreviewPages.h"
#include "imaging/io/ProgramFormats.h"
#include "widgets/ImageView.h"

namespace pictaro {
namespace {

QElapsedTimer g_clock;
double nowMs() { return static_cast<double>(g_clock.nsecsElapsed()) / 1e6; }

// Processor milliseconds of the calling thread so far.
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Processor seconds of every thread of the process so far, user and system.
double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return s(u.ru_utime) + s(u.ru_stime);
}

// Runs the event loop until `done` holds or `timeoutMs` passes; returns whether it held. The
// thread sleeps in the loop between checks, as the program's own interface thread does.
bool runUntil(const std::function<bool()>& done, double timeoutMs) {
  if (done()) return true;
  const double end = nowMs() + timeoutMs;
  QEventLoop loop;
  QTimer poll;
  poll.setTimerType(Qt::PreciseTimer);
  poll.setInterval(1);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done() || nowMs() > end) loop.quit();
  });
  poll.start();
  loop.exec();
  return done();
}

void runFor(double ms) {
  runUntil([] { return false; }, ms);
}

// The control a hand moves on a page: its first slider, else its first number field, else its
// first button that stays down, else its first check box. Only visible, enabled controls count.
struct HandControl {
  QSlider* slider = nullptr;
  QAbstractSpinBox* spin = nullptr;
  QAbstractButton* button = nullptr;

  bool found() const { return slider || spin || button; }
  QString name() const {
    const QObject* o = slider ? static_cast<QObject*>(slider)
                       : spin ? static_cast<QObject*>(spin)
                              : static_cast<QObject*>(button);
    return o ? o->objectName() : QStringLiteral("-");
  }
  int value() const {
    if (slider) return slider->value();
    if (auto* s = qobject_cast<QSpinBox*>(spin)) return s->value();
    if (auto* d = qobject_cast<QDoubleSpinBox*>(spin)) return static_cast<int>(std::lround(d->value()));
    return button && button->isChecked() ? 1 : 0;
  }
  void range(int& lo, int& hi, int& step) const {
    lo = 0, hi = 1, step = 1;
    if (slider) {
      lo = slider->minimum(), hi = slider->maximum(), step = slider->singleStep();
    } else if (auto* s = qobject_cast<QSpinBox*>(spin)) {
      lo = s->minimum(), hi = s->maximum(), step = s->singleStep();
    } else if (auto* d = qobject_cast<QDoubleSpinBox*>(spin)) {
      lo = static_cast<int>(std::ceil(d->minimum())), hi = static_cast<int>(std::floor(d->maximum()));
    }
  }
  void set(int v) const {
    if (slider) {
      slider->setValue(v);
    } else if (auto* s = qobject_cast<QSpinBox*>(spin)) {
      s->setValue(v);
    } else if (auto* d = qobject_cast<QDoubleSpinBox*>(spin)) {
      d->setValue(v);
    } else if (button && button->isChecked() != (v != 0)) {
      button->click();
    }
  }
};

template <class T>
T* firstUsable(QWidget* tab) {
  for (T* w : tab->findChildren<T*>())
    if (w->isVisibleTo(tab) && w->isEnabled()) return w;
  return nullptr;
}

HandControl handControl(QWidget* tab) {
  HandControl c;
  if ((c.slider = firstUsable<QSlider>(tab))) return c;
  if ((c.spin = firstUsable<QSpinBox>(tab))) return c;
  if ((c.spin = firstUsable<QDoubleSpinBox>(tab))) return c;
  // A button that stays down (Equalize) is the page's action; a check box may only choose where
  // it acts (the channels), which changes nothing on its own.
  for (bool pushButtons : {true, false})
    for (QAbstractButton* b : tab->findChildren<QAbstractButton*>())
      if (b->isCheckable() && b->isVisibleTo(tab) && b->isEnabled() && (qobject_cast<QPushButton*>(b) != nullptr) == pushButtons) {
        c.button = b;
        return c;
      }
  return c;
}

// The positions a hand passes through: `count` steps away from the start, towards the end of the
// range with more room, each at least one step of the control and together at most half the range.
std::vector<int> dragPositions(const HandControl& control, int count) {
  std::vector<int> out;
  if (control.button) {
    int v = control.value();
    for (int i = 0; i < count; ++i) out.push_back(v = 1 - v);
    return out;
  }
  int lo, hi, step;
  control.range(lo, hi, step);
  const int start = control.value();
  const int dir = hi - start >= start - lo ? 1 : -1;
  const int room = dir > 0 ? hi - start : start - lo;
  const int stride = std::max(std::max(1, step), std::min(room / count, (hi - lo) / (2 * count)));
  for (int i = 1; i <= count; ++i) out.push_back(std::clamp(start + dir * stride * i, lo, hi));
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::uint64_t digest(const TIEBitmap& b) {
  std::uint64_t h = 1469598103934665603ull ^ (std::uint64_t(b.Width()) << 32) ^ std::uint64_t(b.Height()) ^
                    (std::uint64_t(b.PixelFormat()) << 48);
  // The pixels only: the padding at a row's end is not part of the picture.
  const std::size_t rowBytes = b.empty() ? 0 : (static_cast<std::size_t>(b.Width()) * b.BitsPerPixel() + 7) / 8;
  for (int y = 0; y < b.Height(); ++y) {
    const std::uint8_t* p = b.Scanline(y);
    for (std::size_t i = 0; i < rowBytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  return h;
}

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return std::numeric_limits<double>::quiet_NaN();
  std::sort(v.begin(), v.end());
  const double pos = q * static_cast<double>(v.size() - 1);
  const std::size_t i = static_cast<std::size_t>(pos);
  return i + 1 < v.size() ? v[i] + (v[i + 1] - v[i]) * (pos - static_cast<double>(i)) : v[i];
}

// How late a 1 ms timer fires: the longest the interface thread was kept from its event loop.
class BlockSampler : public QObject {
 public:
  BlockSampler() {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kIntervalMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
      const double t = nowMs();
      if (m_last >= 0) m_longest = std::max(m_longest, t - m_last - kIntervalMs);
      m_last = t;
    });
  }
  void start() {
    m_longest = 0;
    m_last = -1;
    m_timer.start();
  }
  double stop() {
    m_timer.stop();
    return m_longest;
  }

 private:
  static constexpr int kIntervalMs = 1;
  QTimer m_timer;
  double m_last = -1;
  double m_longest = 0;
};

// One page of the latency run: the control changes as the hand made them and the results the
// pane showed, matched afterwards by their pixels to the change whose values made them.
class LatencyRun : public QObject {
 public:
  LatencyRun(TFormPreviews& dialog, int changes, int intervalMs)
      : m_dialog(dialog), m_changes(changes), m_interval(intervalMs) {
    connect(&dialog, &TFormPreviews::resultShown, this, [this] {
      if (!m_recording) return;
      m_shown.push_back({nowMs(), -1, m_dialog.ImageViewResult->IEBitmap()->copy(), int(m_made.size()) - 1});
    });
    dialog.ImageViewResult->viewport()->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched == m_dialog.ImageViewResult->viewport())
      for (Shown& s : m_shown)
        if (s.painted < 0) s.painted = nowMs();
    return false;
  }

  void page(int index) {
    QWidget* tab = m_dialog.PageControl1->widget(index);
    const QString caption = m_dialog.PageControl1->tabText(index);
    m_dialog.PageControl1->setCurrentIndex(index);
    settle();
    const HandControl control = handControl(tab);
    if (!control.found()) {
      std::printf("page=%s\tcontrol=none\n", qPrintable(caption));
      return;
    }
    const TPreviewEffect effect = m_dialog.currentPage();
    const TIEBitmap reduced = m_dialog.ImageViewSource->IEBitmap()->copy();
    // The reduced copy's scale, taken along the source's longer side.
    const TIEBitmap& full = m_dialog.source();
    const double scale = full.empty()                    ? 1.0
                         : full.Width() >= full.Height() ? double(reduced.Width()) / full.Width()
                                                         : double(reduced.Height()) / full.Height();
    const int start = control.value();
    const std::vector<int> there = dragPositions(control, m_changes);

    m_made.clear();
    m_shown.clear();
    m_recording = true;
    m_sampler.start();
    drag(control, there);
    const double blocked = m_sampler.stop();
    m_recording = false;

    // What each change's values make of the reduced source, with the values scaled for it or as
    // they are (a page whose values are not measured in pixels gets the same either way).
    // The processor time of the scaled computation is the work each change asks of the worker,
    // whatever else the machine runs.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> expected;
    std::vector<double> work;
    for (const Change& c : m_made) {
      TIEBitmap a = reduced.copy(), b = reduced.copy();
      const double cpu0 = threadCpuMs();
      IEApplyPreviewPage(effect, IEPreviewValuesAtScale(c.values, scale), a);
      work.push_back(threadCpuMs() - cpu0);
      IEApplyPreviewPage(effect, c.values, b);
      expected.emplace_back(digest(a), digest(b));
    }
    std::vector<int> includes(m_shown.size(), -1);
    int unmatched = 0;
    for (std::size_t s = 0; s < m_shown.size(); ++s) {
      const std::uint64_t d = digest(m_shown[s].bitmap);
      for (int k = m_shown[s].newestMade; k >= 0 && includes[s] < 0; --k)
        if (expected[k].first == d || expected[k].second == d) includes[s] = k;
      if (includes[s] < 0) ++unmatched;
    }
    std::vector<double> latencies;
    int neverShown = 0;
    for (std::size_t k = 0; k < m_made.size(); ++k) {
      double best = -1;
      for (std::size_t s = 0; s < m_shown.size() && best < 0; ++s) {
        const double at = m_shown[s].painted >= 0 ? m_shown[s].painted : m_shown[s].signalled;
        if (includes[s] >= int(k) && at >= m_made[k].at) best = at - m_made[k].at;
      }
      if (best < 0)
        ++neverShown;
      else
        latencies.push_back(best);
    }
    const auto painted = std::count_if(m_shown.begin(), m_shown.end(), [](const Shown& s) { return s.painted >= 0; });
    const double worst = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
    std::printf(
        "page=%s\tcontrol=%s\tfrom=%d\tto=%d\tchanges=%zu\tresults=%zu\tmedian_ms=%.1f\tp90_ms=%.1f\tworst_ms=%.1f"
        "\tpainted=%d\tnever_shown=%d\tunmatched=%d\twork_ms=%.1f\tlongest_block_ms=%.1f\n",
        qPrintable(caption), qPrintable(control.name()), start, there.empty() ? start : there.back(), m_made.size(),
        m_shown.size(), percentile(latencies, 0.5), percentile(latencies, 0.9), worst, int(painted), neverShown,
        unmatched, percentile(work, 0.5), blocked);
    std::fflush(stdout);
    m_longestBlock = std::max(m_longestBlock, blocked);
  }

  double longestBlock() const { return m_longestBlock; }

 private:
  struct Change {
    double at;
    TPreviewValues values;
  };
  struct Shown {
    double signalled;
    double painted;
    TIEBitmap bitmap;
    int newestMade;  // the last change made before the pane showed it
  };

  // Until the pane shows what the controls say and a moment has passed without a new result.
  void settle() {
    runUntil([this] { return !m_dialog.previewPending(); }, 10000);
    runFor(kPauseMs);
  }

  // The hand: one change every interval, on the clock, then a pause until the pane has caught up.
  void drag(const HandControl& control, const std::vector<int>& positions) {
    const double t0 = nowMs();
    for (std::size_t i = 0; i < positions.size(); ++i) {
      runUntil([&] { return nowMs() >= t0 + double(i) * m_interval; }, 1e9);
      m_made.push_back({nowMs(), {}});
      control.set(positions[i]);
      m_made.back().values = m_dialog.values();
    }
    settle();
  }

  static constexpr double kPauseMs = 300;
  TFormPreviews& m_dialog;
  int m_changes;
  int m_interval;
  bool m_recording = false;
  std::vector<Change> m_made;
  std::vector<Shown> m_shown;
  BlockSampler m_sampler;
  double m_longestBlock = 0;
};

int latency(const TIEBitmap& image, int changes, int intervalMs) {
  TFormPreviews dialog(IEBuiltPreviewPages());
  TIEBitmap source = image.copy();  // the command hands its region over the same way
  const double t0 = nowMs();
  dialog.setSource(std::move(source));
  const double opened = nowMs() - t0;
  dialog.show();
  dialog.CheckBoxLockPreview->setChecked(true);
  runFor(200);
  std::printf("image=%dx%d\tpages=%d\tpreview=%dx%d\tset_source_ms=%.1f\n", image.Width(), image.Height(),
              dialog.PageControl1->count(), dialog.ImageViewSource->IEBitmap()->Width(),
              dialog.ImageViewSource->IEBitmap()->Height(), opened);
  LatencyRun run(dialog, changes, intervalMs);
  for (int i = 0; i < dialog.PageControl1->count(); ++i) run.page(i);
  std::printf("all_pages\tlongest_block_ms=%.1f\n", run.longestBlock());
  return 0;
}

void listPages() {
  TFormPreviews dialog(IEBuiltPreviewPages());
  for (int i = 0; i < dialog.PageControl1->count(); ++i)
    std::printf("%s\n", qPrintable(dialog.PageControl1->tabText(i)));
}

TPreviewEffect pageByCaption(const std::string& caption) {
  // The captions are the pages' own; every effect number the set can hold is tried.
  for (int e = 1; e < 32; ++e) {
    const auto effect = static_cast<TPreviewEffect>(e);
    if (IEBuiltPreviewPages().contains(effect) && caption == IEPreviewPageCaption(effect)) return effect;
  }
  return peAll;
}

// OK as the user gives it: the preview command opens the dialog on the whole picture; once its
// control is set and the pane has followed, OK is pressed; the time runs from the press until the
// command has written the result into the picture.
int ok(const std::string& file, const std::string& outDir, const std::vector<std::string>& requests) {
  for (const std::string& request : requests) {
    const std::size_t eq = request.find('=');
    const std::string caption = request.substr(0, eq);
    const bool hasValue = eq != std::string::npos;
    const int value = hasValue ? std::atoi(request.c_str() + eq + 1) : 0;
    const TPreviewEffect page = pageByCaption(caption);
    if (page == peAll) {
      std::printf("page=%s\terror=not built\n", caption.c_str());
      continue;
    }
    bench::BenchHost host;
    host.io.LoadFromFile(file, host.view.Bitmap);
    TPreviewCommands commands(host);
    double pressed = -1, cpuPressed = 0;
    TPreviewValues values;
    QString controlName = QStringLiteral("-");
    int controlValue = 0;
    QTimer driver;
    driver.setInterval(5);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      TFormPreviews* dialog = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<TFormPreviews*>(w); d && d->isVisible()) dialog = d;
      if (!dialog || pressed >= 0) return;
      driver.stop();
      const HandControl control = handControl(dialog->PageControl1->currentWidget());
      if (hasValue && control.found()) control.set(value);
      controlName = control.name();
      controlValue = control.found() ? control.value() : 0;
      runUntil([&] { return !dialog->previewPending(); }, 10000);
      values = dialog->values();
      cpuPressed = cpuSeconds();
      pressed = nowMs();
      dialog->BitBtnOk->click();
    });
    driver.start();
    commands.DoPreviews(TPreviewEffects{page});
    const double done = nowMs();
    const double cpu = cpuSeconds() - cpuPressed;
    if (pressed < 0) {
      std::printf("page=%s\terror=no dialog\n", caption.c_str());
      continue;
    }
    // The same operation and write-back without the dialog, in this process and on a thread of
    // its own as OK runs it: what the dialog itself adds shows apart from how fast this process
    // happens to run the operation.
    bench::BenchHost bare;
    bare.io.LoadFromFile(file, bare.view.Bitmap);
    TIEBitmap work = bare.view.Bitmap.copy();
    const double cpuBare = cpuSeconds(), startBare = nowMs();
    std::thread([&] { IEApplyPreviewPage(page, values, work); }).join();
    IEPutPreviewResult(bare.proc, page, values, std::move(work));
    const double engine = (nowMs() - startBare) / 1000.0, engineCpu = cpuSeconds() - cpuBare;
    std::string written = "-";
    if (!outDir.empty()) {
      std::string name = caption;
      std::replace(name.begin(), name.end(), ' ', '_');
      written = outDir + "/" + name + ".bmp";
      host.io.SaveToFile(written, host.view.Bitmap);
    }
    std::printf(
        "page=%s\tcontrol=%s\tvalue=%d\tseconds=%.4f\tcpu_seconds=%.4f\tengine_seconds=%.4f\tengine_cpu_seconds=%.4f\t"
        "undo=%d\tfile=%s\n",
        caption.c_str(), qPrintable(controlName), controlValue, (done - pressed) / 1000.0, cpu, engine, engineCpu,
        host.proc.UndoCount(), written.c_str());
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace
}  // namespace pictaro

int main(int argc, char** argv) {
  using namespace pictaro;
  QApplication app(argc, argv);
  g_clock.start();
  IEProgramFormatsStartup();
  const std::string mode = argc > 1 ? argv[1] : "";
  try {
    if (mode == "pages") {
      listPages();
      return 0;
    }
    if (mode == "latency" && argc >= 3) {
      TImageIO io;
      TIEBitmap image;
      io.LoadFromFile(argv[2], image);
      return latency(image, argc > 3 ? std::atoi(argv[3]) : 30, argc > 4 ? std::atoi(argv[4]) : 30);
    }
    if (mode == "ok" && argc >= 4) return ok(argv[2], argv[3], std::vector<std::string>(argv + 4, argv + argc));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_editing_previews: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "usage: %s pages | latency IMAGE [CHANGES [INTERVAL_MS]] | ok IMAGE OUTDIR PAGE[=VALUE]...\n",
               argv[0]);
  return 2;
}
