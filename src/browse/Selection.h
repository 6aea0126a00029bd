#pragma once
// What the selection handler and the Exit command decide about unsaved changes, and where the
// crop frame goes on a newly loaded image. Pure functions; the window asks the questions through
// its message-box seam and carries out the decision.

#include <functional>
#include <string>

namespace pictaro {

// Translation of one English message piece (file names and numbers are never passed).
using TranslateFn = std::function<std::string(const std::string& english)>;

// Where the unsaved-changes question arises.
enum class TUnsavedContext {
  Selection,  // another thumbnail is selected
  Exit,       // the Exit command
};

// Which question to ask. Pending fast edits win over a modified preview: only one is asked.
enum class TUnsavedPrompt { None, FastEdits, ImageChanged };

TUnsavedPrompt unsavedPrompt(bool fastEditPending, bool canUndo);

// The answer from the confirmation box. The box offers Yes and No only; a box closed without
// either (Cancel) counts as No, since neither the selection nor the exit can be stopped.
enum class TAnswer { Yes, No, Cancel };

// What follows the answer. Anything not asked for stays as it is.
struct TUnsavedDecision {
  TUnsavedPrompt prompt = TUnsavedPrompt::None;
  // Run SavePendingFastEdits: over `SelectionSnapshot` on a selection (the group selected
  // before), over the grid's current selection on Exit.
  bool saveFastEdits = false;
  bool saveImage = false;        // run the Save command (TBSaveClick)
  bool resetFastEdits = false;   // FastBrightness = FastContrast = 0, FastEditPending = false
  bool clearUndo = false;        // ClearAllUndo: No discards the changes
  bool removeSelection = false;  // remove the preview's crop frame
  bool operator==(const TUnsavedDecision&) const = default;
};

// The decision for the given state and answer (the answer is ignored when nothing is asked).
// After fast edits the crop frame survives a selection only with `CropPersist`; Exit always
// removes it.
TUnsavedDecision settleUnsavedChanges(TUnsavedContext context, bool fastEditPending, bool canUndo, bool cropPersist,
                                      TAnswer answer);

// The question's text, each English piece translated on its own. `fileName` is the file held
// in the image parameters (the previous image); the selection's fast-edit question names none.
std::string unsavedPromptText(TUnsavedContext context, TUnsavedPrompt prompt, const std::string& fileName,
                              const TranslateFn& translate);

// A rectangle in image pixels, right and bottom exclusive (`CropFrame`).
struct TCropFrame {
  int X1 = 0;
  int Y1 = 0;
  int X2 = 0;
  int Y2 = 0;
  bool operator==(const TCropFrame&) const = default;
};

// The crop frame centred on a bitmap: `CropWidth` × `CropHeight` on a landscape image, swapped
// on a portrait or square one; X1 = (width − frame width) ÷ 2 truncated toward zero, likewise Y1.
// Not clamped: a frame larger than the image starts at a negative position.
TCropFrame centredCropFrame(int bitmapWidth, int bitmapHeight, int cropWidth, int cropHeight);

// The rectangle as the preview keeps it: left and top within 0 … size − 1, right and bottom
// within 0 … size.
TCropFrame clampToImage(const TCropFrame& frame, int bitmapWidth, int bitmapHeight);

// The frame placed on a newly loaded image, as the preview then reports it.
TCropFrame placeCropFrame(int bitmapWidth, int bitmapHeight, int cropWidth, int cropHeight);

}  // namespace pictaro
