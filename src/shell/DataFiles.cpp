/*
 * Turns a shipped file's subfolder and name into paths under two bases, the program's folder and
 * the compiled-in installed data folder, and picks the first that exists. dataFileCandidates
 * builds that ordered list, and locateDataFile and languageFilePath both walk it. languageFilePath
 * also tries the bare program folder first, and it falls back to the first candidate rather than
 * an empty string.
 */
#include "shell/DataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef PICTARO_DATA_DIR
#error "PICTARO_DATA_DIR must name the installed data folder"
#endif

namespace pictaro {

DataLocations DataLocations::current() {
  DataLocations where;
  // Without a QCoreApplication the program folder is left empty, and dataFileCandidates then skips
  // it.
  if (QCoreApplication::instance()) where.programDir = QCoreApplication::applicationDirPath();
  where.installedDataDir = QStringLiteral(PICTARO_DATA_DIR);
  return where;
}

QStringList dataFileCandidates(const QString& subdir, const QString& name, const DataLocations& where) {
  QStringList candidates;
  for (const QString& base : {where.programDir, where.installedDataDir}) {
    // An unknown base adds no path, so the list can hold zero, one or two entries.
    if (base.isEmpty()) continue;
    candidates << QDir(QDir(base).filePath(subdir)).filePath(name);
  }
  return candidates;
}

QString locateDataFile(const QString& subdir, const QString& name, const DataLocations& where) {
  for (const QString& candidate : dataFileCandidates(subdir, name, where)) {
    if (QFileInfo(candidate).isFile()) return candidate;
  }
  return {};
}

QString languageFilePath(const QString& languageFile, const DataLocations& where) {
  if (languageFile.isEmpty()) return {};
  QStringList candidates;
  if (!where.programDir.isEmpty()) candidates << QDir(where.programDir).filePath(languageFile);
  candidates << dataFileCandidates(QStringLiteral("lang"), languageFile, where);
  for (const QString& candidate : candidates) {
    if (QFileInfo(candidate).isFile()) return candidate;
  }
  // For example, with programDir "/opt/p" and no "German.lng" anywhere, the result is
  // "/opt/p/German.lng"; the bare name is returned only when both bases are empty.
  return candidates.isEmpty() ? languageFile : candidates.first();
}

}  // namespace pictaro
