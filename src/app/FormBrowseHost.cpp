// The window's side of the subsystems' host interfaces (TFormBrowseHost, declared in FormBrowse.h).

#include <QAction>
#include <QFile>

#include "app/FormBrowse.h"
#include "files/FormFileReplace.h"
#include "shell/DataFiles.h"
#include "widgets/ImageView.h"
#include "widgets/ThumbGrid.h"

namespace pictaro {

namespace {

// File names are bytes on this platform; the engine takes them as 8-bit strings.
std::string toPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
// The inverse of toPath: the engine's 8-bit path is decoded with QFile::decodeName, so a name
// survives the round trip through the local file-name encoding.
QString fromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace

// Returns the view's own bitmap by reference, so subsystems edit the shown image in place.
TIEBitmap& TFormBrowseHost::previewBitmap() { return *w.ImageView1->IEBitmap(); }
TImageIO& TFormBrowseHost::previewIO() { return w.ImageIO1; }
TImageProc& TFormBrowseHost::previewProc() { return w.ImageProc1; }

// Returns nullopt when the view has no selection. Otherwise it returns the selection corners in
// the view's coordinates.
std::optional<TCropFrame> TFormBrowseHost::cropFrame() const {
  const TImageView& view = *w.ImageView1;
  if (!view.Selected()) return std::nullopt;
  return TCropFrame{view.GetSelX1(), view.GetSelY1(), view.GetSelX2(), view.GetSelY2()};
}

void TFormBrowseHost::removeCropFrame() { w.ImageView1->DeSelect(); }
void TFormBrowseHost::stopPreviewRead() { w.dropPreviewLoad(); }

void TFormBrowseHost::selectInPreview(const TSelectRect& rect) {
  w.ImageView1->Select(rect.X1, rect.Y1, rect.X2, rect.Y2);
}
void TFormBrowseHost::setSelectionGridCount(int count) { w.ImageView1->SetSelectionGridCount(count); }

void TFormBrowseHost::showInPreview(TIEBitmap image, std::optional<TSelectRect> rect) {
  *w.ImageView1->IEBitmap() = std::move(image);
  w.ImageView1->Update();
  // Either the given rectangle is selected, or any earlier selection is cleared, so a frame from
  // the old image never remains on the new one.
  if (rect)
    selectInPreview(*rect);
  else
    w.ImageView1->DeSelect();
}

// Collects the grid's multi-selected indices in the grid's own order; the result is empty when
// nothing is selected.
std::vector<int> TFormBrowseHost::selectedThumbnails() const {
  std::vector<int> selected;
  for (int i = 0; i < w.ThumbGrid1->GetMultiSelectedImagesCount(); ++i)
    selected.push_back(w.ThumbGrid1->GetMultiSelectedImages(i));
  return selected;
}

// Returns a copy of the window's stored snapshot.
std::vector<int> TFormBrowseHost::selectionSnapshot() const { return w.SelectionSnapshot; }
int TFormBrowseHost::previewIndex() const { return w.PreviewIndex; }
// Grid file names are converted to engine paths through toPath.
std::string TFormBrowseHost::thumbnailFile(int index) const { return toPath(w.ThumbGrid1->GetImageFileName(index)); }
void TFormBrowseHost::reloadThumbnail(int index) { w.ThumbGrid1->ReloadImage(index); }

void TFormBrowseHost::setThumbnailFromFile(int index, const std::string& file) {
  w.ThumbGrid1->SetImageFromFile(index, fromPath(file), 0);
}

void TFormBrowseHost::showFileStatus(const std::string& file) { w.StatusBarInfo(fromPath(file)); }
void TFormBrowseHost::selectAllThumbnails() { w.PopSelectAllClick(); }

const pictaro::Settings& TFormBrowseHost::settings() const { return w.Settings; }
pictaro::Settings& TFormBrowseHost::settings() { return w.Settings; }

int TFormBrowseHost::currentThumbnail() const { return w.ThumbGrid1->ItemIndex(); }
int TFormBrowseHost::thumbnailCount() const { return w.ThumbGrid1->ImageCount(); }
std::vector<std::string>& TFormBrowseHost::favoritesList() { return w.FavoritesList; }
bool TFormBrowseHost::favoritesTabActive() const { return w.favoritesTabActive(); }
// Refilling the grid reruns the tab-change handler, which fills the grid from the current tab.
void TFormBrowseHost::refillGrid() { w.PageControl1Change(); }

TReplaceAnswer TFormBrowseHost::askReplace(const TReplaceQuestion& question) {
  return askFileReplace(&w, dialogLanguage(), question);
}

// Packs the window's four fast-edit fields; setFastEdits writes the same four back, so the two
// form a pair.
TFastEditState TFormBrowseHost::fastEdits() const {
  return {w.FastBrightness, w.FastContrast, w.FastEditPending, w.FastEditWritten};
}

void TFormBrowseHost::setFastEdits(const TFastEditState& state) {
  w.FastBrightness = state.brightness;
  w.FastContrast = state.contrast;
  w.FastEditPending = state.pending;
  w.FastEditWritten = state.written;
}

// Rereading the folder reruns the directory tree's change handler.
void TFormBrowseHost::rereadFolder() { w.DirectoryTreeView1Change(); }

// Dereferences the action found by name, so name must be one registered in buildCommands.
void TFormBrowseHost::setItemEnabled(const QString& name, bool enabled) { w.action(name)->setEnabled(enabled); }
QString TFormBrowseHost::translate(const QString& english) const { return w.translate(english); }
QWidget* TFormBrowseHost::dialogParent() { return &w; }

// Reloads the language file on every call, so each dialog, such as askReplace's, gets the
// currently chosen language.
const TLangChanger* TFormBrowseHost::dialogLanguage() {
  w.LangChanger1.SetLangFile(languageFilePath(QString::fromStdString(w.LanguageFile)));
  return &w.LangChanger1;
}

}  // namespace pictaro
