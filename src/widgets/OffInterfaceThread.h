#pragma once
// Work that must not run on the interface thread but must finish before the command that started
// it goes on (a batch of file writes, a copy of many files): it runs on a worker below the
// interface thread's priority while the interface thread keeps painting and delivering the
// worker's queued results. Meanwhile no input reaches the program's windows, so nothing can
// change the files or the selection under the work; only the progress dialog, when one is shown,
// takes input. Interface thread only.

#include <functional>

class QWidget;

namespace pictaro {

// Runs `work` on a worker and returns when it has ended; an exception it throws is rethrown here.
// `dialog`, when given, is the one window that still takes input meanwhile.
void runOffInterfaceThread(const std::function<void()>& work, const QWidget* dialog = nullptr);

}  // namespace pictaro
