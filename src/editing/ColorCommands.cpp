/*
 * Forwards each colour command to one engine call on the preview's processing object. The
 * threshold conversion first runs a modal dialog and passes on its value.
 */
#include "editing/ColorCommands.h"

#include "editing/FormThreshold.h"
#include "imaging/ops/ColorModes.h"
#include "imaging/ops/Tone.h"
#include "shell/LangChanger.h"
#include "shell/Messages.h"

namespace pictaro {

void TColorCommands::autoEqualize() { HistAutoEqualize(m_host.previewProc()); }

void TColorCommands::convertTo24Bit() { ConvertTo24Bit(m_host.previewProc()); }

void TColorCommands::convertToGray() { ConvertToGray(m_host.previewProc()); }

void TColorCommands::convertToBWOrdered() { ConvertToBWOrdered(m_host.previewProc()); }

void TColorCommands::convertToBWFloydSteinberg() { ConvertToBW_FloydSteinberg(m_host.previewProc()); }

void TColorCommands::negative() { Negative(m_host.previewProc()); }

void TColorCommands::convertToBWThreshold() {
  // Checked before the dialog opens, so no dialog appears without an image.
  if (m_host.previewBitmap().empty()) return;
  const TLangChanger* lang = m_host.dialogLanguage();
  TFormThreshold dialog(m_host.dialogParent(), lang);
  // dialogLanguage may return null, which leaves the dialog untranslated.
  if (lang) lang->TranslateForm(&dialog);
  dialog.exec();
  modalClosed();
  ConvertToBWThreshold(m_host.previewProc(), dialog.threshold());
}

}  // namespace pictaro
