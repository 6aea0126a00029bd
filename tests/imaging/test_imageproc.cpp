// The processing frame shared by every operation: format check, undo, selection write-back.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/ImageProc.h"
#include "imaging/TestSupport.h"

using namespace pictaro;

namespace {

const TIEPixelFormatSet k24Only{ie24RGB};

// A kernel that inverts every byte of every pixel of a 24-bit working bitmap.
void invert(TIEBitmap& b) {
  for (int y = 0; y < b.Height(); ++y)
    for (int i = 0; i < b.Width() * 3; ++i) b.Scanline(y)[i] = static_cast<std::uint8_t>(255 - b.Scanline(y)[i]);
}

std::uint8_t red(const TIEBitmap& b, int x, int y) { return b.Scanline(y)[3 * x + 2]; }

using Fixture = test::ProcFixture;

}  // namespace

TEST(Mask, RectanglesAndEllipsesJoinWithInclusiveBounds) {
  TIEMask m(20, 10);
  EXPECT_TRUE(m.IsEmpty());
  m.AddRect(2, 3, 5, 4);  // right and bottom exclusive
  EXPECT_FALSE(m.IsEmpty());
  EXPECT_EQ((std::array{m.X1(), m.Y1(), m.X2(), m.Y2()}), (std::array{2, 3, 4, 3}));
  m.AddEllipse(10, 0, 20, 10);
  EXPECT_EQ((std::array{m.X1(), m.Y1(), m.X2(), m.Y2()}), (std::array{2, 0, 19, 9}));
  // The ellipse rule: centre in, corners of its box out.
  EXPECT_TRUE(m.GetPixel(15, 5));
  EXPECT_FALSE(m.GetPixel(10, 0));
  EXPECT_FALSE(m.GetPixel(19, 9));
  EXPECT_FALSE(m.GetPixel(7, 3));  // between the two regions
  // Regions are clipped to the image.
  TIEMask c(4, 4);
  c.AddRect(-5, -5, 100, 2);
  EXPECT_EQ((std::array{c.X1(), c.Y1(), c.X2(), c.Y2()}), (std::array{0, 0, 3, 1}));
  c.Empty();
  EXPECT_TRUE(c.IsEmpty());
}

TEST(RegionFrame, WithoutSelectionEveryPixelChanges) {
  Fixture f(test::makeTestImage(9, 7));
  const TIEBitmap before = f.view.Bitmap.copy();
  ASSERT_TRUE(f.proc.RegionOperation(k24Only, "Invert", invert));
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(red(f.view.Bitmap, x, y), 255 - red(before, x, y));
  EXPECT_EQ(f.view.UpdateCount, 1);
}

