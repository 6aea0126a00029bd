#pragma once
// What the selection handler, a folder change and the Exit command decide about unsaved changes,
// and the question they ask. Pure functions; TEditSession asks the question through its host and
// carries out the decision.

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

}  // namespace pictaro
