#pragma once
// Where the program finds the read-only files it ships: language files and help pages. They
// sit beside the program in a build tree and in the installed data folder after
// `cmake --install`; beside the program wins, so a build always uses its own copies.

#include <QString>
#include <QStringList>

namespace pictaro {

struct DataLocations {
  QString programDir;        // the folder of the running executable; empty when unknown
  QString installedDataDir;  // <prefix>/share/pictaro

  // The running program's folder (needs a QCoreApplication) and the compiled-in data folder.
  static DataLocations current();
};

// The places `subdir/name` is looked for, in order: beside the program, then the installed
// data folder. Folders that are empty are left out.
QStringList dataFileCandidates(const QString& subdir, const QString& name,
                               const DataLocations& where = DataLocations::current());

// The first candidate that exists as a file; empty when none does.
QString locateDataFile(const QString& subdir, const QString& name,
                       const DataLocations& where = DataLocations::current());

// The full path of the language file `languageFile` (a bare file name such as "German.lng"):
// the program's own folder first, then its lang/ folder, then the installed lang/ folder.
// When no candidate exists the result is still a path (beside the program), so that selecting
// it gives English without a fuss.
QString languageFilePath(const QString& languageFile, const DataLocations& where = DataLocations::current());

}  // namespace pictaro
