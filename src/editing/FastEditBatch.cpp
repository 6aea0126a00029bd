#include "editing/FastEditBatch.h"

#include <algorithm>
#include <exception>

#include "imaging/ImageProc.h"
#include "imaging/io/ImageIO.h"
#include "imaging/ops/Geometry.h"
#include "imaging/ops/Tone.h"

namespace pictaro {

TCropFrame fastEditCropRect(const TCropFrame& frame, int width, int height) {
  const int w = frame.X2 - frame.X1 + 1;
  const int h = frame.Y2 - frame.Y1 + 1;
  const int x1 = std::max(0, std::min(frame.X1, width - w));
  const int y1 = std::max(0, std::min(frame.Y1, height - h));
  return clampToImage({x1, y1, x1 + w, y1 + h}, width, height);
}

TFastEditOutcome runFastEditBatch(const TFastEditJob& job, const TIOParams& params, const TFastEditProgress& progress,
                                  const std::atomic<bool>* cancel) {
  TFastEditOutcome out;
  TImageIO io;
  io.Params = params;
  TIEBitmapView view;
  TImageProc proc;
  proc.AttachedView = &view;
  proc.AutoUndo = false;  // nothing here is undone; a copy of every photo would only cost memory

  for (std::size_t i = 0; i < job.files.size(); ++i) {
    const std::string& file = job.files[i];
    if (file.empty()) continue;
    if (cancel && cancel->load()) {
      out.cancelled = true;
      break;
    }
    try {
      out.loaded = true;
      io.LoadFromFile(file, view.Bitmap);
      view.DeSelect();
      out.rect.reset();
      if (job.frame) {
        const TCropFrame r = fastEditCropRect(*job.frame, view.Bitmap.Width(), view.Bitmap.Height());
        out.rect = r;
        if (r.X1 < r.X2 && r.Y1 < r.Y2) view.SelectRect(r.X1, r.Y1, r.X2, r.Y2);
      }
      // With a frame the adjustment covers the frame only; the crop keeps nothing else.
      AdjustBrightnessContrastSaturation(proc, job.brightness, job.contrast, 0);
      if (job.frame) CropSel(proc);
      io.Params.UpdateEXIFThumbnail = true;
      io.SaveToFile(file, view.Bitmap);
    } catch (const std::exception& e) {
      out.failedIndex = i;
      out.failure = e.what();
      break;
    }
    ++out.written;
    if (progress) progress(i, file);
  }
  out.image = std::move(view.Bitmap);
  out.params = io.Params;
  return out;
}

}  // namespace pictaro
