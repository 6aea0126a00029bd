#include "editing/GeometryCommands.h"

#include "editing/FormCrop.h"
#include "editing/FormResizeIm.h"
#include "imaging/ops/Geometry.h"
#include "imaging/ops/Resample.h"
#include "shell/LangChanger.h"
#include "shell/Messages.h"

namespace pictaro {

namespace {

// Opens `dialog` modally; true when it closed with OK. The window's activation steps run once it
// has closed, as after every dialog.
bool confirmed(QDialog& dialog) {
  const int result = dialog.exec();
  modalClosed();
  return result == QDialog::Accepted;
}

void translate(const TLangChanger* lang, QWidget* dialog) {
  if (lang) lang->TranslateForm(dialog);
}

}  // namespace

void TGeometryCommands::resize() {
  const TLangChanger* lang = m_host.dialogLanguage();
  TFormResizeIm dialog(m_host.dialogParent(), lang);
  translate(lang, &dialog);
  // The size the reader recorded: edits since do not change it, so the percentages refer to the
  // file as it was loaded.
  const TIOParams& params = m_host.previewIO().Params;
  dialog.setCurrentSize(params.Width, params.Height);
  if (!confirmed(dialog)) return;
  Resample(m_host.previewProc(), dialog.newWidth(), dialog.newHeight(), rfFastLinear);
}

void TGeometryCommands::crop() {
  const TLangChanger* lang = m_host.dialogLanguage();
  TFormCrop dialog(m_host.dialogParent(), lang);
  translate(lang, &dialog);
  dialog.setImage(m_host.previewBitmap());
  if (!confirmed(dialog)) return;
  const std::optional<TSelectRect> rect = dialog.selectedRect();
  if (!rect) return;
  TImageProc& proc = m_host.previewProc();
  proc.SaveUndo(ieuImage);
  m_host.selectInPreview(*rect);
  CropSel(proc, false);
  // The rectangle is now the whole image; a selection left on it would only mark its corner.
  m_host.removeCropFrame();
}

}  // namespace pictaro
