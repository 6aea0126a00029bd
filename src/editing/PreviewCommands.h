#pragma once
// The colour-adjustment commands that open the preview dialog (TFormPreviews) on a page set.
// The dialog works on the part of the preview an operation may change: the selection's bounding
// box, or the whole image. On OK the current page runs on the whole of the dialog's source (away
// from the interface thread, under a busy cursor) and the result replaces that part of the
// preview, through the selection, after one undo entry; Cancel changes nothing. An image less
// than 2 pixels wide and high opens no dialog.
//
// The host must outlive the commands. Interface thread only.

#include "editing/EditHost.h"
#include "editing/PreviewPages.h"

namespace pictaro {

class TPreviewCommands {
 public:
  explicit TPreviewCommands(TEditHost& host) : m_host(host) {}

  // Opens the dialog on the pages of `pages` built so far (none: nothing opens).
  void DoPreviews(TPreviewEffects pages);

 private:
  TEditHost& m_host;
};

}  // namespace pictaro
