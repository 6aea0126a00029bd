#pragma once
// The main window's side of the editing commands without a window: a preview (a window-less view
// with its reader and processing object, one undo level) and nothing else. Every other call does
// nothing or answers "none"; a test derives from it and overrides what it watches.

#include <optional>
#include <string>
#include <vector>

#include "editing/EditHost.h"

namespace pictaro {

class WindowlessEditHost : public TEditHost {
 public:
  TIEBitmapView view;
  TImageIO io;
  TImageProc proc;
  pictaro::Settings prefs;

  WindowlessEditHost() {
    proc.AttachedView = &view;
    proc.UndoLimit = 1;
  }

  TIEBitmap& previewBitmap() override { return view.Bitmap; }
  TImageIO& previewIO() override { return io; }
  TImageProc& previewProc() override { return proc; }
  std::optional<TCropFrame> cropFrame() const override { return std::nullopt; }
  void removeCropFrame() override {}
  void selectInPreview(const TSelectRect&) override {}
  void setSelectionGridCount(int) override {}
  void stopPreviewRead() override {}
  void showInPreview(TIEBitmap image, std::optional<TSelectRect>) override { view.Bitmap = std::move(image); }
  std::vector<int> selectedThumbnails() const override { return {}; }
  std::vector<int> selectionSnapshot() const override { return {}; }
  int previewIndex() const override { return 0; }
  std::string thumbnailFile(int) const override { return {}; }
  void reloadThumbnail(int) override {}
  void setThumbnailFromFile(int, const std::string&) override {}
  void showFileStatus(const std::string&) override {}
  void selectAllThumbnails() override {}
  const pictaro::Settings& settings() const override { return prefs; }
  TFastEditState fastEdits() const override { return {}; }
  void setFastEdits(const TFastEditState&) override {}
  void rereadFolder() override {}
  void setItemEnabled(const QString&, bool) override {}
  QString translate(const QString& english) const override { return english; }
  const TLangChanger* dialogLanguage() override { return nullptr; }
  QWidget* dialogParent() override { return nullptr; }
};

}  // namespace pictaro
