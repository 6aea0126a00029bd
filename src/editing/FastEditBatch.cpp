#include "editing/FastEditBatch.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "imaging/ImageProc.h"
#include "imaging/io/ImageIO.h"
#include "imaging/ops/Geometry.h"
#include "imaging/ops/Tone.h"

namespace pictaro {

TSelectRect fastEditCropRect(const TCropFrame& frame, int width, int height) {
  const TSelectRect r = toSelectRect(frame);
  const int w = r.X2 - r.X1;
  const int h = r.Y2 - r.Y1;
  const int x1 = std::max(0, std::min(r.X1, width - w));
  const int y1 = std::max(0, std::min(r.Y1, height - h));
  return clampToImage({x1, y1, x1 + w, y1 + h}, width, height);
}

int fastEditWorkerCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, 4u));
}

namespace {

// One worker's file: its processing object, the image as the batch left it, its parameters.
struct TFastEditWork {
  TIEBitmapView view;
  TImageProc proc;
  TImageIO io;
  std::optional<TSelectRect> rect;
  // The last file this worker saved, kept aside so that loading the next one cannot spoil it.
  std::optional<std::size_t> savedIndex;
  TIEBitmap saved;
  std::optional<TSelectRect> savedRect;
  TIOParams savedParams;

  TFastEditWork() {
    proc.AttachedView = &view;
    proc.AutoUndo = false;  // nothing here is undone; a copy of every photo would only cost memory
  }

  void keep(std::size_t index) {
    savedIndex = index;
    std::swap(saved, view.Bitmap);
    savedRect = rect;
    savedParams = io.Params;
  }

  void run(const TFastEditJob& job, const std::string& file, const TIOParams& params) {
    io.Params = params;
    io.LoadFromFile(file, view.Bitmap);
    view.DeSelect();
    rect.reset();
    if (job.frame) {
      rect = fastEditCropRect(*job.frame, view.Bitmap.Width(), view.Bitmap.Height());
      if (rect->X1 < rect->X2 && rect->Y1 < rect->Y2) view.SelectRect(rect->X1, rect->Y1, rect->X2, rect->Y2);
    }
    // With a frame the adjustment covers the frame only; the crop keeps nothing else.
    AdjustBrightnessContrastSaturation(proc, job.brightness, job.contrast, 0);
    if (job.frame) CropSel(proc);
    io.Params.UpdateEXIFThumbnail = true;
    io.SaveToFile(file, view.Bitmap);
    // The parameters of the file as now stored (its new size), for the status bar.
    io.ParamsFromFile(file);
  }
};

}  // namespace

TFastEditOutcome runFastEditBatch(const TFastEditJob& job, const TIOParams& params, const TFastEditProgress& progress,
                                  const std::atomic<bool>* cancel, int workers) {
  TFastEditOutcome out;
  out.states.assign(job.files.size(), TFastEditFileState::NotWritten);
  std::mutex lock;  // guards `out`, `next`, `stop` and the progress callback
  std::size_t next = 0;
  bool stop = false;

  const int count = std::max(1, workers);
  std::vector<TFastEditWork> works(static_cast<std::size_t>(count));
  auto worker = [&](TFastEditWork& work) {
    for (;;) {
      std::size_t i = 0;
      {
        const std::lock_guard guard(lock);
        while (next < job.files.size() && job.files[next].empty()) ++next;
        if (stop || next >= job.files.size()) return;
        if (cancel && cancel->load()) {
          out.cancelled = true;
          return;
        }
        i = next++;
      }
      const std::string& file = job.files[i];
      std::string failure;
      bool failed = false;
      try {
        work.run(job, file, params);
      } catch (const std::exception& e) {
        failed = true;
        failure = e.what();
      }
      if (!failed) work.keep(i);
      const std::lock_guard guard(lock);
      if (failed) {
        out.states[i] = TFastEditFileState::Failed;
        stop = true;
        if (!out.failedIndex || i < *out.failedIndex) {
          out.failedIndex = i;
          out.failure = failure;
        }
        return;
      }
      out.states[i] = TFastEditFileState::Saved;
      ++out.written;
      if (progress) progress(i, file);
    }
  };

  std::vector<std::thread> threads;
  for (int t = 1; t < count; ++t) threads.emplace_back(worker, std::ref(works[t]));
  worker(works[0]);
  for (std::thread& t : threads) t.join();

  // The preview ends on the last file of the list that was written, whichever worker had it.
  TFastEditWork* last = nullptr;
  for (TFastEditWork& work : works)
    if (work.savedIndex && (!last || *work.savedIndex > *last->savedIndex)) last = &work;
  if (last) {
    out.loaded = true;
    out.image = std::move(last->saved);
    out.rect = last->savedRect;
    out.params = last->savedParams;
  } else {
    out.params = params;
  }
  return out;
}

}  // namespace pictaro