TEST(RegionFrame, SelectionsWriteBackOnlySelectedPixels) {
  struct Case {
    const char* name;
    std::function<void(TIEBitmapView&)> select;
  };
  const Case cases[] = {
      {"circle", [](TIEBitmapView& v) { v.SelectEllipse(4, 4, 16, 16); }},
      {"two circles",
       [](TIEBitmapView& v) {
         v.SelectEllipse(0, 0, 8, 8);
         v.SelectEllipse(12, 10, 20, 18);
       }},
      {"rectangle", [](TIEBitmapView& v) { v.SelectRect(3, 5, 11, 6); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(test::makeTestImage(21, 19));
    f.view.Bitmap.AlphaChannel().Scanline(0)[0] = 10;
    c.select(f.view);
    const TIEBitmap before = f.view.Bitmap.copy();
    int kernelRuns = 0;
    int workW = 0, workH = 0;
    ASSERT_TRUE(f.proc.RegionOperation(k24Only, "Invert", [&](TIEBitmap& work) {
      ++kernelRuns;
      workW = work.Width(), workH = work.Height();
      invert(work);
      for (int y = 0; y < work.Height(); ++y)
        for (int x = 0; x < work.Width(); ++x) work.AlphaChannel().Scanline(y)[x] = 77;
    }));
    EXPECT_EQ(kernelRuns, 1);
    const TIEMask& m = f.view.Mask;
    // The kernel saw only the bounding box.
    EXPECT_EQ(workW, m.X2() - m.X1() + 1);
    EXPECT_EQ(workH, m.Y2() - m.Y1() + 1);
    for (int y = 0; y < 19; ++y)
      for (int x = 0; x < 21; ++x) {
        const bool in = m.GetPixel(x, y);
        ASSERT_EQ(red(f.view.Bitmap, x, y), in ? 255 - red(before, x, y) : red(before, x, y)) << x << "," << y;
        ASSERT_EQ(f.view.Bitmap.AlphaChannel().Scanline(y)[x], in ? 77 : before.AlphaChannelOrNull()->Scanline(y)[x]);
      }
  }
}

TEST(RegionFrame, OneBitImageBecomesColourEverywhere) {
  TIEBitmap bw(10, 4, ie1g);
  bw.setBit(1, 1, true);
  bw.setBit(8, 3, true);
  Fixture f(std::move(bw));
  f.view.SelectRect(0, 0, 5, 4);
  ASSERT_TRUE(f.proc.RegionOperation(k24Only, "Invert", invert));
  ASSERT_EQ(f.view.Bitmap.PixelFormat(), ie24RGB);
  EXPECT_EQ(red(f.view.Bitmap, 1, 1), 0);    // white, selected, inverted
  EXPECT_EQ(red(f.view.Bitmap, 0, 0), 255);  // black, selected, inverted
  EXPECT_EQ(red(f.view.Bitmap, 8, 3), 255);  // white outside the selection, converted only
  EXPECT_EQ(red(f.view.Bitmap, 7, 3), 0);
}

TEST(RegionFrame, UndoIsRecordedBeforeTheFormatCheck) {
  Fixture f(test::makeTestImage(4, 4, ie8g));
  f.proc.AutoConvertFormat = false;
  bool ran = false;
  EXPECT_FALSE(f.proc.RegionOperation(k24Only, "Invert", [&](TIEBitmap&) { ran = true; }));
  EXPECT_FALSE(ran);
  EXPECT_EQ(f.proc.UndoCount(), 1);
  EXPECT_EQ(f.proc.UndoCaption(0), "Invert");
  EXPECT_EQ(f.view.UpdateCount, 0);
}

TEST(WholeImageFrame, RecordsUndoAfterTheFormatCheckAndIgnoresTheSelection) {
  Fixture f(test::makeTestImage(6, 5, ie8g));
  f.proc.AutoConvertFormat = false;
  EXPECT_FALSE(f.proc.WholeImageOperation(k24Only, "Flip", [](TIEBitmap&) {}));
  EXPECT_EQ(f.proc.UndoCount(), 0);

  Fixture g(test::makeTestImage(6, 5));
  g.view.SelectRect(0, 0, 2, 2);
  int seenW = 0;
  ASSERT_TRUE(g.proc.WholeImageOperation(k24Only, "Resize", [&](TIEBitmap& image) {
    seenW = image.Width();
    image.allocate(3, 3, ie24RGB);
  }));
  EXPECT_EQ(seenW, 6);
  EXPECT_EQ(g.view.Bitmap.Width(), 3);
  EXPECT_EQ(g.proc.UndoCaption(0), "Resize");
  g.proc.Undo(false);
  EXPECT_EQ(g.view.Bitmap, test::makeTestImage(6, 5));
}

TEST(Undo, LimitsKeepTheNewestStates) {
  struct Case {
    int limit, operations, undos;
    int expectStateAfter;  // operations applied in the restored state; -1: the undo found nothing
  };
  // Each operation adds 1 to the top-left byte, so the byte counts the operations.
  const Case cases[] = {
      {1, 2, 1, 1},
      {1, 2, 2, -1},
      {5, 6, 5, 1},
      {5, 3, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "limit " << c.limit << ", " << c.operations << " operations, " << c.undos
                                    << " undos");
    Fixture f(TIEBitmap(3, 3, ie24RGB));
    f.proc.UndoLimit = c.limit;
    for (int i = 0; i < c.operations; ++i)
      f.proc.RegionOperation(k24Only, "Add", [](TIEBitmap& b) { ++b.Scanline(0)[0]; });
    bool found = true;
    for (int i = 0; i < c.undos; ++i) {
      found = f.proc.CanUndo();
      f.proc.Undo(false);  // the program's Undo: restore, then drop the entry
      f.proc.ClearUndo();
    }
    if (c.expectStateAfter < 0)
      EXPECT_FALSE(found);
    else
      EXPECT_EQ(f.view.Bitmap.Scanline(0)[0], c.expectStateAfter);
  }
}

TEST(Undo, TwoPixelRuleAndDisabledUndo) {
  for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 5}, std::pair{5, 1}}) {
    Fixture f(TIEBitmap(w, h, ie24RGB));
    EXPECT_TRUE(f.proc.RegionOperation(k24Only, "Invert", invert));  // processed...
    EXPECT_EQ(f.view.Bitmap.Scanline(0)[0], 255);
    EXPECT_FALSE(f.proc.CanUndo());  // ...but nothing recorded
  }
  Fixture g(TIEBitmap(4, 4, ie24RGB));
  g.proc.UndoLimit = 0;
  g.proc.RegionOperation(k24Only, "Invert", invert);
  EXPECT_EQ(g.proc.UndoCount(), 0);
  g.proc.Undo(false);  // nothing to restore, no crash
  g.proc.ClearUndo();
}

