/*
 * Maps the pending state and the user's answer to a decision: fast edits are asked about before a
 * modified image, either question ends with the undo history cleared whatever the answer, and only
 * Yes asks for a save.
 */
#include "editing/UnsavedChanges.h"

namespace pictaro {

TUnsavedPrompt unsavedPrompt(bool fastEditPending, bool canUndo) {
  if (fastEditPending) return TUnsavedPrompt::FastEdits;
  if (canUndo) return TUnsavedPrompt::ImageChanged;
  return TUnsavedPrompt::None;
}

TUnsavedDecision settleUnsavedChanges(TUnsavedContext context, bool fastEditPending, bool canUndo, bool cropPersist,
                                      TAnswer answer) {
  TUnsavedDecision decision;
  decision.prompt = unsavedPrompt(fastEditPending, canUndo);
  // Cancel and No both leave `yes` false.
  const bool yes = answer == TAnswer::Yes;
  switch (decision.prompt) {
    case TUnsavedPrompt::None: break;
    case TUnsavedPrompt::FastEdits:
      decision.saveFastEdits = yes;
      decision.resetFastEdits = true;
      decision.clearUndo = true;
      // For example, a selection with cropPersist true keeps the frame, while Exit removes it
      // whatever cropPersist says.
      decision.removeSelection = context == TUnsavedContext::Exit || !cropPersist;
      break;
    case TUnsavedPrompt::ImageChanged:
      decision.saveImage = yes;
      decision.clearUndo = true;
      break;
  }
  return decision;
}

// Only the selection's fast-edit question leaves out the file name; the others join separately
// translated pieces, e.g. "The image" + ", a.jpg " + "has changed...".
std::string unsavedPromptText(TUnsavedContext context, TUnsavedPrompt prompt, const std::string& fileName,
                              const TranslateFn& translate) {
  switch (prompt) {
    case TUnsavedPrompt::None: return {};
    case TUnsavedPrompt::FastEdits:
      if (context == TUnsavedContext::Selection)
        return translate("The selected images have changed. Do you want to save your changes?");
      return translate("The selected images") + ", " + fileName + " " +
             translate("have changed. Do you want to save your changes?");
    case TUnsavedPrompt::ImageChanged:
      return translate("The image") + ", " + fileName + " " +
             translate("has changed. Do you want to save your changes?");
  }
  return {};
}

}  // namespace pictaro
