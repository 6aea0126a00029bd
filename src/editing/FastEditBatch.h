#pragma once
// The fast edits written into a list of files: each file is loaded, adjusted by the brightness
// and contrast amounts, cropped to the crop frame when one was shown, and saved over itself with
// its EXIF thumbnail rebuilt. No window: each worker has its own processing object over a
// window-less view, so the batch runs off the interface thread.
//
// Files are independent, so several workers may each take the next file of the list; every file
// is read from the same starting parameters, so the bytes written do not depend on how many
// workers ran or in which order they finished.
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

// What became of one file of the list.
enum class TFastEditFileState {
  NotWritten,  // not reached: skipped (no name), after a failure, or after Cancel
  Saved,
  Failed,  // the file is as it was (the write is atomic)
};

struct TFastEditOutcome {
  std::vector<TFastEditFileState> states;  // one per file of the job, in list order
  std::size_t written = 0;                 // files saved
  bool cancelled = false;                  // the cancel flag stopped the batch before some file
  // The first file of the list that failed and the engine's message; no new file is started
  // after a failure, and the files started meanwhile are finished.
  std::optional<std::size_t> failedIndex;
  std::string failure;
  // The last file of the list that was saved, as the batch left it, for the preview to show;
  // `loaded` false when no file was saved. `rect` is the rectangle selected on it before its crop.
  bool loaded = false;
  TIEBitmap image;
  std::optional<TSelectRect> rect;
  // The parameters of that file as written (re-read from it), with the save options it was
  // written with.
  TIOParams params;
};

// Called after each file is saved with its position in the list and its name, on a worker
// thread; the batch never runs two calls at once.
using TFastEditProgress = std::function<void(std::size_t index, const std::string& file)>;

// Runs the batch with `workers` threads (1: on the calling thread), each file read starting from
// `params` (the preview reader's parameters). `cancel`, when given, is read before each file: a
// file being written is always finished.
TFastEditOutcome runFastEditBatch(const TFastEditJob& job, const TIOParams& params,
                                  const TFastEditProgress& progress = {}, const std::atomic<bool>* cancel = nullptr,
                                  int workers = 1);

// The workers a batch uses on this machine: one per core, at most a few (each holds a photo).
int fastEditWorkerCount();

// The rectangle a file of `width` x `height` is cropped to for `frame`: the frame's size, moved
// inside the image, then clamped as the preview clamps a selection. Empty when nothing of the
// image is covered.
TSelectRect fastEditCropRect(const TCropFrame& frame, int width, int height);

}  // namespace pictaro