TEST(Undo, EntriesRestoreAcrossImagesAndKeepTheLayerIndex) {
  Fixture f(test::makeTestImage(5, 4));
  f.proc.SaveUndo(ieuImage);
  EXPECT_EQ(f.proc.UndoLayer(0), -1);
  EXPECT_EQ(f.proc.UndoSource(0), ieuImage);
  EXPECT_EQ(f.proc.UndoCaption(0), "");
  f.view.Bitmap = TIEBitmap(8, 8, ie8g);  // another image loaded
  f.proc.UndoAt(0);
  EXPECT_EQ(f.view.Bitmap, test::makeTestImage(5, 4));
  EXPECT_EQ(f.proc.UndoCount(), 1);  // restoring keeps the entry
  f.proc.UndoAt(3);                  // past the end: nothing
  f.proc.ClearAllUndo();
  EXPECT_FALSE(f.proc.CanUndo());

  // A view with layers gets the copy back into the layer the entry names.
  struct LayeredView : TIEBitmapView {
    TIEBitmap layers[2];
    int current = 1;
    int LayersCurrent() const override { return current; }
    int LayersCount() const override { return 2; }
    TIEBitmap* LayerBitmap(int i) override { return &layers[i]; }
    TIEBitmap* IEBitmap() override { return &layers[current]; }
  } layered;
  layered.layers[1] = test::makeTestImage(3, 3);
  TImageProc proc;
  proc.AttachedView = &layered;
  proc.SaveUndo();
  EXPECT_EQ(proc.UndoLayer(0), 1);
  layered.current = 0;
  proc.Undo();
  EXPECT_EQ(layered.layers[1], test::makeTestImage(3, 3));
  EXPECT_TRUE(layered.layers[0].empty());
}

TEST(Progress, RowsThenOneHundredThenFinish) {
  Fixture f(TIEBitmap(4, 4, ie24RGB));
  std::vector<int> seen;
  bool finished = false;
  f.proc.OnProgress = [&](TImageProc&, int p) { seen.push_back(p); };
  f.proc.OnFinishWork = [&](TImageProc&) {
    finished = true;
    EXPECT_EQ(seen.back(), 100);
  };
  f.proc.RegionOperation(k24Only, "Rows", [&](TIEBitmap& b) {
    for (int y = 0; y < b.Height(); ++y) f.proc.Progress(y + 1, b.Height());
  });
  EXPECT_EQ(seen, (std::vector<int>{25, 50, 75, 100, 100}));
  EXPECT_TRUE(finished);
}

TEST(CheckFormat, AnswersAndConverts) {
  Fixture f(test::makeTestImage(3, 2, ie8g));
  EXPECT_TRUE(f.proc.CheckFormat({}));
  EXPECT_TRUE(f.proc.CheckFormat({ie8g, ie24RGB}));
  EXPECT_EQ(f.view.Bitmap.PixelFormat(), ie8g);
  f.proc.AutoConvertFormat = false;
  EXPECT_FALSE(f.proc.CheckFormat({ie24RGB}));
  f.proc.AutoConvertFormat = true;
  EXPECT_TRUE(f.proc.CheckFormat({ie24RGB, ieCMYK}));  // ie8g prefers ie24RGB to ieCMYK
  EXPECT_EQ(f.view.Bitmap.PixelFormat(), ie24RGB);
  TImageProc detached;
  EXPECT_FALSE(detached.MakeConsistentBitmap({}));
}

