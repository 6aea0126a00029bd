/*
 * Builds the delete confirmation and carries out the deletion. Each file is tried in order:
 * trashed files and files found already missing are recorded, and the rest are gathered so that
 * the caller's deletePermanently callback is asked once for all of them.
 */
#include "files/DeleteFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "files/Trash.h"

namespace pictaro {

namespace {

bool gone(const std::string& path) {
  struct stat st {};
  // True only when lstat fails with ENOENT. Using lstat means a dangling symlink still counts as
  // present, and any other error (e.g. no permission) is not taken as gone.
  return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

bool moveToDesktopTrash(const std::string& path) { return moveToTrash(path).ok(); }

void removeForGood(const std::string& path, TDeleteOutcome& outcome) {
  // ENOENT counts as removed, so a file that vanished in the meantime is not reported as failed;
  // errno is read straight after unlink.
  if (::unlink(path.c_str()) == 0 || errno == ENOENT)
    outcome.removed.push_back(path);
  else
    outcome.failed.push_back({path, std::strerror(errno)});
}

}  // namespace

QString deleteQuestion(const std::function<QString(const QString&)>& translate, int count, const std::string& path,
                       bool toTrash) {
  QString text = translate(toTrash ? QStringLiteral("Are you sure you want to move to the trash")
                                   : QStringLiteral("Are you sure you want to delete"));
  text += QLatin1Char(' ');
  if (count == 1)
    text += translate(QStringLiteral("the file")) + QStringLiteral(", ") +
            QFile::decodeName(QByteArray::fromStdString(path));
  else
    text += translate(QStringLiteral("these")) + QLatin1Char(' ') + QString::number(count) + QLatin1Char(' ') +
            translate(QStringLiteral("files"));
  return text + QStringLiteral(" ?");
}

TDeleteOutcome deleteFiles(const std::vector<std::string>& files, bool toTrash, const TDeleteSteps& steps) {
  TDeleteOutcome outcome;
  if (!toTrash) {
    for (const std::string& file : files) removeForGood(file, outcome);
    return outcome;
  }
  const auto& trash = steps.trash ? steps.trash : moveToDesktopTrash;
  std::vector<std::string> refused;
  for (const std::string& file : files) {
    if (trash(file))
      outcome.trashed.push_back(file);
    else if (gone(file))
      outcome.removed.push_back(file);
    else
      refused.push_back(file);
  }
  if (refused.empty()) return outcome;
  // Without a deletePermanently callback, or when it answers false, the refused files stay where
  // they are and are listed as kept.
  if (steps.deletePermanently && steps.deletePermanently(refused)) {
    for (const std::string& file : refused) removeForGood(file, outcome);
  } else {
    outcome.kept = refused;
  }
  return outcome;
}

}  // namespace pictaro
