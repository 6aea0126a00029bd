#pragma once
// The editing commands of the main window on the previewed image: Save, Save As, Undo Changes,
// Copy Image to Clipboard, the rules that enable Save and Undo when their menus open, the
// unsaved-changes questions asked before the preview moves on, the fast-edit keys, and the batch
// that writes pending fast edits into a group of files.
//
// The preview counts as modified while its processing object can undo, and also while it shows
// something other than its file though the undo store is empty (the second of two edits undone:
// the first is still there and must not be lost unasked). Everything the commands work on lives
// in the window, reached through the host, which must outlive the session; the session keeps
// only the save dialog's folder and what tells whether Save may turn a JPEG file losslessly
// (TLosslessTracker). Interface thread only. Engine errors are thrown to the caller (the
// window's command table shows them), except inside the unsaved-changes questions, which show
// them and go on.

#include <QString>
#include <Qt>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editing/EditHost.h"
#include "editing/LosslessTracker.h"
#include "editing/UnsavedChanges.h"
#include "imaging/ops/Geometry.h"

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

  // Whether the preview holds changes its file does not have.
  bool modified() const;
  // Enable Save (File menu) by the modified state, Undo Changes (Edit menu) by the undo store.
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
  bool saveLossless(const std::string& fileName);

  TEditHost& m_host;
  TSaveAsAsk m_ask;
  QString m_saveFolder;  // where the save dialog opens next; the first file's folder at first
  TLosslessTracker m_lossless;
};

}  // namespace pictaro
