#include "editing/EditSession.h"

#include <QFile>
#include <cmath>
#include <exception>

#include "editing/FastEditBatch.h"
#include "imaging/IEError.h"
#include "imaging/io/MappedFile.h"
#include "shell/Messages.h"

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

void TEditSession::savePendingFastEdits(const std::vector<int>& indices) {
  m_host.stopPreviewRead();  // the preview shows the files of the list now
  const TFastEditState fast = m_host.fastEdits();
  TFastEditJob job;
  job.brightness = static_cast<int>(std::trunc(fast.brightness));
  job.contrast = static_cast<int>(std::trunc(fast.contrast));
  job.frame = m_host.cropFrame();
  for (const int index : indices) job.files.push_back(m_host.thumbnailFile(index));

  TFastEditOutcome outcome = runFastEditBatch(
      job, m_host.previewIO().Params, [&](std::size_t i, const std::string&) { m_host.reloadThumbnail(indices[i]); });
  m_host.previewIO().Params = outcome.params;
  if (outcome.loaded) m_host.showInPreview(std::move(outcome.image), outcome.rect);
  if (outcome.failedIndex) throw IEError(outcome.failure);
}

}  // namespace pictaro
