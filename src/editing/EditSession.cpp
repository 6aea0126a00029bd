#include "editing/EditSession.h"

#include <QFile>
#include <exception>

#include "shell/Messages.h"

namespace pictaro {

void TEditSession::save() {
  const std::string fileName = m_host.previewIO().Params.FileName;
  // A thumbnail kept inside the file must show what the file now holds.
  m_host.previewIO().Params.UpdateEXIFThumbnail = true;
  m_host.previewIO().SaveToFile(fileName, m_host.previewBitmap());
  m_host.setThumbnailFromFile(m_host.previewIndex(), fileName);
  m_host.previewProc().ClearAllUndo();
}

void TEditSession::undo() {
  TImageProc& proc = m_host.previewProc();
  if (proc.CanUndo() && proc.UndoCount() != 0) {
    proc.Undo(false);
    proc.ClearUndo();
  } else {
    m_host.setItemEnabled(QStringLiteral("TBUndo"), false);
  }
}

void TEditSession::filePopup() { m_host.setItemEnabled(QStringLiteral("TBSave"), m_host.previewProc().CanUndo()); }

void TEditSession::editPopup() { m_host.setItemEnabled(QStringLiteral("TBUndo"), m_host.previewProc().CanUndo()); }

void TEditSession::settleUnsavedChanges(TUnsavedContext context) {
  const TFastEditState fast = m_host.fastEdits();
  const bool canUndo = m_host.previewProc().CanUndo();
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
