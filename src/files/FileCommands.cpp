/*
 * Runs Rename, Delete, E-mail and Info on the grid's files, reaching the window only through the
 * host given at construction. Rename and Info act on the current thumbnail; Delete and E-mail act
 * on the selection that selectedFiles collects. Commands that change files call stopPreviewRead
 * before touching the disk and rereadFolder afterwards, so the grid matches the folder. Every
 * dialog opens through confirmed, which runs modalClosed once the dialog has closed.
 */
#include "files/FileCommands.h"

#include <QFile>
#include <cstring>

#include "files/DeleteFiles.h"
#include "files/EmailSender.h"
#include "files/FileOps.h"
#include "files/FormInfo.h"
#include "files/FormRename.h"
#include "files/InfoText.h"
#include "shell/LangChanger.h"
#include "shell/Messages.h"

namespace pictaro {

namespace {

// Converts between engine path bytes and display text with Qt's file-name encoding; toPath below
// goes the other way.
QString fromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string toPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Opens `dialog` modally; true when it closed with OK. The window's activation steps run once it
// has closed, as after every dialog.
bool confirmed(QDialog& dialog) {
  const int result = dialog.exec();
  modalClosed();
  return result == QDialog::Accepted;
}

// Keeps the trailing slash: "/a/b.jpg" gives "/a/". A path without a slash gives "", because npos
// + 1 wraps to 0.
std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

}  // namespace

// Both callbacks capture this. They remain usable because m_email belongs to this object and is
// destroyed with it.
TFileCommands::TFileCommands(TFilesHost& host)
    : m_host(host),
      m_email(std::make_unique<TEmailSender>(
          [this](const QString& english) { return m_host.translate(english); },
          [this](const QString& message) { messages().error(m_host.dialogParent(), message); })) {}

TFileCommands::~TFileCommands() = default;

QString TFileCommands::tr(const char* english) const { return m_host.translate(QString::fromUtf8(english)); }

std::vector<std::string> TFileCommands::selectedFiles() const {
  std::vector<std::string> files;
  // Thumbnails without a file are skipped, so the result can be shorter than the selection.
  for (int index : m_host.selectedThumbnails()) {
    std::string file = m_host.thumbnailFile(index);
    if (!file.empty()) files.push_back(std::move(file));
  }
  return files;
}

void TFileCommands::rename() {
  // Only the current file, however many are selected.
  const std::string path = m_host.thumbnailFile(m_host.currentThumbnail());
  if (path.empty()) return;
  const std::string folder = folderOf(path);
  // The name is the rest of the path after the folder; for "/a/b.jpg" it is "b.jpg".
  const std::string oldName = path.substr(folder.size());

  const TLangChanger* lang = m_host.dialogLanguage();
  TFormRename dialog(m_host.dialogParent(), lang);
  if (lang) lang->TranslateForm(&dialog);
  dialog.setFileName(fromPath(oldName));
  if (!confirmed(dialog)) return;

  const std::string newName = toPath(dialog.newName());
  // An unchanged name returns without touching the disk or reading the folder again.
  if (newName == oldName) return;
  // The name is checked before stopPreviewRead, so a refused name leaves the preview undisturbed.
  if (const std::optional<std::string> reason = badFileNameReason(newName)) {
    messages().error(m_host.dialogParent(), tr("The file cannot be renamed to this name.") + QLatin1Char('\n') +
                                                m_host.translate(QString::fromStdString(*reason)));
    return;
  }
  m_host.stopPreviewRead();
  // renameFile defaults to TReplace::Refuse, so a name that is taken gives EEXIST and the existing
  // file is not replaced.
  const FileOpResult result = renameFile(path, folder + newName);
  if (result.error == EEXIST) {
    messages().error(m_host.dialogParent(), tr("A file with this name already exists; nothing was renamed.") +
                                                QLatin1Char('\n') + fromPath(folder + newName));
  } else if (!result.ok()) {
    // For any other failure, the message shows the old name and the system's text for the errno.
    messages().error(m_host.dialogParent(), tr("The file could not be renamed.") + QLatin1Char('\n') +
                                                fromPath(oldName) + QStringLiteral(": ") +
                                                QString::fromLocal8Bit(std::strerror(result.error)));
  }
  // Read again in either case: someone else may have changed the folder meanwhile.
  m_host.rereadFolder();
}

void TFileCommands::deleteSelected() {
  const std::vector<std::string> files = selectedFiles();
  if (files.empty()) return;
  const bool toTrash = m_host.settings().MoveToTrash;
  // One file is named: the one that goes.
  const QString question = deleteQuestion([this](const QString& english) { return m_host.translate(english); },
                                          static_cast<int>(files.size()), files.front(), toTrash);
  if (!messages().confirm(m_host.dialogParent(), question)) return;

  m_host.stopPreviewRead();
  TDeleteSteps steps;
  // This callback goes to deleteFiles through steps. It lists the files the trash refused and
  // returns the user's answer to deleting them permanently.
  steps.deletePermanently = [this](const std::vector<std::string>& refused) {
    QString text = tr("These files cannot be moved to the trash:");
    for (const std::string& file : refused) text += QLatin1Char('\n') + fromPath(file);
    return messages().confirm(m_host.dialogParent(),
                              text + QStringLiteral("\n\n") + tr("Do you want to delete them permanently?"));
  };
  const TDeleteOutcome outcome = deleteFiles(files, toTrash, steps);
  // Each failure is listed with its path and reason, after the files that did go.
  if (!outcome.failed.empty()) {
    QString text = tr("These files could not be deleted:");
    for (const TDeleteFailure& failure : outcome.failed)
      text += QLatin1Char('\n') + fromPath(failure.path) + QStringLiteral(": ") +
              QString::fromLocal8Bit(failure.reason.c_str());
    messages().error(m_host.dialogParent(), text);
  }
  // The folder is read again even after failures, because some of the files may already be gone.
  m_host.rereadFolder();
}

void TFileCommands::email() { m_email->send(selectedFiles()); }

void TFileCommands::info() {
  const std::string path = m_host.thumbnailFile(m_host.currentThumbnail());
  if (path.empty()) return;
  // The file's own header, read apart from the preview's reader, whose parameters keep
  // describing the picture the preview holds (the editing commands and Save rely on them).
  TImageIO reader;
  // Only the orientation setting comes from the preview's reader; every other parameter is read
  // from the file itself.
  reader.Params.EnableAdjustOrientation = m_host.previewIO().Params.EnableAdjustOrientation;
  reader.ParamsFromFile(path);
  QStringList values;
  for (const std::string& value : ImageInfoValues(path, reader.Params)) values << fromPath(value);

  const TLangChanger* lang = m_host.dialogLanguage();
  TFormInfo dialog(m_host.dialogParent(), lang);
  if (lang) lang->TranslateForm(&dialog);
  dialog.setValues(values);
  // The result is ignored, because the dialog only displays values.
  confirmed(dialog);
}

}  // namespace pictaro
