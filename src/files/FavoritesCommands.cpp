/*
 * Carries out the favorites commands on the host: it adds the selected thumbnails to the favorites
 * list, removes them when the favorites tab is shown, and reads or writes the list as a project
 * file chosen through a non-native Qt file dialog. The last chosen project file is remembered, and
 * its folder starts the next dialog. A failed read or write shows an error box with the system's
 * reason, and a successful read replaces the list and refills the grid.
 */
#include "files/FavoritesCommands.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <cstring>

#include "files/FavoritesProject.h"
#include "shell/Messages.h"

namespace pictaro {

namespace {

// Decodes a byte path with the file-name encoding, the reverse of the QFile::encodeName used for
// the chosen file.
QString fromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// The project file dialogs: Qt's own, so they look and behave the same on every desktop.
QFileDialog* projectDialog(TFilesHost& host, QFileDialog::AcceptMode mode, const QString& folder) {
  const bool opening = mode == QFileDialog::AcceptOpen;
  auto* dialog =
      new QFileDialog(host.dialogParent(), host.translate(opening ? QStringLiteral("Open Lumeno project from file ...")
                                                                  : QStringLiteral("Save Lumeno project to file ...")));
  dialog->setObjectName(opening ? QStringLiteral("OpenDialog1") : QStringLiteral("SaveDialog1"));
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(mode);
  dialog->setFileMode(opening ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog->setNameFilters({host.translate(QStringLiteral("Lumeno Project")) + QStringLiteral(" (*.lumf)"),
                          host.translate(QStringLiteral("Text file")) + QStringLiteral(" (*.txt)")});
  dialog->setDefaultSuffix(QStringLiteral("lumf"));
  dialog->setDirectory(folder);
  // Replacing a file of that name is what Save does; the list file holds nothing else.
  if (!opening) dialog->setOption(QFileDialog::DontConfirmOverwrite);
  return dialog;
}

std::string chooseProjectFile(TFilesHost& host, QFileDialog::AcceptMode mode, const QString& folder) {
  QFileDialog* dialog = projectDialog(host, mode, folder);
  // Accepted with no file selected counts as cancelled; the empty result makes open and save
  // return without doing anything.
  const bool chosen = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
  const QString file = chosen ? dialog->selectedFiles().constFirst() : QString();
  delete dialog;
  modalClosed();
  return QFile::encodeName(file).toStdString();
}

}  // namespace

void TFavoritesCommands::addOrRemove() {
  const std::vector<int> selected = m_host.selectedThumbnails();
  std::vector<std::string>& favorites = m_host.favoritesList();
  if (!m_host.favoritesTabActive()) {
    // Outside the favorites tab the selected files are appended with no check, so a file already
    // listed is listed again.
    for (const int index : selected) favorites.push_back(m_host.thumbnailFile(index));
    return;
  }
  std::vector<std::string> grid;
  const int count = m_host.thumbnailCount();
  grid.reserve(count);
  for (int index = 0; index < count; ++index) grid.push_back(m_host.thumbnailFile(index));
  // Each erase shifts the entries behind it, so the positions returned must stay valid when used
  // one after another in that order (highest first, for example).
  for (const std::size_t position : favoritePositions(favorites, grid, selected))
    favorites.erase(favorites.begin() + static_cast<std::ptrdiff_t>(position));
  m_host.refillGrid();
}

void TFavoritesCommands::open() {
  const std::string file = chooseProjectFile(m_host, QFileDialog::AcceptOpen, startFolder());
  if (file.empty()) return;
  // The file is remembered before it is read, so even a failed open sets the folder of the next
  // dialog.
  m_lastFile = file;
  openFrom(file);
}

void TFavoritesCommands::save() {
  const std::string file = chooseProjectFile(m_host, QFileDialog::AcceptSave, startFolder());
  if (file.empty()) return;
  m_lastFile = file;
  saveTo(file);
}

QString TFavoritesCommands::startFolder() const {
  // The home folder until a project file has been chosen, then the folder of that file.
  return m_lastFile.empty() ? QDir::homePath() : QFileInfo(fromPath(m_lastFile)).absolutePath();
}

bool TFavoritesCommands::openFrom(const std::string& file) {
  std::vector<std::string> paths;
  const FileOpResult read = readProjectFile(file, paths);
  if (!read.ok()) {
    messages().error(m_host.dialogParent(), m_host.translate(QStringLiteral("The favorites list cannot be read from")) +
                                                QLatin1Char(' ') + fromPath(file) + QStringLiteral(": ") +
                                                QString::fromLocal8Bit(std::strerror(read.error)));
    return false;
  }
  // The read list replaces the favorites as a whole; on failure the current list is left as it
  // was.
  m_host.favoritesList() = std::move(paths);
  m_host.refillGrid();
  return true;
}

bool TFavoritesCommands::saveTo(const std::string& file) {
  const FileOpResult written = writeProjectFile(file, m_host.favoritesList());
  if (!written.ok()) {
    messages().error(m_host.dialogParent(), m_host.translate(QStringLiteral("The favorites list cannot be saved to")) +
                                                QLatin1Char(' ') + fromPath(file) + QStringLiteral(": ") +
                                                QString::fromLocal8Bit(std::strerror(written.error)));
    return false;
  }
  return true;
}

}  // namespace pictaro
