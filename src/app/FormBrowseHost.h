#pragma once
// The main window as the subsystems' commands see it: implements their host interfaces over the
// window's components and state. Owned by the window, which it must not outlive; interface
// thread only. Each later subsystem adds its interface here, so the commands never see the
// window itself.

#include "editing/EditHost.h"

namespace pictaro {

class TFormBrowse;

class TFormBrowseHost : public TEditHost {
 public:
  explicit TFormBrowseHost(TFormBrowse& window) : w(window) {}

  TIEBitmap& previewBitmap() override;
  TImageIO& previewIO() override;
  TImageProc& previewProc() override;
  std::optional<TCropFrame> cropFrame() const override;
  void removeCropFrame() override;
  void stopPreviewRead() override;
  void showInPreview(TIEBitmap image, std::optional<TCropFrame> frame) override;

  std::vector<int> selectedThumbnails() const override;
  std::vector<int> selectionSnapshot() const override;
  int previewIndex() const override;
  std::string thumbnailFile(int index) const override;
  void reloadThumbnail(int index) override;
  void setThumbnailFromFile(int index, const std::string& file) override;

  const pictaro::Settings& settings() const override;
  TFastEditState fastEdits() const override;
  void setFastEdits(const TFastEditState& state) override;

  void setItemEnabled(const QString& name, bool enabled) override;
  QString translate(const QString& english) const override;
  QWidget* dialogParent() override;

 private:
  TFormBrowse& w;
};

}  // namespace pictaro