TEST(PreviewDialogFrame, OneByOneOpensNothingAndOtherImagesWorkOnTheSelectionBox) {
  Fixture tiny(TIEBitmap(1, 1, ie24RGB));
  EXPECT_FALSE(tiny.proc.PreviewDialogOperation("Effects", invert));
  EXPECT_EQ(tiny.view.Bitmap.Scanline(0)[0], 0);

  Fixture line(TIEBitmap(1, 3, ie24RGB));  // one pixel wide is enough for a dialog
  EXPECT_TRUE(line.proc.PreviewDialogOperation("Effects", invert));
  EXPECT_EQ(line.view.Bitmap.Scanline(2)[0], 255);

  Fixture gray(test::makeTestImage(6, 4, ie8g));
  gray.view.SelectRect(1, 1, 3, 3);
  int w = 0;
  EXPECT_TRUE(gray.proc.PreviewDialogOperation("Effects", [&](TIEBitmap& work) {
    w = work.Width();
    EXPECT_EQ(work.PixelFormat(), ie8g);  // no conversion: kernels decide what they handle
  }));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(gray.proc.UndoCaption(0), "Effects");
}

// A dialog that computed its result on its own copy hands it over: the image and the undo list
// come out as the kernel frames leave them, and an undo brings the picture back, with and without a
// selection, with undo off, and with the list full.
TEST(PreviewDialogFrame, HandedOverResultMatchesTheKernelFrames) {
  struct Setup {
    const char* name;
    bool select;
    bool autoUndo;
    int limit;
    int earlier;
  };
  const Setup setups[] = {
      {"whole picture", false, true, 2, 1},
      {"selection", true, true, 2, 1},
      {"full list", false, true, 1, 1},
      {"no undo", false, false, 1, 0},
      {"selection, no undo", true, false, 1, 0},
  };
  for (const Setup& s : setups) {
    SCOPED_TRACE(s.name);
    auto make = [&] {
      auto f = std::make_unique<Fixture>(test::makeTestImage(9, 7));
      f->proc.AutoUndo = s.autoUndo;
      f->proc.UndoLimit = s.limit;
      for (int i = 0; i < s.earlier; ++i) f->proc.SaveUndoCaptioned("earlier");
      if (s.select) f->view.SelectRect(2, 1, 6, 5);
      return f;
    };
    const auto same = [](Fixture& a, Fixture& b) {
      EXPECT_TRUE(a.view.Bitmap == b.view.Bitmap);
      ASSERT_EQ(a.proc.UndoCount(), b.proc.UndoCount());
      for (int i = 0; i < a.proc.UndoCount(); ++i) EXPECT_EQ(a.proc.UndoCaption(i), b.proc.UndoCaption(i));
      EXPECT_EQ(a.view.UpdateCount, b.view.UpdateCount);
      if (a.proc.CanUndo()) {
        a.proc.Undo();
        b.proc.Undo();
        EXPECT_TRUE(a.view.Bitmap == b.view.Bitmap);
      }
    };

    auto byKernel = make(), handed = make();
    ASSERT_TRUE(byKernel->proc.PreviewDialogOperation("Effects", invert));
    TIEBitmap result;
    int x1, y1, x2, y2;
    const TIEMask* mask = nullptr;
    handed->proc.GetReSel(x1, y1, x2, y2, mask);
    result.allocate(x2 - x1, y2 - y1, ie24RGB);
    result.copyRect(handed->view.Bitmap, x1, y1, x2 - x1, y2 - y1, 0, 0);
    invert(result);
    ASSERT_TRUE(handed->proc.PreviewDialogResult("Effects", std::move(result)));
    same(*byKernel, *handed);

    // The whole picture replaced by one of another size, the selection left aside.
    auto turned = make(), replaced = make();
    const TIEBitmap other = test::makeTestImage(4, 11);
    ASSERT_TRUE(turned->proc.WholeImageOperation({}, "Rotate", [&](TIEBitmap& b) { b = other.copy(); }));
    ASSERT_TRUE(replaced->proc.ReplaceImage("Rotate", other.copy()));
    same(*turned, *replaced);
  }

  // A result that does not fit the selection's box changes nothing.
  Fixture f(test::makeTestImage(9, 7));
  f.view.SelectRect(2, 1, 6, 5);
  const TIEBitmap before = f.view.Bitmap.copy();
  EXPECT_FALSE(f.proc.PreviewDialogResult("Effects", TIEBitmap(9, 7, ie24RGB)));
  EXPECT_FALSE(f.proc.PreviewDialogResult("Effects", TIEBitmap(4, 4, ie8g)));
  EXPECT_TRUE(f.view.Bitmap == before);
  EXPECT_EQ(f.proc.UndoCount(), 0);
}

