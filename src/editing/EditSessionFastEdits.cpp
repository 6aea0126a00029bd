// TEditSession's fast edits: the keys of the main window, Enter's batch and Esc.

#include <QFile>
#include <algorithm>
#include <cmath>
#include <exception>

#include "editing/EditSession.h"
#include "editing/FastEditKeys.h"
#include "editing/FastEditRun.h"
#include "imaging/IEError.h"
#include "imaging/ops/Tone.h"
#include "shell/Messages.h"

namespace pictaro {

namespace {

int truncated(float amount) { return static_cast<int>(std::trunc(amount)); }

}  // namespace

bool TEditSession::savePendingFastEdits(const std::vector<int>& indices) {
  m_host.stopPreviewRead();  // the preview shows the files of the list now
  TFastEditState fast = m_host.fastEdits();
  TFastEditJob job;
  job.brightness = truncated(fast.brightness);
  job.contrast = truncated(fast.contrast);
  job.frame = m_host.cropFrame();
  std::vector<int> jobIndices;
  for (const int index : indices) {
    std::string file = m_host.thumbnailFile(index);
    if (std::find(fast.written.begin(), fast.written.end(), file) != fast.written.end()) continue;
    job.files.push_back(std::move(file));
    jobIndices.push_back(index);
  }

  TFastEditOutcome outcome = runFastEditBatchModal(m_host, job, jobIndices);
  if (outcome.loaded) {
    m_host.previewIO().Params = outcome.params;
    m_host.showInPreview(std::move(outcome.image), outcome.rect);
    m_host.showFileStatus(outcome.params.FileName);
    // The file holds what the preview shows, encoded: no change to save, nothing to turn losslessly.
    m_lossless.savedEncoded(m_host.previewIO().Params, m_host.previewBitmap(), m_host.previewProc());
  }
  const bool complete = !outcome.cancelled && !outcome.failedIndex;
  if (!complete) {
    // The amounts stay pending for the files not written; those written must not get them twice.
    for (std::size_t i = 0; i < job.files.size(); ++i)
      if (outcome.states[i] == TFastEditFileState::Saved) fast.written.push_back(job.files[i]);
    m_host.setFastEdits(fast);
  }
  if (outcome.failedIndex)
    throw IEError(fastEditFailureText(job, outcome, [this](const std::string& english) {
      return m_host.translate(QString::fromStdString(english)).toStdString();
    }));
  return complete;
}

void TEditSession::applyFastEdits() {
  // A failure throws past the reset: the amounts stay pending for the files not written.
  if (!savePendingFastEdits(m_host.selectedThumbnails())) return;
  m_host.previewProc().ClearAllUndo();
  m_host.setFastEdits({});
  if (!m_host.settings().CropPersist) m_host.removeCropFrame();
}

void TEditSession::discardFastEdits() {
  m_host.previewProc().ClearAllUndo();
  m_host.setFastEdits({});
  m_host.removeCropFrame();
  const std::string file = m_host.previewIO().Params.FileName;
  if (file.empty()) return;
  m_host.stopPreviewRead();
  TImageIO io;
  io.Params = m_host.previewIO().Params;
  TIEBitmap image;
  runOffInterfaceThread([&] { io.LoadFromFile(file, image); });
  m_host.previewIO().Params = io.Params;
  m_host.showInPreview(std::move(image), std::nullopt);
  previewLoadedFromFile();
}

bool TEditSession::keyDown(int key, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  const TFastKey action = fastKeyAction(key, modifiers, buttons, m_host.cropFrame().has_value());
  const pictaro::Settings& settings = m_host.settings();
  try {
    switch (action) {
      case TFastKey::None: return false;
      case TFastKey::BrightnessUp:
      case TFastKey::BrightnessDown:
      case TFastKey::ContrastUp:
      case TFastKey::ContrastDown: {
        TFastEditState fast = m_host.fastEdits();
        const TFastAmounts amounts =
            stepFastAmounts({fast.brightness, fast.contrast}, action, settings.Incr, settings.Decr);
        fast.brightness = amounts.brightness;
        fast.contrast = amounts.contrast;
        fast.pending = true;
        m_host.setFastEdits(fast);
        // Re-rendered from the image before the first key (the one undo entry), so amounts never
        // compound; the adjustment records that image again as it starts.
        TImageProc& proc = m_host.previewProc();
        if (proc.CanUndo()) proc.Undo(false);
        AdjustBrightnessContrastSaturation(proc, truncated(fast.brightness), truncated(fast.contrast), 0);
        return false;
      }
      case TFastKey::Apply: applyFastEdits(); return false;
      case TFastKey::Discard: discardFastEdits(); return false;
      case TFastKey::ShowCropFrame: {
        m_host.setSelectionGridCount(settings.CropGrid);
        const TIEBitmap& image = m_host.previewBitmap();
        m_host.selectInPreview(centredCropRect(image.Width(), image.Height(), settings.CropWidth, settings.CropHeight));
        return false;
      }
      case TFastKey::MoveLeft:
      case TFastKey::MoveUp:
      case TFastKey::MoveRight:
      case TFastKey::MoveDown: {
        // Without a frame there is nothing to move: the bounds of an empty selection are no frame.
        const std::optional<TCropFrame> frame = m_host.cropFrame();
        if (!frame) return false;
        const TIEBitmap& image = m_host.previewBitmap();
        m_host.selectInPreview(
            toSelectRect(moveCropFrame(*frame, action, settings.CropStep, image.Width(), image.Height())));
        return true;
      }
      case TFastKey::SelectAll: m_host.selectAllThumbnails(); return false;
    }
  } catch (const std::exception& e) {
    messages().error(m_host.dialogParent(), QString::fromStdString(e.what()));
  }
  return false;
}

}  // namespace pictaro
