/*
 * Runs a fast-edit batch for the interface and words its failure. runFastEditBatchModal counts the
 * named files and builds the progress dialog when there are enough. It then hands runFastEditBatch
 * to runOffInterfaceThread. Each file the batch saves posts a queued call to the interface thread,
 * which re-reads that file's thumbnail and updates the dialog. fastEditFailureText then reads the
 * outcome's per-file states and lists the saved and unsaved names.
 */
#include "editing/FastEditRun.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <memory>

#include "editing/FormFastEditProgress.h"
#include "shell/LangChanger.h"
#include "widgets/OffInterfaceThread.h"

namespace pictaro {

namespace {

// The text after the last slash; the whole path when there is no slash, and an empty string for a
// path ending in one.
std::string baseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Names joined by a comma and a space: {"a", "b"} gives "a, b".
std::string joinNames(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

TFastEditOutcome runFastEditBatchModal(TEditHost& host, const TFastEditJob& job, const std::vector<int>& indices) {
  std::atomic<bool> cancel{false};
  std::unique_ptr<TFormFastEditProgress> dialog;
  std::size_t files = 0;
  // The batch skips empty names, so only named files count toward the threshold: four named files
  // against kFastEditProgressAbove of 3 show the dialog.
  for (const std::string& f : job.files) files += f.empty() ? 0 : 1;
  // Created before the work starts, so the thumbnails re-read below find it in place.
  if (files > kFastEditProgressAbove) {
    dialog = std::make_unique<TFormFastEditProgress>(static_cast<int>(files), cancel, host.dialogParent());
    if (const TLangChanger* lang = host.dialogLanguage()) lang->TranslateForm(dialog.get());
    dialog->setStoppingText(host.translate(QStringLiteral("Stopping after the file being written ...")));
  }
  const QString saved = host.translate(QStringLiteral("Saved"));
  // Calls posted to this object run on the interface thread; the object lives until the function
  // returns.
  QObject context;  // queued results run on the interface thread, before the end of the work
  TFastEditOutcome outcome;
  // Read once on the interface thread, so every worker starts from the same parameters.
  const TIOParams start = host.previewIO().Params;
  const auto report = [&](std::size_t i, const std::string& file) {
    // `i` is a position in job.files, mapped to a grid index through `indices`, so `indices` must
    // be at least as long as the file list.
    const int index = indices[i];
    const QString name = QFile::decodeName(QByteArray::fromStdString(baseName(file)));
    // The worker thread only queues this call. The name and text are captured by value because the
    // call runs after report returns; host and dialog are captured by reference and are used while
    // this function is still running.
    QMetaObject::invokeMethod(
        &context,
        [&host, &dialog, index, name, saved] {
          host.reloadThumbnail(index);
          if (dialog) dialog->fileDone(name, saved);
        },
        Qt::QueuedConnection);
  };
  if (dialog) dialog->show();
  // When there is no dialog, a null pointer is passed.
  runOffInterfaceThread([&] { outcome = runFastEditBatch(job, start, report, &cancel, fastEditWorkerCount()); },
                        dialog.get());
  // The last reports were queued before the work ended, so they have run by now.
  return outcome;
}

std::string fastEditFailureText(const TFastEditJob& job, const TFastEditOutcome& outcome,
                                const std::function<std::string(const std::string&)>& translate) {
  std::vector<std::string> saved, notSaved;
  // A file with no name goes into neither list. Every other file is listed as saved only when its
  // state is Saved; a Failed file and one never reached both count as not saved.
  for (std::size_t i = 0; i < job.files.size(); ++i) {
    if (job.files[i].empty()) continue;
    const std::string name = baseName(job.files[i]);
    (outcome.states[i] == TFastEditFileState::Saved ? saved : notSaved).push_back(name);
  }
  // With nothing saved, the text reads: the engine's message, a blank line, "Saved: none", then
  // "Not saved: " followed by the names.
  std::string text = outcome.failure + "\n\n" + translate("Saved:") + " ";
  text += saved.empty() ? translate("none") : joinNames(saved);
  text += "\n" + translate("Not saved:") + " " + (notSaved.empty() ? translate("none") : joinNames(notSaved));
  return text;
}

}  // namespace pictaro