// A kernel that throws after changing its working bitmap leaves the undo list as it was, for
// every entry point of the frame and every way undo can be set up; while undo is on, the image
// and its format too.
TEST(FrameFailure, ThrowingKernelLeavesImageAndUndoAsTheyWere) {
  using Entry = std::function<void(TImageProc&, const std::function<void(TIEBitmap&)>&)>;
  const std::pair<const char*, Entry> entries[] = {
      {"region", [](TImageProc& p, const auto& k) { p.RegionOperation(k24Only, "R", k); }},
      {"whole", [](TImageProc& p, const auto& k) { p.WholeImageOperation(k24Only, "W", k); }},
      {"whole, new size",
       [](TImageProc& p, const auto& k) {
         p.WholeImageOperation(k24Only, "W", [&](TIEBitmap& b) {
           b = TIEBitmap(3, 2, ie24RGB);
           k(b);
         });
       }},
      {"preview dialog", [](TImageProc& p, const auto& k) { p.PreviewDialogOperation("P", k); }},
  };
  struct Setup {
    const char* name;
    TIEPixelFormat format;
    bool select;
    bool autoUndo;
    int limit;
    int earlier;  // entries recorded before the operation
    int height = 6;
  };
  const Setup setups[] = {
      {"full list of one", ie24RGB, false, true, 1, 1},
      {"list with room", ie24RGB, false, true, 3, 1},
      {"full list of three", ie24RGB, true, true, 3, 3},
      {"selection, empty list", ie24RGB, true, true, 1, 0},
      {"converted", ie8g, false, true, 1, 1},
      {"converted, selection", ie8g, true, true, 2, 2},
      {"too low for an entry", ie8g, false, true, 1, 0, 1},
      {"no undo", ie24RGB, false, false, 1, 1},
      {"no undo, selection", ie8g, true, false, 1, 0},
      {"undo disabled", ie8g, false, true, 0, 0},
  };
  // Every byte changed, whatever the format of the working bitmap.
  const auto scramble = [](TIEBitmap& b) {
    for (std::size_t i = 0; i < b.byteCount(); ++i) b.bits()[i] = static_cast<std::uint8_t>(~b.bits()[i]);
  };
  const auto failing = [&](TIEBitmap& b) {
    scramble(b);
    b.AlphaChannel();
    throw std::runtime_error("kernel failed");
  };
  for (const auto& [entryName, run] : entries)
    for (const Setup& s : setups) {
      SCOPED_TRACE(std::string(entryName) + ", " + s.name);
      Fixture f(test::makeTestImage(8, s.height, s.format));
      f.proc.UndoLimit = s.limit;
      std::vector<TIEBitmap> states;  // what each earlier entry holds, oldest first
      for (int i = 0; i < s.earlier; ++i) {
        f.proc.SaveUndoCaptioned("earlier " + std::to_string(i));
        states.push_back(f.view.Bitmap.copy());
        scramble(f.view.Bitmap);
      }
      f.proc.AutoUndo = s.autoUndo;
      if (s.select) f.view.SelectEllipse(1, 1, 7, s.height - 1);
      const TIEBitmap before = f.view.Bitmap.copy();
      const int updates = f.view.UpdateCount;
      int finished = 0;
      f.proc.OnFinishWork = [&](TImageProc&) { ++finished; };

      EXPECT_THROW(run(f.proc, failing), std::runtime_error);

      if (s.autoUndo && s.limit > 0) {
        EXPECT_TRUE(f.view.Bitmap == before);
        EXPECT_FALSE(f.view.Bitmap.HasAlphaChannel());
      }
      EXPECT_EQ(f.view.UpdateCount, updates);
      EXPECT_EQ(finished, 0);
      ASSERT_EQ(f.proc.UndoCount(), s.earlier);
      for (int i = 0; i < s.earlier; ++i) {
        EXPECT_EQ(f.proc.UndoCaption(s.earlier - 1 - i), "earlier " + std::to_string(i));
        f.proc.UndoAt(s.earlier - 1 - i);
        EXPECT_TRUE(f.view.Bitmap == states[i]) << "entry " << i;
      }
      // The frame still works after a failure, and records as before.
      f.view.Bitmap = before.copy();
      f.proc.AutoUndo = true;
      EXPECT_TRUE(f.proc.RegionOperation(k24Only, "after", invert));
      if (s.limit > 0 && s.height >= 2) {
        EXPECT_EQ(f.proc.UndoCaption(0), "after");
      }
    }
}
