/*
 * Runs operations on the attached view's bitmap, limited to the selection, and keeps the undo list
 * they fill. BeginImageProcessing records undo, converts the pixel format and, when a fitting mask
 * exists, hands out a copy of its bounding box. EndImageProcessing writes the masked pixels of
 * that copy back and tells the view. Frame is a scope guard chained through m_frame: unless
 * committed, its destructor puts the image back, removes the entries added since it began and
 * restores older ones the limit pushed out. Entries carry rising serials, with the newest at the
 * back.
 */
#include "imaging/ImageProc.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "imaging/PixelConvert.h"

namespace pictaro {

namespace {

// Copies the working pixels back into the image where the mask is set; everything else, also
// inside the box, keeps its value.
void writeBackThroughMask(const TIEBitmap& work, TIEBitmap& image, int x1, int y1, const TIEMask& mask) {
  const int bpp = image.BitsPerPixel();
  const int w = work.Width();
  for (int y = 0; y < work.Height(); ++y) {
    // The mask covers the whole image, so its row is offset by x1 to line up with the copy.
    const std::uint8_t* m = mask.Row(y1 + y) + x1;
    // Byte formats copy each run of set mask bytes with one memcpy. With 3 bytes per pixel, mask 0
    // 1 1 0 1 copies bytes 3..8 and then 12..14.
    if (bpp % 8 == 0) {
      const int bytes = bpp / 8;
      const std::uint8_t* src = work.Scanline(y);
      std::uint8_t* dst = image.Scanline(y1 + y) + static_cast<std::size_t>(x1) * bytes;
      int x = 0;
      while (x < w) {
        while (x < w && !m[x]) ++x;
        const int start = x;
        while (x < w && m[x]) ++x;
        if (x > start)
          std::memcpy(dst + static_cast<std::size_t>(start) * bytes, src + static_cast<std::size_t>(start) * bytes,
                      static_cast<std::size_t>(x - start) * bytes);
      }
    } else {
      for (int x = 0; x < w; ++x)
        if (m[x]) image.setBit(x1 + x, y1 + y, work.getBit(x, y));
    }
  }
}

}  // namespace

void TIEBitmapView::fitMask() {
  // The mask is rebuilt, and so emptied, only when the image size changed; otherwise new shapes
  // join the current selection.
  if (Mask.Width() != Bitmap.Width() || Mask.Height() != Bitmap.Height())
    Mask.allocate(Bitmap.Width(), Bitmap.Height());
}

void TIEBitmapView::SelectRect(int left, int top, int right, int bottom) {
  fitMask();
  Mask.AddRect(left, top, right, bottom);
}

void TIEBitmapView::SelectEllipse(int left, int top, int right, int bottom) {
  fitMask();
  Mask.AddEllipse(left, top, right, bottom);
}

TIEBitmap* TImageProc::Bitmap() const { return AttachedView ? AttachedView->IEBitmap() : nullptr; }

bool TImageProc::MakeConsistentBitmap(TIEPixelFormatSet accepted) {
  TIEBitmap* bitmap = Bitmap();
  if (!bitmap || bitmap->empty()) return false;
  return CheckFormat(accepted);
}

bool TImageProc::CheckFormat(TIEPixelFormatSet accepted) {
  TIEBitmap* bitmap = Bitmap();
  // An empty set accepts any format and returns true even without a bitmap; MakeConsistentBitmap
  // checks the bitmap first.
  if (accepted.empty()) return true;
  if (!bitmap) return false;
  if (accepted.contains(bitmap->PixelFormat())) return true;
  if (!AutoConvertFormat) return false;
  const TIEPixelFormat target = IEPreferredFormat(bitmap->PixelFormat(), accepted);
  if (target == ienull) return false;
  IEConvertPixelFormat(*bitmap, target);
  return bitmap->PixelFormat() == target;
}

void TImageProc::GetReSel(int& x1, int& y1, int& x2, int& y2, const TIEMask*& mask) const {
  const TIEBitmap* bitmap = Bitmap();
  x1 = y1 = 0;
  x2 = bitmap ? bitmap->Width() : 0;
  y2 = bitmap ? bitmap->Height() : 0;
  mask = AttachedView ? AttachedView->SelectionMask() : nullptr;
  if (mask && mask->IsEmpty()) mask = nullptr;
  // A mask left over from an image of another size cannot describe this one.
  if (mask && bitmap && (mask->Width() != bitmap->Width() || mask->Height() != bitmap->Height())) mask = nullptr;
  if (mask) {
    x1 = mask->X1();
    y1 = mask->Y1();
    // The mask box is inclusive and the region half-open, so X1 = 2 and X2 = 5 give x1 = 2 and x2
    // = 6, four pixels wide.
    x2 = mask->X2() + 1;
    y2 = mask->Y2() + 1;
  }
}

bool TImageProc::BeginImageProcessing(TIEPixelFormatSet accepted, const std::string& undoCaption,
                                      TIEProcessingRegion& region) {
  // The entry is taken before the format conversion below, so Undo brings back the pixels in their
  // first format.
  if (AutoUndo) SaveUndoCaptioned(undoCaption, ieuImage);
  // An image too small for an entry: the running frame keeps it before the conversion.
  if (m_frame && undoOn()) m_frame->keepOriginal();
  if (!MakeConsistentBitmap(accepted)) return false;
  TIEBitmap& image = *Bitmap();
  GetReSel(region.x1, region.y1, region.x2, region.y2, region.mask);
  if (!region.mask) {
    region.bitmap = &image;
    return true;
  }
  const int w = region.x2 - region.x1, h = region.y2 - region.y1;
  // The copy gets the palette and, if the image has one, the alpha of the box, so the operation
  // sees the same colours and transparency as in place.
  region.copy.allocate(w, h, image.PixelFormat());
  region.copy.Palette() = image.Palette();
  region.copy.copyRect(image, region.x1, region.y1, w, h, 0, 0);
  if (const TIEBitmap* alpha = image.AlphaChannelOrNull())
    region.copy.AlphaChannel().copyRect(*alpha, region.x1, region.y1, w, h, 0, 0);
  region.bitmap = &region.copy;
  return true;
}

void TImageProc::EndImageProcessing(TIEProcessingRegion& region) {
  writeBack(region);
  finish();
}

void TImageProc::writeBack(TIEProcessingRegion& region) {
  TIEBitmap* image = Bitmap();
  // Only a masked copy needs writing back; without a mask the operation worked on the image
  // itself.
  if (image && region.mask && region.bitmap == &region.copy) {
    writeBackThroughMask(region.copy, *image, region.x1, region.y1, *region.mask);
    // AlphaChannel creates an opaque alpha on the image if it had none, before the selected values
    // go in.
    if (const TIEBitmap* alpha = region.copy.AlphaChannelOrNull())
      writeBackThroughMask(*alpha, image->AlphaChannel(), region.x1, region.y1, *region.mask);
    region.copy.clear();
  }
  region.bitmap = nullptr;
}

void TImageProc::finish() {
  Update();
  DoFinishWork();
}

TImageProc::Frame::Frame(TImageProc& proc) : m_proc(proc), m_outer(proc.m_frame), m_firstSerial(proc.m_nextSerial) {
  proc.m_frame = this;
}

void TImageProc::Frame::keepOriginal() {
  if (m_hasOriginal) return;
  // If the newest entry is this frame's own, it already holds the image from before the change and
  // no copy is needed.
  const bool ownEntry = !m_proc.m_undo.empty() && m_proc.m_undo.back().serial >= m_firstSerial;
  if (ownEntry) return;
  const TIEBitmap* image = m_proc.Bitmap();
  if (!image) return;
  m_original = image->copy();
  m_hasOriginal = true;
}

bool TImageProc::Frame::commit(bool ran) noexcept {
  m_committed = true;
  return ran;
}

TImageProc::Frame::~Frame() {
  m_proc.m_frame = m_outer;
  auto& undo = m_proc.m_undo;
  if (m_committed) {
    // An enclosing frame may still fail and then needs what this one pushed out.
    if (m_outer)
      for (UndoEntry& e : m_evicted) m_outer->m_evicted.push_back(std::move(e));
    return;
  }
  const auto own = [this](const UndoEntry& e) { return e.serial >= m_firstSerial; };
  // The image as it was: the frame's copy, else its first entry, which was recorded before
  // anything changed.
  UndoEntry* first = nullptr;
  // Both lists are searched because the limit may have pushed the frame's first entry out.
  for (auto* list : {&undo, &m_evicted})
    for (UndoEntry& e : *list)
      if (own(e) && (!first || e.serial < first->serial)) first = &e;
  if (TIEBitmap* image = m_proc.Bitmap()) {
    if (m_hasOriginal)
      *image = std::move(m_original);
    else if (first)
      *image = std::move(first->image);
  }
  // The list was this long before and has not shrunk its storage since, so putting the
  // pushed-out entries back allocates nothing.
  while (!undo.empty() && own(undo.back())) undo.pop_back();
  // Own entries in the live list were the newest and are popped above; own evicted ones are
  // dropped too, as they are newer than the image being restored.
  std::erase_if(m_evicted, own);
  std::sort(m_evicted.begin(), m_evicted.end(),
            [](const UndoEntry& a, const UndoEntry& b) { return a.serial < b.serial; });
  // Evicted entries are older than all remaining ones, so sorted by serial they go back at the
  // front, where the limit took them from.
  undo.insert(undo.begin(), std::make_move_iterator(m_evicted.begin()), std::make_move_iterator(m_evicted.end()));
}

void TImageProc::Update() {
  // Every change of the image reaches the view through here, the frame's and Undo's alike.
  ++m_changeCount;
  if (AttachedView) AttachedView->Update();
}

void TImageProc::DoFinishWork() {
  if (OnProgress) OnProgress(*this, 100);
  if (OnFinishWork) OnFinishWork(*this);
}

void TImageProc::Progress(int done, int total) {
  // The product is taken in 64 bits. done = 50 of total = 200 reports 25, and a zero total reports
  // nothing.
  if (OnProgress && total > 0) OnProgress(*this, static_cast<int>(static_cast<long long>(done) * 100 / total));
}

void TImageProc::SaveUndo(TIEUndoSource source) { recordUndo(source, {}, false); }

void TImageProc::recordUndo(TIEUndoSource source, const std::string& caption, bool take) {
  if (UndoLimit <= 0) return;
  if (!MakeConsistentBitmap({})) return;
  TIEBitmap& image = *Bitmap();
  // Images under 2 pixels on a side are never recorded, the same test willRecordUndo makes.
  if (image.Width() < 2 || image.Height() < 2) return;
  UndoEntry entry;
  // With take, the image is moved into the entry and left for the caller to replace.
  entry.image = take ? std::move(image) : image.copy();
  entry.layer = AttachedView ? AttachedView->LayersCurrent() : -1;
  entry.source = source;
  entry.caption = caption;
  entry.serial = m_nextSerial++;
  // The oldest entries leave from the front until one slot is free, and under a frame they are
  // handed to it so a rollback can restore them. With UndoLimit 3 and three entries, one goes, and
  // the new one makes three again.
  while (static_cast<int>(m_undo.size()) >= UndoLimit) {
    if (m_frame) m_frame->m_evicted.push_back(std::move(m_undo.front()));
    m_undo.erase(m_undo.begin());
  }
  m_undo.push_back(std::move(entry));
}

bool TImageProc::willRecordUndo() const {
  const TIEBitmap* image = Bitmap();
  return image && image->Width() >= 2 && image->Height() >= 2 && UndoLimit > 0;
}

void TImageProc::SaveUndoCaptioned(const std::string& caption, TIEUndoSource source) {
  recordUndo(source, caption, false);
}

bool TImageProc::ReplaceImage(const std::string& undoCaption, TIEBitmap&& result) {
  TIEBitmap* image = Bitmap();
  if (!image || image->empty()) return false;
  Frame frame(*this);
  // The image as it was is no longer needed here: the entry takes it rather than a copy. Without
  // an entry it is simply replaced.
  if (AutoUndo) recordUndo(ieuImage, undoCaption, true);
  *Bitmap() = std::move(result);
  frame.commit(true);
  finish();
  return true;
}

bool TImageProc::PreviewDialogResult(const std::string& undoCaption, TIEBitmap&& result) {
  const TIEBitmap* image = Bitmap();
  if (!image || image->empty()) return false;
  TIEProcessingRegion region;
  GetReSel(region.x1, region.y1, region.x2, region.y2, region.mask);
  if (!region.mask) return ReplaceImage(undoCaption, std::move(result));
  // The result must match the selection box in size and the image in format; only its masked
  // pixels are written back.
  if (result.Width() != region.x2 - region.x1 || result.Height() != region.y2 - region.y1 ||
      result.PixelFormat() != image->PixelFormat())
    return false;
  Frame frame(*this);
  if (AutoUndo) SaveUndoCaptioned(undoCaption, ieuImage);
  region.copy = std::move(result);
  region.bitmap = &region.copy;
  writeBack(region);
  frame.commit(true);
  finish();
  return true;
}

const TImageProc::UndoEntry* TImageProc::entryFromNewest(int index) const {
  if (index < 0 || index >= UndoCount()) return nullptr;
  // Index 0 is the newest entry, at the back of the list.
  return &m_undo[m_undo.size() - 1 - static_cast<std::size_t>(index)];
}

void TImageProc::UndoAt(int index, bool /*saveRedo*/) {
  const UndoEntry* entry = entryFromNewest(index);
  if (!entry || !AttachedView) return;
  TIEBitmap* target = nullptr;
  // An entry taken from a layer goes back to that layer, or to the last one if fewer layers
  // remain.
  if (entry->layer >= 0 && AttachedView->LayersCount() > 0)
    target = AttachedView->LayerBitmap(std::min(entry->layer, AttachedView->LayersCount() - 1));
  else
    target = AttachedView->IEBitmap();
  if (!target) return;
  // assign copies, so the entry stays in the list and can be applied again.
  target->assign(entry->image);
  Update();
}

void TImageProc::ClearUndo() {
  if (!m_undo.empty()) m_undo.pop_back();
}

std::string TImageProc::UndoCaption(int index) const {
  const UndoEntry* e = entryFromNewest(index);
  return e ? e->caption : std::string();
}

TIEUndoSource TImageProc::UndoSource(int index) const {
  const UndoEntry* e = entryFromNewest(index);
  return e ? e->source : ieuUnknown;
}

int TImageProc::UndoLayer(int index) const {
  const UndoEntry* e = entryFromNewest(index);
  return e ? e->layer : -1;
}

}  // namespace pictaro
