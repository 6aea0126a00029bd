// The unsaved-changes decisions of the selection handler and of Exit, and the crop frame.

#include <gtest/gtest.h>

#include "browse/Selection.h"

namespace pictaro {
namespace {

using C = TUnsavedContext;
using P = TUnsavedPrompt;
using A = TAnswer;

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
  for (const auto& c : cases)
    EXPECT_EQ(settleUnsavedChanges(c.context, c.fastEditPending, c.canUndo, c.cropPersist, c.answer), c.want) << c.what;
}

TEST(UnsavedChanges, QuestionsTranslatedPieceByPiece) {
  const TranslateFn mark = [](const std::string& english) { return "<" + english + ">"; };
  const std::string file = "/p/first.jpg";
  EXPECT_EQ(unsavedPromptText(C::Selection, P::ImageChanged, file, mark),
            "<The image>, /p/first.jpg <has changed. Do you want to save your changes?>");
  EXPECT_EQ(unsavedPromptText(C::Exit, P::ImageChanged, file, mark),
            "<The image>, /p/first.jpg <has changed. Do you want to save your changes?>");
  EXPECT_EQ(unsavedPromptText(C::Selection, P::FastEdits, file, mark),
            "<The selected images have changed. Do you want to save your changes?>");
  EXPECT_EQ(unsavedPromptText(C::Exit, P::FastEdits, file, mark),
            "<The selected images>, /p/first.jpg <have changed. Do you want to save your changes?>");
  EXPECT_EQ(unsavedPromptText(C::Selection, P::None, file, mark), "");
}

TEST(CropFrame, CentredSwappedForPortraitAndSquare) {
  const struct {
    const char* what;
    int width, height, cropWidth, cropHeight;
    TCropFrame want;
  } cases[] = {
      {"landscape", 4000, 3000, 1950, 1488, {1025, 756, 2975, 2244}},
      {"portrait", 3000, 4000, 1950, 1488, {756, 1025, 2244, 2975}},  // 1488 wide x 1950 high
      {"square", 2000, 2000, 1950, 1488, {256, 25, 1744, 1975}},
      {"odd margins", 2001, 1001, 100, 50, {950, 475, 1050, 525}},
      {"larger than the image", 1001, 800, 1950, 1488, {0, 0, 1001, 800}},
      {"larger, portrait", 801, 1000, 1950, 1488, {0, 0, 801, 1000}},
      {"wider only", 1000, 800, 1200, 100, {0, 350, 1000, 450}},
  };
  for (const auto& c : cases) EXPECT_EQ(placeCropFrame(c.width, c.height, c.cropWidth, c.cropHeight), c.want) << c.what;
}

TEST(CropFrame, UnclampedFrameTruncatesTowardZero) {
  EXPECT_EQ(centredCropFrame(1001, 800, 1950, 1488), (TCropFrame{-474, -344, 1476, 1144}));
}

TEST(CropFrame, ClampKeepsLeftTopInsideAndRightBottomOnTheEdge) {
  EXPECT_EQ(clampToImage({-5, -5, 10, 10}, 8, 6), (TCropFrame{0, 0, 8, 6}));
  EXPECT_EQ(clampToImage({9, 7, 12, 12}, 8, 6), (TCropFrame{7, 5, 8, 6}));
  EXPECT_EQ(clampToImage({2, 1, 5, 4}, 8, 6), (TCropFrame{2, 1, 5, 4}));
  EXPECT_EQ(clampToImage({3, 3, 9, 9}, 0, 0), (TCropFrame{0, 0, 0, 0}));
}

}  // namespace
}  // namespace pictaro
