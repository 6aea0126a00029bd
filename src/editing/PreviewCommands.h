#pragma once
// The colour-adjustment commands that open the preview dialog (TFormPreviews) on a page set.
// The dialog works on the part of the preview an operation may change: the selection's bounding
// box, or the whole image. On OK the current page runs on the whole of the dialog's source on a
// worker, while a progress box (shown when it takes a moment) tells the percentage done and
// offers Cancel, which stops the work at its next row; then the result
// replaces that part of the preview, through the selection, after one undo entry. Cancel, in the
// dialog or in the progress box, changes nothing. An image less than 2 pixels wide and high
// opens no dialog.
//
// The host must outlive the commands. Interface thread only. The destructor waits for a
// cancelled computation still running (it ends at its next row).

#include <QThreadPool>
#include <optional>

#include "editing/EditHost.h"
#include "editing/PreviewPages.h"

namespace pictaro {

class TPreviewCommands {
 public:
  explicit TPreviewCommands(TEditHost& host) : m_host(host) {}

  // Opens the dialog on the pages of `pages` built so far (none: nothing opens).
  void DoPreviews(TPreviewEffects pages);

 private:
  // `image` with `page` run on it with `values`, away from the interface thread, with the
  // progress box over `parent`; none when the user cancelled. The page's exception is thrown here.
  std::optional<TIEBitmap> applyWithProgress(TPreviewEffect page, const TPreviewValues& values, TIEBitmap image,
                                             QWidget* parent);

  TEditHost& m_host;
  QThreadPool m_workers;
};

}  // namespace pictaro
