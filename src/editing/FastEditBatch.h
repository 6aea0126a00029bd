#pragma once
// The fast edits written into a list of files: each file is loaded, adjusted by the brightness
// and contrast amounts, cropped to the crop frame when one was shown, and saved over itself with
// its EXIF thumbnail rebuilt. No window: it works on its own processing object over a window-less
// view, so it may run on a worker thread (one batch per thread; the callback runs on that thread).
//
// Every file is cropped to the frame shown when the batch began: the same rectangle, moved inside
// an image it would cross the edge of, never the size the previous file was cut to.

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "browse/Selection.h"
#include "imaging/IEBitmap.h"
#include "imaging/IOParams.h"

namespace pictaro {

struct TFastEditJob {
  std::vector<std::string> files;  // in order; an empty name (an index without a file) is skipped
  int brightness = 0;              // the amounts already truncated toward zero
  int contrast = 0;
  // The frame as the preview reports it (right and bottom inclusive); none: no file is cropped.
  std::optional<TCropFrame> frame;
};

struct TFastEditOutcome {
  std::size_t written = 0;  // files saved, in list order
  bool cancelled = false;   // the cancel flag stopped the batch before a file
  // The file that stopped the batch (its position in the list) and the engine's message; the
  // files after it are left alone.
  std::optional<std::size_t> failedIndex;
  std::string failure;
  // The last file as the batch left it, for the preview to show; `loaded` false when no file was
  // reached. `rect` is the rectangle selected on it before its crop (right and bottom exclusive).
  bool loaded = false;
  TIEBitmap image;
  std::optional<TCropFrame> rect;
  // The image parameters after the batch: each file is read starting from the parameters the file
  // before it left, as the preview's own reader does, so the saved bytes do not depend on who runs
  // the batch.
  TIOParams params;
};

// Called after each file is saved with its position in the list and its name, on the batch's thread.
using TFastEditProgress = std::function<void(std::size_t index, const std::string& file)>;

// Runs the batch starting from `params` (the preview reader's parameters). `cancel`, when given,
// is read before each file: the file being written is always finished.
TFastEditOutcome runFastEditBatch(const TFastEditJob& job, const TIOParams& params,
                                  const TFastEditProgress& progress = {}, const std::atomic<bool>* cancel = nullptr);

// The rectangle a file of `width` x `height` is cropped to for `frame` (inclusive, as the preview
// reports it): the frame's size, moved inside the image, then clamped as the preview clamps a
// selection. Right and bottom exclusive; empty when nothing of the image is covered.
TCropFrame fastEditCropRect(const TCropFrame& frame, int width, int height);

}  // namespace pictaro
