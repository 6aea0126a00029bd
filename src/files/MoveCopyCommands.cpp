/*
 * Carries out Move and Copy for the window behind TFilesHost: run takes the selection and shows
 * the destination dialog, then transfer checks the folder, records it in the history and sends the
 * files. The sending runs off the interface thread in rounds; each round stops at the first name
 * already taken, the host asks the user what to do, and the next round starts again at that file.
 * Progress passes from the workers to the optional progress dialog through atomics read by a
 * timer, and one report at the end lists what did not go.
 */
#include "files/MoveCopyCommands.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <atomic>
#include <memory>

#include "files/FilesHost.h"
#include "files/FormMoveCopy.h"
#include "files/FormTransferProgress.h"
#include "files/MoveCopyHistory.h"
#include "platform/PlatformPaths.h"
#include "shell/LangChanger.h"
#include "shell/Messages.h"
#include "widgets/OffInterfaceThread.h"

namespace pictaro {

namespace {

// Beyond this many files, or bytes, the work shows its progress.
constexpr std::size_t kProgressAboveFiles = 5;
// 64 << 20 is 64 MiB, that is 67,108,864 bytes.
constexpr std::int64_t kProgressAboveBytes = 64 << 20;

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the trailing slash, so "/a/b.jpg" gives "/a/"; a bare name gives an empty folder.
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

QString decoded(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

}  // namespace

TMoveCopyCommands::TMoveCopyCommands(TFilesHost& host) : m_host(host) {}

const std::string& TMoveCopyCommands::historyFile() {
  // Worked out on first use and kept; a file set through setHistoryFile is never replaced here.
  if (m_historyFile.empty())
    m_historyFile =
        historyFilePath(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString(), processEnvironment());
  return m_historyFile;
}

void TMoveCopyCommands::move() { run(TTransferKind::Move); }
void TMoveCopyCommands::copy() { run(TTransferKind::Copy); }

void TMoveCopyCommands::run(TTransferKind kind) {
  const bool moving = kind == TTransferKind::Move;
  // The files are taken now: the command acts on what the user selected, whatever the window
  // does while its dialogs are open.
  std::vector<std::string> files;
  // Thumbnails without a file are left out, so files may be empty or shorter than the selection.
  for (const int index : m_host.selectedThumbnails())
    if (std::string file = m_host.thumbnailFile(index); !file.empty()) files.push_back(std::move(file));
  TMoveCopyHistory history(historyFile());
  std::string folderText;
  {
    // The dialog goes before the files do: its folder list holds the volumes open.
    const TLangChanger* lang = m_host.dialogLanguage();
    TFormMoveCopy dialog(history, m_host.dialogParent(), lang);
    if (lang) lang->TranslateForm(&dialog);
    dialog.setWindowTitle(m_host.translate(moving ? QStringLiteral("Move files") : QStringLiteral("Copy files")));
    if (files.size() == 1) {
      dialog.Label1->setText(m_host.translate(moving ? QStringLiteral("Where would you like to move the file")
                                                     : QStringLiteral("Where would you like to copy the file")) +
                             QStringLiteral(", ") + decoded(nameOf(files.front())) + QStringLiteral(" ?"));
    } else if (files.size() > 1) {
      dialog.Label1->setText(m_host.translate(moving ? QStringLiteral("Where would you like to move these")
                                                     : QStringLiteral("Where would you like to copy these")) +
                             QStringLiteral(" %1 ").arg(files.size()) + m_host.translate(QStringLiteral("files")) +
                             QStringLiteral(" ?"));
    }
    const bool ok = dialog.exec() == QDialog::Accepted;
    modalClosed();
    if (!ok) {
      // Closing the dialog writes the history either way, as it stands.
      history.save();
      return;
    }
    folderText = QFile::encodeName(dialog.folderText()).toStdString();
  }
  transfer(kind, files, folderText, history);
}

void TMoveCopyCommands::transfer(TTransferKind kind, const std::vector<std::string>& files,
                                 const std::string& folderText, TMoveCopyHistory& history) {
  const bool moving = kind == TTransferKind::Move;
  QWidget* parent = m_host.dialogParent();
  // The folder ends in "/" whenever it is not empty, so each target is the folder followed by the
  // file's name.
  const std::string destination = normalDir(folderText);
  // An empty or relative folder would be resolved against wherever the program was started.
  if (destination.empty() || destination.front() != '/' || !folderExists(destination)) {
    history.save();
    const QString text =
        destination.empty()
            ? m_host.translate(QStringLiteral("Please choose the folder to send the files to."))
            : m_host.translate(QStringLiteral("This folder does not exist:")) + QLatin1Char('\n') + decoded(folderText);
    messages().error(parent, text);
    return;
  }
  // Only a folder that passed the checks is added to the history.
  history.add(folderText);
  history.save();

  std::vector<TTransferItem> items;
  std::int64_t totalBytes = 0;
  for (const std::string& file : files) {
    TTransferItem item;
    item.source = file;
    item.target = destination + nameOf(item.source);
    // A size read as negative counts as nothing, so the total never goes down.
    totalBytes += std::max<std::int64_t>(0, fileSizeOf(item.source));
    items.push_back(std::move(item));
  }
  if (moving) m_host.stopPreviewRead();

  std::atomic<bool> cancel{false};
  std::atomic<std::size_t> current{0};
  std::atomic<int> finished{0};
  std::atomic<std::int64_t> bytes{0};
  std::unique_ptr<TFormTransferProgress> progressDialog;
  // Reads the atomics the workers write; it runs only while the dialog exists, and the dialog
  // exists only for a list with at least one item, so current indexes an item.
  const auto showProgress = [&] {
    progressDialog->showProgress(decoded(nameOf(items[current.load()].source)), finished.load(), bytes.load());
  };
  QTimer poll;
  if (items.size() > kProgressAboveFiles || totalBytes > kProgressAboveBytes) {
    progressDialog = std::make_unique<TFormTransferProgress>(moving, static_cast<int>(items.size()), totalBytes, cancel,
                                                             parent, m_host.dialogLanguage());
    if (const TLangChanger* lang = m_host.dialogLanguage()) lang->TranslateForm(progressDialog.get());
    QObject::connect(&poll, &QTimer::timeout, progressDialog.get(), showProgress);
    // Every 100 ms the timer copies the shared counters into the dialog.
    poll.start(100);
    showProgress();
    progressDialog->show();
  }
  const TTransferProgress progress{[&](std::size_t i) { current = i; },
                                   [&](std::int64_t done) {
                                     // Files in flight report in any order: the bar never goes back.
                                     std::int64_t seen = bytes.load();
                                     // Keeps the largest count seen: a report lower than the
                                     // stored one is dropped, and a failed exchange reloads seen
                                     // and tries again.
                                     while (done > seen && !bytes.compare_exchange_weak(seen, done)) {
                                     }
                                   },
                                   [&](std::size_t) { ++finished; }};

  bool replaceAll = false;
  std::size_t next = 0;
  while (next < items.size()) {
    std::size_t clash = items.size();
    runOffInterfaceThread(
        [&] {
          // Starts at next with the replace-all choice so far and the bytes already counted, and
          // returns the index of the first clash, or the item count when there is none.
          clash = transferUntilClash(kind, items, next, replaceAll, &cancel, progress, bytes.load(), kTransferWorkers);
        },
        progressDialog.get());
    // No clash left ends the rounds.
    if (clash >= items.size()) break;
    TTransferItem& item = items[clash];
    if (progressDialog) {
      // The file asked about is the one in hand now.
      current = clash;
      showProgress();
    }
    // The question names the source, the target, both folders and the name that is taken.
    const TReplaceAnswer answer =
        m_host.askReplace({item.source, item.target, folderOf(item.source), destination, nameOf(item.target)});
    if (answer.choice == TReplaceChoice::Cancel) {
      // Files already handled stay handled; the rest are left alone.
      for (std::size_t j = clash; j < items.size(); ++j)
        if (items[j].state == TTransferItem::State::Pending) items[j].state = TTransferItem::State::Cancelled;
      break;
    }
    switch (answer.choice) {
      case TReplaceChoice::Overwrite: item.overwrite = true; break;
      case TReplaceChoice::All: replaceAll = true; break;
      case TReplaceChoice::RenameTo:
        // A name that is no file name is refused and the question comes again; a name that is
        // taken too is asked about like the first.
        if (const auto reason = badFileNameReason(answer.renameTo)) {
          messages().error(parent, m_host.translate(QString::fromStdString(*reason)));
        } else {
          item.target = destination + answer.renameTo;
        }
        break;
      case TReplaceChoice::Skip: item.state = TTransferItem::State::Skipped; break;
      case TReplaceChoice::Cancel: break;
    }
    // The next round restarts at the file asked about, now carrying the answer: its overwrite
    // flag, the replace-all flag, its new target or its Skipped state; a refused name leaves it as
    // it was, so the same question comes again.
    next = clash;
  }
  // Stopped before the dialog is destroyed, so the report follows with no progress window left
  // open.
  poll.stop();
  progressDialog.reset();

  if (moving) m_host.rereadFolder();
  // The report is built from each item's final state; the translator turns each English line into
  // local text in file-name encoding, and decoded turns the whole back for display. An empty
  // report shows no message.
  const std::string report = transferReport(kind, items, [this](const std::string& english) {
    return QFile::encodeName(m_host.translate(QString::fromStdString(english))).toStdString();
  });
  if (!report.empty()) messages().error(parent, decoded(report));
}

}  // namespace pictaro
