#pragma once
// The formats this program works with, set up once at start-up above the registry and the
// plug-in loader: the main window and the command-line tool call it before anything reads a
// file.

namespace pictaro {

// Drops the camera-raw entry and registers the three optional format plug-ins. Idempotent and
// safe to call from any thread; the first call does the work.
void IEProgramFormatsStartup();

}  // namespace pictaro
