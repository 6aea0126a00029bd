#pragma once
// What the editing commands need of the main window: the preview with its engine objects, the
// grid's selection and thumbnails, the fast-edit state and the window's items. The main window
// implements it; tests implement it over a window-less view. Interface thread only.
//
// Grid indices are 0-based thumbnail positions; file names are the bytes the engine takes.
// Questions and errors go through shell/Messages.h's seam with dialogParent() as their parent.

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "browse/Selection.h"
#include "imaging/IEBitmap.h"
#include "imaging/ImageProc.h"
#include "imaging/io/ImageIO.h"
#include "settings/Settings.h"

class QWidget;

namespace pictaro {

class TLangChanger;

// The fast-edit amounts and whether they wait to be written (main-window state). `written` names
// the files a stopped batch (a failure or Cancel) has already written with these amounts: they
// wait no longer, and a later write of the same amounts leaves them out.
struct TFastEditState {
  float brightness = 0.0f;
  float contrast = 0.0f;
  bool pending = false;
  std::vector<std::string> written;
  bool operator==(const TFastEditState&) const = default;
};

class TEditHost {
 public:
  virtual ~TEditHost() = default;

  // The preview's bitmap and the reader/writer and processing object attached to it; they live
  // as long as the host.
  virtual TIEBitmap& previewBitmap() = 0;
  virtual TImageIO& previewIO() = 0;
  virtual TImageProc& previewProc() = 0;
  // The preview's crop frame as it reports it (right and bottom inclusive); none when no frame.
  virtual std::optional<TCropFrame> cropFrame() const = 0;
  virtual void removeCropFrame() = 0;
  // Replaces the preview's selection with `rect`, clamped by the preview; the window's
  // `CropFrame` follows it. The grid count is the number of parts the frame's grid lines make.
  virtual void selectInPreview(const TSelectRect& rect) = 0;
  virtual void setSelectionGridCount(int count) = 0;
  // Drops a preview read still running: the preview is about to show something else.
  virtual void stopPreviewRead() = 0;
  // Shows `image` in the preview with `rect` selected on it (clamped by the preview), or no
  // selection.
  virtual void showInPreview(TIEBitmap image, std::optional<TSelectRect> rect) = 0;

  // The grid's selected thumbnails now, in the grid's selection order; the snapshot taken at the
  // last selection; the thumbnail the preview shows.
  virtual std::vector<int> selectedThumbnails() const = 0;
  virtual std::vector<int> selectionSnapshot() const = 0;
  virtual int previewIndex() const = 0;
  // The file the grid holds for a thumbnail; empty when there is none.
  virtual std::string thumbnailFile(int index) const = 0;
  // Re-reads a thumbnail from its own file, or replaces it by the first image of `file`.
  virtual void reloadThumbnail(int index) = 0;
  virtual void setThumbnailFromFile(int index, const std::string& file) = 0;
  // The status bar for `file` with the preview reader's parameters (`StatusBarInfo`).
  virtual void showFileStatus(const std::string& file) = 0;
  // Selects every thumbnail (the Select All command).
  virtual void selectAllThumbnails() = 0;

  virtual const pictaro::Settings& settings() const = 0;
  virtual TFastEditState fastEdits() const = 0;
  virtual void setFastEdits(const TFastEditState& state) = 0;

  // Reads the current folder again, so that files written meanwhile appear in the grid.
  virtual void rereadFolder() = 0;

  // A command item of the window by name ("TBSave").
  virtual void setItemEnabled(const QString& name, bool enabled) = 0;
  virtual QString translate(const QString& english) const = 0;
  // The window's translation with the user's language file selected, for a dialog about to open
  // (its form, and the texts it builds while open); null when there is none.
  virtual const TLangChanger* dialogLanguage() = 0;
  virtual QWidget* dialogParent() = 0;
};

}  // namespace pictaro
