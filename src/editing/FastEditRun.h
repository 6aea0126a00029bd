#pragma once
// Work that must not run on the interface thread but must finish before the command that started
// it goes on: it runs on a worker below the interface thread's priority while the interface
// thread keeps painting and delivering the worker's queued results. Meanwhile no input reaches
// the program's windows, so nothing can edit the preview or change the selection under the work;
// only the progress dialog, when one is shown, takes input. Interface thread only.

#include <functional>
#include <string>
#include <vector>

class QWidget;

#include "editing/EditHost.h"
#include "editing/FastEditBatch.h"
#include "widgets/OffInterfaceThread.h"

namespace pictaro {

// Batches of more files than this show the progress dialog; shorter ones only hold input back.
inline constexpr std::size_t kFastEditProgressAbove = 3;

// Runs the fast-edit batch of `job` (its files belong to the grid's thumbnails `indices`, one to
// one) with one worker per core, starting from the preview reader's parameters. Each thumbnail is
// re-read on the interface thread as its file is written; with more than a few files a modal
// progress dialog shows the files done and offers Cancel.
TFastEditOutcome runFastEditBatchModal(TEditHost& host, const TFastEditJob& job, const std::vector<int>& indices);

// The message after a batch stopped by a failing file: the engine's error, then which files were
// saved and which not (file names as they stand, each English piece translated on its own).
std::string fastEditFailureText(const TFastEditJob& job, const TFastEditOutcome& outcome,
                                const std::function<std::string(const std::string&)>& translate);

}  // namespace pictaro
