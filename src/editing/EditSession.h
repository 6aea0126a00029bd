#pragma once
// The editing commands of the main window on the previewed image: Save, Undo Changes, the rules
// that enable Save and Undo when their menus open, the unsaved-changes questions asked before the
// preview moves on, the fast-edit keys, and the batch that writes pending fast edits into a group
// of files.
//
// The preview counts as modified exactly while its processing object can undo. The commands hold
// no state of their own: everything lives in the window, reached through the host, which must
// outlive the session. Interface thread only. Engine errors are thrown to the caller (the
// window's command table shows them), except inside the unsaved-changes questions, which show
// them and go on.

#include <Qt>
#include <vector>

#include "editing/EditHost.h"
#include "editing/UnsavedChanges.h"

namespace pictaro {

class TEditSession {
 public:
  explicit TEditSession(TEditHost& host) : m_host(host) {}

  // Writes the preview over the file it came from, refreshes its thumbnail and ends the modified
  // state. A failed write throws and leaves both as they were.
  void save();
  // Restores the image as it was before the last edit; with nothing to undo, disables the item.
  void undo();
  // Enable Save (File menu) and Undo Changes (Edit menu) by the modified state.
  void filePopup();
  void editPopup();

  // Asks whether to keep changes the preview shows before it moves on (another thumbnail, another
  // folder, Exit) and carries out the answer. Pending fast edits win over a modified image.
  void settleUnsavedChanges(TUnsavedContext context);

  // Writes the pending fast edits into the files behind these thumbnails (those a stopped batch
  // already wrote left out) off the interface thread, and leaves the preview showing the last
  // one written; each thumbnail is refreshed as its file is written. Returns false when Cancel
  // stopped it. A failing file stops the batch, and an error naming the files saved and not saved
  // is thrown. After Cancel or a failure the files written are remembered in the fast-edit state.
  bool savePendingFastEdits(const std::vector<int>& indices);

  // The main window's key handler (`FormKeyDown`) with the key, its modifiers and the mouse
  // buttons held. Returns whether the key is to be withheld from the focused control: only an
  // arrow key that moved the crop frame is, since the grid would otherwise move its selection to
  // another picture (which re-centres the frame and asks about the pending edits). Errors are
  // shown, never thrown.
  bool keyDown(int key, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
  // Enter: writes the amounts and the crop frame into every selected file; Esc: throws them away
  // and shows the preview's file as stored.
  void applyFastEdits();
  void discardFastEdits();

 private:
  TEditHost& m_host;
};

}  // namespace pictaro
