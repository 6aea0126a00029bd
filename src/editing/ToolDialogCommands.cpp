#include "editing/ToolDialogCommands.h"

#include "editing/FormRedEye.h"
#include "imaging/ops/ColorModes.h"
#include "shell/LangChanger.h"
#include "shell/Messages.h"
#include "widgets/ImageView.h"

namespace pictaro {

void TToolDialogCommands::removeRedEye() {
  // A preview read landing while the dialog is open would be overwritten by the dialog's copy.
  m_host.stopPreviewRead();
  const TLangChanger* lang = m_host.dialogLanguage();
  TFormRedEye dialog(m_host.dialogParent(), lang);
  if (lang) lang->TranslateForm(&dialog);
  dialog.setImage(m_host.previewBitmap());
  const int result = dialog.exec();
  modalClosed();
  // Removals all undone in the dialog leave nothing to take over.
  if (result != QDialog::Accepted || !dialog.ImageProc1.CanUndo()) return;
  TImageProc& proc = m_host.previewProc();
  proc.SaveUndo(ieuImage);
  m_host.previewBitmap().assign(dialog.image());
  // Through the processing object, so that the change is counted like any other edit.
  proc.Update();
  dialog.ImageProc1.ClearAllUndo();
}

void TToolDialogCommands::getRGBChannels() {
  const TLangChanger* lang = m_host.dialogLanguage();
  TFormGetRGB dialog(m_host.dialogParent(), lang);
  if (lang) lang->TranslateForm(&dialog);
  if (m_channelAsk) dialog.setAskName(m_channelAsk);
  GetRGBChannelAll(m_host.previewProc(), *dialog.ImageViewRed->IEBitmap(), *dialog.ImageViewGreen->IEBitmap(),
                   *dialog.ImageViewBlue->IEBitmap());
  dialog.setSource(m_host.thumbnailFile(m_host.previewIndex()));
  dialog.exec();
  modalClosed();
}

}  // namespace pictaro
