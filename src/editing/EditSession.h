#pragma once
// The editing commands of the main window on the previewed image: Save, Undo Changes, the rules
// that enable Save and Undo when their menus open, the unsaved-changes questions asked before the
// preview moves on, and the batch that writes pending fast edits into a group of files.
//
// The preview counts as modified while its processing object can undo, and also while it shows
// something other than its file though the undo store is empty (the second of two edits undone:
// the first is still there and must not be lost unasked). Everything the
// commands work on lives in the window, reached through the host, which must outlive the
// session; the session itself only keeps what tells whether Save may turn a JPEG file losslessly
// (TLosslessTracker). Interface thread only. Engine errors are thrown to the caller (the
// window's command table shows them), except inside the unsaved-changes questions, which show
// them and go on.

#include <vector>

#include "editing/EditHost.h"
#include "editing/LosslessTracker.h"
#include "editing/UnsavedChanges.h"
#include "imaging/ops/Geometry.h"

namespace pictaro {

class TEditSession {
 public:
  explicit TEditSession(TEditHost& host) : m_host(host) {}

  // Writes the preview over the file it came from, refreshes its thumbnail and ends the modified
  // state. A failed write throws and leaves both as they were. A JPEG file changed only by quarter
  // turns and flips since it was loaded is turned in its DCT blocks, losing nothing; when its
  // edges do not allow that, it is encoded again like any other.
  void save();
  // The fixed rotations (90, 180 or 270 degrees counter-clockwise, exact) and the flips of the
  // preview, each leaving the image as it was in the undo store.
  void rotate(int degrees);
  void flip(TFlipDir direction);
  // The window calls this whenever the preview shows its file exactly as stored (a selection's
  // load has finished, a reload): from here on, quarter turns and flips can be saved losslessly.
  void previewLoadedFromFile();
  // Restores the image as it was before the last edit; with nothing to undo, disables the item.
  void undo();
  // Whether the preview holds changes its file does not have.
  bool modified() const;
  // Enable Save (File menu) by the modified state, Undo Changes (Edit menu) by the undo store.
  void filePopup();
  void editPopup();

  // Asks whether to keep changes the preview shows before it moves on (another thumbnail, another
  // folder, Exit) and carries out the answer. Pending fast edits win over a modified image.
  void settleUnsavedChanges(TUnsavedContext context);

  // Writes the pending fast edits into the files behind these thumbnails and leaves the preview
  // showing the last one; each thumbnail is refreshed as its file is written. The first file that
  // fails stops the batch and its error is thrown.
  void savePendingFastEdits(const std::vector<int>& indices);

 private:
  bool saveLossless(const std::string& fileName);

  TEditHost& m_host;
  TLosslessTracker m_lossless;
};

}  // namespace pictaro
