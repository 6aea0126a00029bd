#pragma once
// The editing commands of the main window on the previewed image: Save, Save As, Undo Changes,
// Copy Image to Clipboard, the rules that enable Save and Undo when their menus open, the
// unsaved-changes questions asked before the preview moves on, the fast-edit keys, and the batch
// that writes pending fast edits into a group of files.
//
// The preview counts as modified exactly while its processing object can undo. The commands hold
// no state of their own but the save dialog's folder: everything lives in the window, reached
// through the host, which must
// outlive the session. Interface thread only. Engine errors are thrown to the caller (the
// window's command table shows them), except inside the unsaved-changes questions, which show
// them and go on.

#include <QString>
#include <Qt>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editing/EditHost.h"
#include "editing/UnsavedChanges.h"

namespace pictaro {

// One pass of Save As: the name to propose, the file it belongs to, the image that will be
// written and the parameters whose save options the dialog's "Advanced" button edits.
struct TSaveAsRequest {
  std::string proposedName;
  std::string sourceFile;
  const TIEBitmap& image;
  TIOParams& options;
};
// Asks for the file one pass writes (full path); none when the user cancels.
using TSaveAsAsk = std::function<std::optional<std::string>(const TSaveAsRequest&)>;

class TEditSession {
 public:
  explicit TEditSession(TEditHost& host) : m_host(host) {}

  // Writes the preview over the file it came from, refreshes its thumbnail and ends the modified
  // state. A failed write throws and leaves both as they were.
  void save();
  // Restores the image as it was before the last edit; with nothing to undo, disables the item.
  void undo();
  // Save As for every selected thumbnail in the grid's selection order: each confirmed pass
  // writes that file's own image (the preview's, edited or not, for the previewed thumbnail;
  // the others read from their files) in the chosen format with the chosen save options. Saving
  // the preview makes the chosen file the preview's file. The undo store is not touched. A
  // cancelled pass keeps the options as they were before it; after the last pass the folder is
  // read again. A failed pass throws and ends the command (the folder is not read again).
  void saveAs();
  // Puts the whole preview image on the clipboard (a selection does not limit it) as PNG and as
  // Qt's image, carrying the image's resolution. Nothing happens without an image.
  void copyToClipboard();
  // Replaces the save dialog (tests); an empty function restores it.
  void setSaveAsAsk(TSaveAsAsk ask) { m_ask = std::move(ask); }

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
  std::optional<std::string> askSaveName(const TSaveAsRequest& request);

  TEditHost& m_host;
  TSaveAsAsk m_ask;
  QString m_saveFolder;  // where the save dialog opens next; the first file's folder at first
};

}  // namespace pictaro
