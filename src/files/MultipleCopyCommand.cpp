/*
 * Runs the Multiple Copy command: multipleCopy opens the dialog modally, and each run the dialog
 * asks for calls run with a progress callback answered by the dialog and a copier that copies the
 * bytes on a worker. It then shows reportText's message only when that message is not empty. run
 * walks the host's selected thumbnails in order, works out and creates each source's folder, then
 * hands every numbered copy to copyOne. copyOne settles a taken name through the host's replace
 * question. The replaceAll flag, shared by reference, lasts for one run only. Every outcome
 * collects in one report.
 */
#include "files/MultipleCopyCommand.h"

#include <sys/stat.h>

#include <QStringList>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>

#include "files/FormMultipleCopy.h"
#include "shell/LangChanger.h"
#include "shell/Messages.h"
#include "widgets/OffInterfaceThread.h"

namespace pictaro {

namespace {

// Any entry counts, a folder or a dangling link included: a copy must not take its name.
bool nameTaken(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Paths are byte strings in the local encoding, so they are decoded with it rather than as UTF-8.
QString fromPath(const std::string& path) { return QString::fromLocal8Bit(path.data(), static_cast<int>(path.size())); }

// How many copies the end-of-run message names one by one.
constexpr std::size_t kListedCopies = 20;

}  // namespace

void TMultipleCopyCommand::multipleCopy() {
  const TLangChanger* lang = m_host.dialogLanguage();
  TFormMultipleCopy dialog(m_host.dialogParent(), lang, m_host.settings());
  if (lang) lang->TranslateForm(&dialog);
  // The dialog may call this several times; each call is a separate run with its own report and
  // replace-all flag. Capturing the dialog by reference holds because it lives until exec returns.
  dialog.onRun = [this, &dialog](const TMultipleCopyValues& values) {
    // The bytes are copied on a worker, so the dialog repaints and its Cancel is heard while a
    // large file is copied; the window takes no input meanwhile.
    const Copier offThread = [&dialog](const std::string& from, const std::string& to, TReplace replace) {
      FileOpResult result;
      runOffInterfaceThread([&] { result = copyFile(from, to, replace); }, &dialog);
      return result;
    };
    // An error must not cross the dialog's event loop: it ends the run with its message.
    try {
      const TMultipleCopyReport report = run(
          values, [&dialog](int done, int total) { return dialog.fileDone(done, total); }, offThread);
      const QString text = reportText(report);
      // A clean or cancelled run gives empty text, so no message box appears.
      if (!text.isEmpty()) messages().error(&dialog, text);
    } catch (const std::exception& e) {
      messages().error(&dialog, QString::fromLocal8Bit(e.what()));
    }
  };
  dialog.exec();
  modalClosed();
}

TMultipleCopyReport TMultipleCopyCommand::run(const TMultipleCopyValues& values, const Progress& progress,
                                              const Copier& copier) {
  // Without a copier the bytes are copied on the calling thread.
  const Copier copy = copier ? copier : [](const std::string& from, const std::string& to, TReplace replace) {
    return copyFile(from, to, replace);
  };
  TMultipleCopyReport report;
  // Once the user answers "All", it holds for every later source in this run.
  bool replaceAll = false;
  const std::vector<int> selected = m_host.selectedThumbnails();
  const int total = static_cast<int>(selected.size());
  for (int k = 0; k < total; ++k) {
    const std::string source = m_host.thumbnailFile(selected[k]);
    // A source with no file, or a copy count of zero or less, makes nothing but still counts
    // towards progress.
    if (!source.empty() && values.copies > 0) {
      const std::string folder = multipleCopyFolder(source, values);
      // An empty folder ends the whole run at once, before any copy of this source is made.
      if (folder.empty()) {
        report.ended = TMultipleCopyReport::Ended::NoFolder;
        return report;
      }
      std::error_code error;
      // The folder is created for each source; a folder that already exists is not an error.
      std::filesystem::create_directories(folder, error);
      if (error) {
        report.ended = TMultipleCopyReport::Ended::FolderFailed;
        report.folder = folder;
        report.folderError = error.message();
        return report;
      }
      // Copies are numbered from 1; a Cancel answer in copyOne ends the run with what is already
      // in the report.
      for (int number = 1; number <= values.copies; ++number)
        if (!copyOne(source, folder, number, values, copy, replaceAll, report)) return report;
    }
    if (progress && !progress(k + 1, total)) {
      // Stopping after the last source is not a cancel: with 3 sources, false at done 3 leaves
      // ended as Done.
      if (k + 1 < total) report.ended = TMultipleCopyReport::Ended::Cancelled;
      return report;
    }
  }
  return report;
}

bool TMultipleCopyCommand::copyOne(const std::string& source, const std::string& folder, int number,
                                   const TMultipleCopyValues& values, const Copier& copy, bool& replaceAll,
                                   TMultipleCopyReport& report) {
  std::string destination = joinPath(folder, multipleCopyName(source, number, values));
  // The loop runs again when a typed new name is taken too, or when the name is taken between the
  // look and the copy.
  for (;;) {
    // With Refuse the copier must not replace anything, which is what lets a late clash show up as
    // EEXIST.
    TReplace replace = TReplace::Refuse;
    if (nameTaken(destination)) {
      if (replaceAll) {
        replace = TReplace::Overwrite;
      } else {
        const std::string name = nameOf(destination);
        const TReplaceAnswer answer = m_host.askReplace({source, destination, folderOf(source), folder, name});
        switch (answer.choice) {
          case TReplaceChoice::Overwrite: replace = TReplace::Overwrite; break;
          case TReplaceChoice::All:
            replaceAll = true;
            replace = TReplace::Overwrite;
            break;
          case TReplaceChoice::Skip: return true;
          case TReplaceChoice::Cancel: report.ended = TMultipleCopyReport::Ended::Cancelled; return false;
          case TReplaceChoice::RenameTo:
            // An unusable new name is recorded as a failure with its reason and this copy is
            // dropped; the run goes on.
            if (const auto bad = badFileNameReason(answer.renameTo)) {
              report.failed.emplace_back(joinPath(folder, answer.renameTo), *bad);
              return true;
            }
            // The new name is asked about again if it is taken too.
            destination = joinPath(folder, answer.renameTo);
            continue;
        }
      }
    }
    const FileOpResult result = copy(source, destination, replace);
    // Taken between the look and the copy: ask as for any other clash.
    if (result.error == EEXIST && replace == TReplace::Refuse && nameTaken(destination)) continue;
    if (result.ok())
      report.copied.push_back(destination);
    else
      report.failed.emplace_back(destination, std::strerror(result.error));
    return true;
  }
}

QString TMultipleCopyCommand::reportText(const TMultipleCopyReport& report) const {
  using Ended = TMultipleCopyReport::Ended;
  QStringList parts;
  if (report.ended == Ended::NoFolder)
    parts << m_host.translate(QStringLiteral("No output folder is given: choose one, or copy into the input folder."));
  if (report.ended == Ended::FolderFailed)
    parts << m_host.translate(QStringLiteral("The output folder cannot be created:")) + QLatin1Char(' ') +
                 fromPath(report.folder) + QStringLiteral(": ") + QString::fromStdString(report.folderError);
  if (!report.failed.empty()) {
    QString lines = m_host.translate(QStringLiteral("These copies were not made:"));
    for (const auto& [destination, why] : report.failed)
      lines += QLatin1Char('\n') + fromPath(destination) + QStringLiteral(" (") + fromPath(why) + QLatin1Char(')');
    parts << lines;
  }
  // Without a folder problem or a failed copy there is nothing to say, a cancelled run included.
  if (parts.isEmpty()) return {};
  QString made =
      m_host.translate(QStringLiteral("Copies made:")) + QLatin1Char(' ') + QString::number(report.copied.size());
  // Only the first kListedCopies paths are listed: with 25 copies, 20 are named, then "and 5
  // more".
  for (std::size_t i = 0; i < report.copied.size() && i < kListedCopies; ++i)
    made += QLatin1Char('\n') + fromPath(report.copied[i]);
  if (report.copied.size() > kListedCopies)
    made += QLatin1Char('\n') + m_host.translate(QStringLiteral("and")) + QLatin1Char(' ') +
            QString::number(report.copied.size() - kListedCopies) + QLatin1Char(' ') +
            m_host.translate(QStringLiteral("more"));
  parts << made;
  // The parts are separated by a blank line, with the count of copies made always last.
  return parts.join(QStringLiteral("\n\n"));
}

}  // namespace pictaro
