// The main window as the editing commands see it, without a window: a preview with its engine
// objects and a grid of file names. For the benchmarks that drive TEditSession.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editing/EditSession.h"

namespace pictaro::bench {

// Runs an edit session with no window: most interface calls do nothing, and the rest only read or
// write these fields, which the benchmarks inspect after a run.
class BenchHost : public TEditHost {
 public:
  // A file's position here is its thumbnail index, as used by thumbnailFile and
  // selectedThumbnails.
  std::vector<std::string> files;
  TFastEditState fast;
  // Counts reloadThumbnail calls, so a batch run can compare it with files.size() to see that
  // every file was written.
  int reloaded = 0;
  TIEBitmapView view;
  TImageIO io;
  TImageProc proc;
  pictaro::Settings prefs;

  // Attaching the view makes the processor work on view.Bitmap, the same bitmap previewBitmap
  // returns.
  BenchHost() { proc.AttachedView = &view; }
  TIEBitmap& previewBitmap() override { return view.Bitmap; }
  TImageIO& previewIO() override { return io; }
  TImageProc& previewProc() override { return proc; }
  std::optional<TCropFrame> cropFrame() const override { return std::nullopt; }
  void removeCropFrame() override {}
  void selectInPreview(const TSelectRect&) override {}
  void setSelectionGridCount(int) override {}
  void stopPreviewRead() override {}
  void showInPreview(TIEBitmap image, std::optional<TSelectRect>) override { view.Bitmap = std::move(image); }
  // Every file counts as selected: with 3 files this returns {0, 1, 2}.
  std::vector<int> selectedThumbnails() const override {
    std::vector<int> all(files.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    return all;
  }
  std::vector<int> selectionSnapshot() const override { return selectedThumbnails(); }
  int previewIndex() const override { return 0; }
  // There is no bounds check, so index must be below files.size().
  std::string thumbnailFile(int index) const override { return files[index]; }
  void reloadThumbnail(int) override { ++reloaded; }
  void setThumbnailFromFile(int, const std::string&) override {}
  void showFileStatus(const std::string&) override {}
  void selectAllThumbnails() override {}
  const pictaro::Settings& settings() const override { return prefs; }
  // Returns a copy, so the stored state changes only through setFastEdits.
  TFastEditState fastEdits() const override { return fast; }
  void setFastEdits(const TFastEditState& state) override { fast = state; }
  void setItemEnabled(const QString&, bool) override {}
  QString translate(const QString& english) const override { return english; }
  const TLangChanger* dialogLanguage() override { return nullptr; }
  void rereadFolder() override {}
  QWidget* dialogParent() override { return nullptr; }
};

}  // namespace pictaro::bench
