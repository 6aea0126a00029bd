#pragma once
// TImageProc: runs image operations on the image of an attached view, inside one frame that
// every operation shares: pixel-format check with automatic conversion, undo recording, work on
// the selection's bounding box written back through the selection mask, progress and the view's
// refresh. Operations supply only their kernel. Single-threaded: the caller's thread.
//
// Failure: when the kernel, the format conversion or the write-back of an operation run through
// RegionOperation, WholeImageOperation or PreviewDialogOperation throws, the frame puts the
// image and the undo list back as they were before the call (no Update, no finish events) and
// lets the exception through. An operation needs no handling of its own for that. The image
// comes back from the operation's own undo entry; with undo switched off (AutoUndo false or
// UndoLimit 0) the caller has declined keeping the previous image, so the frame keeps no copy
// either and only the undo list is put back.

#include <functional>
#include <string>
#include <vector>

#include "imaging/IEBitmap.h"
#include "imaging/IEMask.h"

namespace pictaro {

enum TIEUndoSource {
  ieuUnknown = 0,
  ieuImage = 1,
  ieuSelection = 2,
  ieuObject = 3,
  ieuLayer = 4,
  ieuFullLayer = 5,
  ieuObjectsAndLayers = 6,
};

// What a processing object needs of the view it is attached to. The image view of the window
// implements it; TIEBitmapView is the window-less version.
class IEAttachedView {
 public:
  virtual ~IEAttachedView() = default;
  // The image shown; null when the view has none.
  virtual TIEBitmap* IEBitmap() = 0;
  // The selection; null or empty when nothing is selected.
  virtual const TIEMask* SelectionMask() const = 0;
  virtual TRGB Background() const = 0;
  // The current layer, -1 when the view has no layers.
  virtual int LayersCurrent() const { return -1; }
  virtual int LayersCount() const { return 0; }
  virtual TIEBitmap* LayerBitmap(int /*index*/) { return IEBitmap(); }
  // The image changed: repaint and raise the image-change notice.
  virtual void Update() = 0;
};

// A view with no window: owns a bitmap, a selection and a background colour.
class TIEBitmapView : public IEAttachedView {
 public:
  TIEBitmap Bitmap;
  TIEMask Mask;  // sized to the bitmap by Select(); empty means no selection
  // The main preview shows the button-shadow gray behind the image; a window-less view the same.
  TRGB BackgroundColor{160, 160, 160};
  int UpdateCount = 0;

  TIEBitmap* IEBitmap() override { return &Bitmap; }
  const TIEMask* SelectionMask() const override { return &Mask; }
  TRGB Background() const override { return BackgroundColor; }
  void Update() override { ++UpdateCount; }

  // Adds a rectangle or ellipse [left, right) x [top, bottom) to the selection.
  void SelectRect(int left, int top, int right, int bottom);
  void SelectEllipse(int left, int top, int right, int bottom);
  void DeSelect() { Mask.Empty(); }

 private:
  void fitMask();
};

// The working area of a region operation.
struct TIEProcessingRegion {
  TIEBitmap* bitmap = nullptr;         // the image itself, or the copy of the selection's box
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the box in image pixels, right and bottom exclusive
  const TIEMask* mask = nullptr;       // the selection, null when the whole image is worked on
  TIEBitmap copy;                      // owns the working copy when there is a selection
};

class TImageProc {
 public:
  using ProgressEvent = std::function<void(TImageProc& sender, int percent)>;
  using FinishWorkEvent = std::function<void(TImageProc& sender)>;

  IEAttachedView* AttachedView = nullptr;
  bool AutoUndo = true;
  int UndoLimit = 1;
  bool AutoConvertFormat = true;
  ProgressEvent OnProgress;
  FinishWorkEvent OnFinishWork;

  // The processed bitmap; null without a view or image.
  TIEBitmap* Bitmap() const;

  bool MakeConsistentBitmap(TIEPixelFormatSet accepted);
  bool CheckFormat(TIEPixelFormatSet accepted);
  // The rectangle to process (right and bottom exclusive) and the selection, null when there is
  // no selection.
  void GetReSel(int& x1, int& y1, int& x2, int& y2, const TIEMask*& mask) const;

  // Region frame: records undo, checks the format, prepares the working bitmap. False when the
  // operation must end without change (no image, format not acceptable).
  bool BeginImageProcessing(TIEPixelFormatSet accepted, const std::string& undoCaption, TIEProcessingRegion& region);
  // Writes the working copy back through the mask, then Update and DoFinishWork.
  void EndImageProcessing(TIEProcessingRegion& region);

  // A region operation: kernel(TIEBitmap& work) processes all of `work`. Returns whether it ran.
  template <class Kernel>
  bool RegionOperation(TIEPixelFormatSet accepted, const std::string& undoCaption, Kernel&& kernel) {
    Frame frame(*this);
    TIEProcessingRegion region;
    if (!BeginImageProcessing(accepted, undoCaption, region)) return frame.commit(false);
    kernel(*region.bitmap);
    writeBack(region);
    frame.commit(true);
    finish();
    return true;
  }

