#include "editing/PreviewCommands.h"

#include <QApplication>

#include "editing/FormPreviews.h"
#include "shell/LangChanger.h"
#include "shell/Messages.h"
#include "widgets/OffInterfaceThread.h"

namespace pictaro {

void TPreviewCommands::DoPreviews(TPreviewEffects pages) {
  pages = pages.contains(peAll) ? IEBuiltPreviewPages() : pages & IEBuiltPreviewPages();
  TImageProc& proc = m_host.previewProc();
  const TIEBitmap& image = m_host.previewBitmap();
  if (pages.empty() || image.empty() || (image.Width() < 2 && image.Height() < 2)) return;

  int x1, y1, x2, y2;
  const TIEMask* mask = nullptr;
  proc.GetReSel(x1, y1, x2, y2, mask);
  TIEBitmap region(x2 - x1, y2 - y1, image.PixelFormat());
  region.Palette() = image.Palette();
  region.copyRect(image, x1, y1, x2 - x1, y2 - y1, 0, 0);

  const TLangChanger* lang = m_host.dialogLanguage();
  TFormPreviews dialog(pages, m_host.dialogParent(), lang);
  if (lang) lang->TranslateForm(&dialog);
  dialog.setSource(region);
  region.clear();
  const int answer = dialog.exec();
  modalClosed();
  if (answer != QDialog::Accepted) return;

  const TPreviewEffect page = dialog.currentPage();
  const TPreviewValues values = dialog.values();
  TIEBitmap result = dialog.source().copy();
  // A large photo takes a moment on some pages; the window keeps painting meanwhile.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    runOffInterfaceThread([&] { IEApplyPreviewPage(page, values, result); });
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
  proc.PreviewDialogOperation(IEPreviewPageCaption(page), [&](TIEBitmap& work) { work = std::move(result); });
}

}  // namespace pictaro
