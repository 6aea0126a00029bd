// The unsaved-changes decisions of the selection handler and of Exit, and their questions.

#include <gtest/gtest.h>

#include "editing/UnsavedChanges.h"

namespace pictaro {
namespace {

using C = TUnsavedContext;
using P = TUnsavedPrompt;
using A = TAnswer;

// In every row except "nothing to save", the undo store is cleared. Cancel acts like No. Pending
// fast edits win over an undoable image change. Only a persisting crop frame in the selection
// context keeps the selection: with the same flags, Exit still removes it.
TEST(UnsavedChanges, DecisionsByStateAndAnswer) {
  const struct {
    const char* what;
    C context;
    bool fastEditPending, canUndo, cropPersist;
    A answer;
    TUnsavedDecision want;  // prompt, saveFastEdits, saveImage, resetFastEdits, clearUndo, removeSelection
  } cases[] = {
      {"nothing to save", C::Selection, false, false, false, A::Yes, {P::None, false, false, false, false, false}},
      {"image Yes saves", C::Selection, false, true, false, A::Yes, {P::ImageChanged, false, true, false, true, false}},
      {"image No discards",
       C::Selection,
       false,
       true,
       true,
       A::No,
       {P::ImageChanged, false, false, false, true, false}},
      {"closed box discards",
       C::Selection,
       false,
       true,
       false,
       A::Cancel,
       {P::ImageChanged, false, false, false, true, false}},
      {"fast edits win, Yes", C::Selection, true, true, false, A::Yes, {P::FastEdits, true, false, true, true, true}},
      {"fast edits No discards",
       C::Selection,
       true,
       true,
       false,
       A::No,
       {P::FastEdits, false, false, true, true, true}},
      {"frame persists", C::Selection, true, false, true, A::No, {P::FastEdits, false, false, true, true, false}},
      {"exit fast edits win", C::Exit, true, true, true, A::Yes, {P::FastEdits, true, false, true, true, true}},
      {"exit fast edits No", C::Exit, true, false, true, A::No, {P::FastEdits, false, false, true, true, true}},
      {"exit image Yes", C::Exit, false, true, false, A::Yes, {P::ImageChanged, false, true, false, true, false}},
      {"exit image No", C::Exit, false, true, false, A::No, {P::ImageChanged, false, false, false, true, false}},
  };
  // The row's label names the failing case.
  for (const auto& c : cases)
    EXPECT_EQ(settleUnsavedChanges(c.context, c.fastEditPending, c.canUndo, c.cropPersist, c.answer), c.want) << c.what;
}

TEST(UnsavedChanges, QuestionsTranslatedPieceByPiece) {
  // Each piece passed through the translator comes back wrapped in <>, which shows which pieces
  // are translated and that the file name is not.
  const TranslateFn mark = [](const std::string& english) { return "<" + english + ">"; };
  const std::string file = "/p/first.jpg";
  EXPECT_EQ(unsavedPromptText(C::Selection, P::ImageChanged, file, mark),
            "<The image>, /p/first.jpg <has changed. Do you want to save your changes?>");
  EXPECT_EQ(unsavedPromptText(C::Exit, P::ImageChanged, file, mark),
            "<The image>, /p/first.jpg <has changed. Do you want to save your changes?>");
  // For fast edits, the selection context names no file, while Exit does.
  EXPECT_EQ(unsavedPromptText(C::Selection, P::FastEdits, file, mark),
            "<The selected images have changed. Do you want to save your changes?>");
  EXPECT_EQ(unsavedPromptText(C::Exit, P::FastEdits, file, mark),
            "<The selected images>, /p/first.jpg <have changed. Do you want to save your changes?>");
  // With no prompt the text is empty.
  EXPECT_EQ(unsavedPromptText(C::Selection, P::None, file, mark), "");
}

}  // namespace
}  // namespace pictaro