  // A whole-image operation: format check, then undo, then kernel(TIEBitmap& image) changes the
  // whole bitmap (it may replace it, for example with another size), then Update and
  // DoFinishWork. The selection plays no part.
  template <class Kernel>
  bool WholeImageOperation(TIEPixelFormatSet accepted, const std::string& undoCaption, Kernel&& kernel) {
    Frame frame(*this);
    // The undo entry comes after the format check and so holds the converted image: the frame
    // keeps the original itself when a conversion is due or the image is too small for an entry.
    const TIEBitmap* image = Bitmap();
    const bool converts = image && !accepted.empty() && !accepted.contains(image->PixelFormat());
    if (undoOn() && (converts || !willRecordUndo())) frame.keepOriginal();
    if (!MakeConsistentBitmap(accepted)) return frame.commit(false);
    if (AutoUndo) SaveUndoCaptioned(undoCaption, ieuImage);
    kernel(*Bitmap());
    frame.commit(true);
    finish();
    return true;
  }

  // What the colour-adjustment and effect preview dialogs do on OK: nothing for a 1 x 1 image
  // (no dialog opens for it); otherwise one undo entry of the whole image, then kernel(work)
  // on a copy of the selection's bounding box (or on the whole image), written back through the
  // mask. No format conversion: the kernels themselves leave formats they do not handle alone.
  template <class Kernel>
  bool PreviewDialogOperation(const std::string& undoCaption, Kernel&& kernel) {
    const TIEBitmap* image = Bitmap();
    if (!image || image->empty() || (image->Width() < 2 && image->Height() < 2)) return false;
    Frame frame(*this);
    TIEProcessingRegion region;
    if (!BeginImageProcessing({}, undoCaption, region)) return frame.commit(false);
    kernel(*region.bitmap);
    writeBack(region);
    frame.commit(true);
    finish();
    return true;
  }

  // OK of a preview dialog that computed its result on its own copy of the picture: one undo
  // entry, then the result written in, as the two frames above do with a kernel that hands the
  // result over. ReplaceImage puts `result` in place of the whole image (it may have another
  // size; the selection plays no part). PreviewDialogResult writes it through the selection mask
  // into the selection's box (`result` has the box's size and the image's pixel format), or without a selection in place of
  // the whole image. Where the whole image is replaced, the image as it was moves into the undo
  // entry instead of being copied. False, changing nothing, when there is no image or a
  // selection's box does not match `result`.
  bool ReplaceImage(const std::string& undoCaption, TIEBitmap&& result);
  bool PreviewDialogResult(const std::string& undoCaption, TIEBitmap&& result);

  void Update();
  // How many times the image has changed through this object: every operation that ran and
  // every undo counts one, whatever it did. Callers compare two readings to learn whether the
  // image changed between them without each operation having to report itself.
  unsigned long ChangeCount() const { return m_changeCount; }
  void DoFinishWork();
  // For kernels: reports row `done` of `total` as a whole percentage, when a handler is set.
  void Progress(int done, int total);

  void SaveUndo(TIEUndoSource source = ieuImage);
  void SaveUndoCaptioned(const std::string& caption, TIEUndoSource source = ieuImage);
  void Undo(bool saveRedo = false) { UndoAt(0, saveRedo); }
  // Restores entry `index` counted from the newest (0) without removing it.
  void UndoAt(int index, bool saveRedo = false);
  void ClearUndo();
  void ClearAllUndo() { m_undo.clear(); }
  bool CanUndo() const { return !m_undo.empty(); }
  int UndoCount() const { return static_cast<int>(m_undo.size()); }
  // Caption and source of entry `index` counted from the newest; empty / ieuUnknown past the end.
  std::string UndoCaption(int index) const;
  TIEUndoSource UndoSource(int index) const;
  int UndoLayer(int index) const;

 private:
  struct UndoEntry {
    TIEBitmap image;
    int layer = -1;
    TIEUndoSource source = ieuImage;
    std::string caption;
    unsigned long serial = 0;  // order of recording, to tell which frame recorded it
  };

  // One operation's frame: holds what it takes to put the image and the undo list back when
  // the operation throws. The undo entry the operation records already holds the image as it
  // was, so the frame copies the image itself only when asked to (keepOriginal) and no such
  // entry exists yet. Entries that recording pushed out of a full list wait here until commit.
  class Frame {
   public:
    explicit Frame(TImageProc& proc);
    ~Frame();  // rolls back unless committed
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // Copies the image as it is now, unless an undo entry of this frame already holds it.
    // Asked for only while undo is on: it costs as much as the entry it stands in for.
    void keepOriginal();
    // The operation got through; returns `ran` for the caller's convenience.
    bool commit(bool ran) noexcept;

   private:
    friend class TImageProc;
    TImageProc& m_proc;
    Frame* m_outer;
    unsigned long m_firstSerial;  // entries from this serial on are the frame's own
    bool m_committed = false;
    bool m_hasOriginal = false;
    TIEBitmap m_original;
    std::vector<UndoEntry> m_evicted;  // pushed out of the list while the frame ran
  };

  const UndoEntry* entryFromNewest(int index) const;
  // Records an undo entry of the image as it is now, as SaveUndo does; with `take` the entry takes
  // the image itself and leaves the bitmap empty.
  void recordUndo(TIEUndoSource source, const std::string& caption, bool take);
  // Whether SaveUndoCaptioned would record an entry for the image as it is now.
  bool willRecordUndo() const;
  // Whether operations record undo at all.
  bool undoOn() const { return AutoUndo && UndoLimit > 0; }
  // The halves of EndImageProcessing: the write-back through the mask, then Update and the
  // finish events.
  void writeBack(TIEProcessingRegion& region);
  void finish();

  std::vector<UndoEntry> m_undo;  // oldest first
  unsigned long m_nextSerial = 0;
  Frame* m_frame = nullptr;  // the innermost running frame
  unsigned long m_changeCount = 0;
};

}  // namespace pictaro
