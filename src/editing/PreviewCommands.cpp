#include "editing/PreviewCommands.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>

#include "editing/FormPreviews.h"
#include "imaging/Progress.h"
#include "shell/LangChanger.h"
#include "shell/Messages.h"

namespace pictaro {

namespace {

// How long OK may work before the progress box shows; how long it waits before building one;
// how often it looks whether the work is done; how often at most the box's bar moves (each move
// repaints it, on the interface thread, beside the work).
constexpr int kProgressDelayMs = 400;
constexpr int kQuietWaitMs = 100;
constexpr int kPollMs = 4;
constexpr int kBarStepMs = 100;

}  // namespace

void TPreviewCommands::DoPreviews(TPreviewEffects pages) {
  pages = pages.contains(peAll) ? IEBuiltPreviewPages() : pages & IEBuiltPreviewPages();
  TImageProc& proc = m_host.previewProc();
  const TIEBitmap& image = m_host.previewBitmap();
  if (pages.empty() || image.empty() || (image.Width() < 2 && image.Height() < 2)) return;

  int x1, y1, x2, y2;
  const TIEMask* mask = nullptr;
  proc.GetReSel(x1, y1, x2, y2, mask);
  // Rotate turns the whole picture, alpha channel included, whatever the selection: alone it
  // works on all of it, beside pages that work on the selection it is left out.
  if (mask) pages = IEPreviewPagesOnSelection(pages);
  const bool wholeImage = IEPreviewPagesAreWholeImage(pages);
  TIEBitmap region = wholeImage ? image.copy() : TIEBitmap(x2 - x1, y2 - y1, image.PixelFormat());
  if (!wholeImage) {
    region.Palette() = image.Palette();
    region.copyRect(image, x1, y1, x2 - x1, y2 - y1, 0, 0);
  }

  const TLangChanger* lang = m_host.dialogLanguage();
  TFormPreviews dialog(pages, m_host.dialogParent(), lang);
  if (lang) lang->TranslateForm(&dialog);
  if (proc.AttachedView) dialog.setBackground(proc.AttachedView->Background());
  dialog.setSource(std::move(region));
  // "<<" on a large picture takes as long as OK: the same worker and progress box, over the dialog.
  dialog.setFullApply([this, &dialog](TPreviewEffect page, const TPreviewValues& values, TIEBitmap source) {
    return applyWithProgress(page, values, std::move(source), &dialog);
  });
  const int answer = dialog.exec();
  modalClosed();
  if (answer != QDialog::Accepted) return;

  const TPreviewEffect page = dialog.currentPage();
  const TPreviewValues values = dialog.values();
  // No turn and no flip of the picture as it came is no edit, as Rotate by 0 records nothing.
  if (page == peRotate && values.rotate.changesNothing() && dialog.source() == image) return;
  std::optional<TIEBitmap> result = applyWithProgress(page, values, dialog.takeSource(), m_host.dialogParent());
  if (!result) return;
  // The result is handed over, and the picture as it was becomes the undo entry: OK copies nothing.
  IEPutPreviewResult(proc, page, values, std::move(*result));
}

std::optional<TIEBitmap> TPreviewCommands::applyWithProgress(TPreviewEffect page, const TPreviewValues& values,
                                                             TIEBitmap image, QWidget* parent) {
  // Shared with the worker, which may outlive a cancelled wait.
  struct Job {
    TIEBitmap image;
    // How far the page's operations have come; Cancel stops them at their next row.
    TIEProgress progress;
    std::atomic<bool> done{false};
    std::exception_ptr error;
  };
  auto job = std::make_shared<Job>();
  job->image = std::move(image);
  // What a person waits for runs at the normal priority; only the live preview gives way.
  m_workers.start([job, page, values] {
    try {
      TIEProgressScope scope(job->progress);
      IEApplyPreviewPage(page, values, job->image);
    } catch (const IEStopped&) {
      // Cancelled: the half-done image is dropped with the job.
    } catch (...) {
      job->error = std::current_exception();
    }
    job->done = true;
  });

  // Most pages finish in a moment: the wait starts without a progress box, which is only built
  // (and shown at kProgressDelayMs) when the work lasts. The event loop runs all along, so the
  // window keeps painting.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(kPollMs);
  std::optional<QProgressDialog> progress;
  QElapsedTimer waited, barMoved;
  waited.start();
  bool cancelled = false;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (job->done) {
      loop.quit();
      return;
    }
    if (!progress && waited.elapsed() >= kQuietWaitMs) {
      progress.emplace(m_host.translate(QStringLiteral("Applying the change to the whole picture ...")),
                       m_host.translate(QStringLiteral("Cancel")), 0, 100, parent);
      progress->setObjectName(QStringLiteral("ProgressApply"));
      // Its own bar and button, so that they carry names.
      auto* bar = new QProgressBar(&*progress);
      bar->setObjectName(QStringLiteral("ProgressApplyBar"));
      progress->setBar(bar);
      progress->setRange(0, 100);
      auto* cancel = new QPushButton(m_host.translate(QStringLiteral("Cancel")), &*progress);
      cancel->setObjectName(QStringLiteral("BtnCancelApply"));
      progress->setCancelButton(cancel);
      progress->setWindowTitle(m_host.translate(QStringLiteral("Previews")));
      progress->setWindowModality(Qt::ApplicationModal);
      progress->setAutoClose(false);
      progress->setAutoReset(false);
      progress->setMinimumDuration(std::max(0, kProgressDelayMs - int(waited.elapsed())));
      progress->setValue(0);
      QObject::connect(&*progress, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        job->progress.requestStop();
        loop.quit();
      });
    }
    // A modal progress box handles events inside setValue: only a change is set, and not more
    // often than the eye needs.
    if (progress && (barMoved.elapsed() >= kBarStepMs || !barMoved.isValid()))
      if (const int percent = job->progress.percent(); percent != progress->value()) {
        progress->setValue(percent);
        barMoved.start();
      }
  });
  poll.start();
  if (!job->done) loop.exec();
  poll.stop();
  QApplication::restoreOverrideCursor();
  if (cancelled) return std::nullopt;
  if (job->error) std::rethrow_exception(job->error);
  return std::move(job->image);
}

}  // namespace pictaro
