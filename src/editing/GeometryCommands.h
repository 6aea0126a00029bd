#pragma once
// The geometry commands of the "Edit" menu that ask the user first: Resize (TFormResizeIm) and
// Crop (TFormCrop); the rotation by any angle is the preview dialog's Rotate page
// (TPreviewCommands). Each opens its dialog modally over the main window, translated, and on OK
// changes the preview through its processing object, which leaves one undo entry; Cancel leaves
// the preview and the undo store as they were.
//
// The host must outlive the commands. Interface thread only. Engine errors are thrown to the
// caller (the window's command table shows them).

#include "editing/EditHost.h"

namespace pictaro {

class TGeometryCommands {
 public:
  explicit TGeometryCommands(TEditHost& host) : m_host(host) {}

  // New size in pixels or percent of the size the file had when it was read; resampled with
  // rfFastLinear.
  void resize();
  // Keeps the rectangle drawn in the dialog; without one nothing happens.
  void crop();

 private:
  TEditHost& m_host;
};

}  // namespace pictaro
