#include "editing/EditSession.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <exception>

#include "editing/SaveFileTypes.h"
#include "editing/SaveImageDialog.h"
#include "editing/SaveOptionsDialog.h"
#include "imaging/IEError.h"
#include "imaging/io/MappedFile.h"
#include "shell/LangChanger.h"
#include "shell/Messages.h"
#include "widgets/QImageBridge.h"

namespace pictaro {

void TEditSession::save() {
  const std::string fileName = m_host.previewIO().Params.FileName;
  // A thumbnail kept inside the file must show what the file now holds.
  m_host.previewIO().Params.UpdateEXIFThumbnail = true;
  if (!saveLossless(fileName)) {
    m_host.previewIO().SaveToFile(fileName, m_host.previewBitmap());
    m_lossless.savedEncoded(m_host.previewIO().Params, m_host.previewBitmap(), m_host.previewProc());
  }
  m_host.setThumbnailFromFile(m_host.previewIndex(), fileName);
  m_host.previewProc().ClearAllUndo();
}

bool TEditSession::saveLossless(const std::string& fileName) {
  TImageIO& io = m_host.previewIO();
  const TIEBitmap& preview = m_host.previewBitmap();
  const std::optional<TIEOrientationOp> op = m_lossless.fileTransform(io.Params, preview, m_host.previewProc());
  if (!op) return false;
  std::optional<MappedFile> source;
  try {
    source.emplace(fileName);
  } catch (const IEError&) {
    return false;  // gone since the check: the picture is written from the preview instead
  }
  if (!IESaveJpegLossless(fileName, source->data(), source->size(), *op, io.Params, preview)) return false;
  source.reset();
  m_lossless.writtenLosslessly(io.Params);
  return true;
}

void TEditSession::rotate(int degrees) {
  TImageProc& proc = m_host.previewProc();
  const unsigned long before = proc.ChangeCount();
  Rotate(proc, degrees, true, ierBilinear, ieViewBackground);
  m_lossless.applied(TIEOrientationOp::turn(degrees / 90), before, proc.ChangeCount());
}

void TEditSession::flip(TFlipDir direction) {
  TImageProc& proc = m_host.previewProc();
  const unsigned long before = proc.ChangeCount();
  proc.SaveUndo(ieuImage);
  Flip(proc, direction);
  m_lossless.applied(TIEOrientationOp::flip(direction == fdHorizontal), before, proc.ChangeCount());
}

void TEditSession::previewLoadedFromFile() {
  m_lossless.loaded(m_host.previewIO().Params, m_host.previewBitmap(), m_host.previewProc());
}

void TEditSession::saveAs() {
  // A preview read still running would land while a dialog is open and swap the image a pass is
  // about to write; the command works on what the preview shows now.
  m_host.stopPreviewRead();
  for (const int index : m_host.selectedThumbnails()) {
    const std::string file = m_host.thumbnailFile(index);
    if (file.empty()) continue;
    // The previewed thumbnail writes what the preview shows; any other its own file's image,
    // with its own metadata, read now so the dialog can show it.
    const bool preview = index == m_host.previewIndex() && !m_host.previewBitmap().empty();
    TImageIO other;
    TIEBitmap otherImage;
    if (!preview) other.LoadFromFile(file, otherImage);

    TIOParams& options = m_host.previewIO().Params;
    const TIOParams before = options;
    const std::optional<std::string> chosen =
        askSaveName({proposedSaveName(file), file, preview ? m_host.previewBitmap() : otherImage, options});
    if (!chosen) {
      copySaveOptions(before, options);
      continue;
    }
    if (preview) {
      options.UpdateEXIFThumbnail = true;  // an edited image must not keep the old thumbnail
      m_host.previewIO().SaveToFile(*chosen, m_host.previewBitmap());
    } else {
      copySaveOptions(options, other.Params);
      other.SaveToFile(*chosen, otherImage);
    }
  }
  m_host.rereadFolder();
}

std::optional<std::string> TEditSession::askSaveName(const TSaveAsRequest& request) {
  if (m_ask) return m_ask(request);

  TSaveImageDialog dialog(m_host.dialogParent());
  if (const TLangChanger* lang = m_host.dialogLanguage()) lang->TranslateForm(&dialog);
  dialog.setMessageTranslator([this](const QString& english) { return m_host.translate(english); });
  const QString source = QFile::decodeName(QByteArray::fromStdString(request.sourceFile));
  // The folder the last dialog ended in, while it is there; else the file's own.
  dialog.setFolder(QFileInfo(m_saveFolder).isDir() ? m_saveFolder : QFileInfo(source).absolutePath());
  dialog.setProposal(QFile::decodeName(QByteArray::fromStdString(request.proposedName)),
                     fileTypeIndexOf(dialog.fileTypes(), request.sourceFile));
  dialog.setPreview(IEBitmapToQImage(request.image));
  dialog.setAdvancedHandler([&](int formatId) {
    TSaveOptionsDialog options(formatId, request.options, &dialog);
    if (const TLangChanger* lang = m_host.dialogLanguage()) lang->TranslateForm(&options);
    options.translateItems([this](const QString& english) { return m_host.translate(english); });
    if (options.exec() == QDialog::Accepted) options.apply(request.options);
  });
  const int result = dialog.exec();
  modalClosed();
  // The next dialog opens where this one ended: the folder of the file written, else the one shown.
  m_saveFolder = result == QDialog::Accepted ? QFileInfo(dialog.chosenFile()).absolutePath() : dialog.folder();
  if (result != QDialog::Accepted) return std::nullopt;
  return QFile::encodeName(dialog.chosenFile()).toStdString();
}

void TEditSession::copyToClipboard() {
  const TIEBitmap& bitmap = m_host.previewBitmap();
  if (bitmap.empty()) return;
  QImage image = IEBitmapToQImage(bitmap);
  const TIOParams& params = m_host.previewIO().Params;
  constexpr double kInchesPerMetre = 1.0 / 0.0254;
  if (params.DpiX > 0) image.setDotsPerMeterX(static_cast<int>(std::lround(params.DpiX * kInchesPerMetre)));
  if (params.DpiY > 0) image.setDotsPerMeterY(static_cast<int>(std::lround(params.DpiY * kInchesPerMetre)));

  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");  // Qt's PNG writer keeps the resolution (pHYs)
  auto* mime = new QMimeData;
  mime->setImageData(image);
  mime->setData(QStringLiteral("image/png"), png);
  QGuiApplication::clipboard()->setMimeData(mime);
}

void TEditSession::undo() {
  TImageProc& proc = m_host.previewProc();
  if (proc.CanUndo() && proc.UndoCount() != 0) {
    const unsigned long before = proc.ChangeCount();
    proc.Undo(false);
    proc.ClearUndo();
    m_lossless.undone(before, proc.ChangeCount());
  } else {
    m_host.setItemEnabled(QStringLiteral("TBUndo"), false);
  }
}

bool TEditSession::modified() const {
  return m_host.previewProc().CanUndo() || m_lossless.previewDiffers(m_host.previewIO().Params, m_host.previewProc());
}

void TEditSession::filePopup() { m_host.setItemEnabled(QStringLiteral("TBSave"), modified()); }

void TEditSession::editPopup() { m_host.setItemEnabled(QStringLiteral("TBUndo"), m_host.previewProc().CanUndo()); }

void TEditSession::settleUnsavedChanges(TUnsavedContext context) {
  const TFastEditState fast = m_host.fastEdits();
  const bool canUndo = modified();
  const TUnsavedPrompt prompt = unsavedPrompt(fast.pending, canUndo);
  if (prompt == TUnsavedPrompt::None) return;

  // The group to save is the one the edits were shown for: the snapshot of the last selection,
  // or at Exit the thumbnails selected now. Taken before the box, which may change the grid.
  const std::vector<int> group =
      context == TUnsavedContext::Exit ? m_host.selectedThumbnails() : m_host.selectionSnapshot();
  const std::string fileName =
      QFile::decodeName(QByteArray::fromStdString(m_host.previewIO().Params.FileName)).toStdString();
  const std::string text = unsavedPromptText(context, prompt, fileName, [this](const std::string& english) {
    return m_host.translate(QString::fromStdString(english)).toStdString();
  });
  const bool yes = messages().confirm(m_host.dialogParent(), QString::fromStdString(text));
  const TUnsavedDecision decision = pictaro::settleUnsavedChanges(
      context, fast.pending, canUndo, m_host.settings().CropPersist, yes ? TAnswer::Yes : TAnswer::No);
  // Neither the selection nor Exit can be stopped, so a failed save is reported and the rest of
  // the decision still carried out.
  try {
    if (decision.saveFastEdits) savePendingFastEdits(group);
    if (decision.saveImage) save();
  } catch (const std::exception& e) {
    messages().error(m_host.dialogParent(), QString::fromStdString(e.what()));
  }
  if (decision.resetFastEdits) m_host.setFastEdits({});
  if (decision.clearUndo) m_host.previewProc().ClearAllUndo();
  if (decision.removeSelection) m_host.removeCropFrame();
}

}  // namespace pictaro
