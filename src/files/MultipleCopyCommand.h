#pragma once
// Multiple Copy/Rename: numbered copies of every selected file under names built from its own
// (MultipleCopyNames.h), into one output folder or beside each source. The dialog
// (TFormMultipleCopy) edits the working values, which the settings keep (MCopy_*); each "Copy"
// runs over the grid's selection. Sources are only read. A name already taken is never
// overwritten unless the replace question says so; copies that fail are reported together at
// the end of the run.
//
// The host must outlive the command. Interface thread only.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "files/FileOps.h"
#include "files/FilesHost.h"
#include "files/MultipleCopyNames.h"

class QWidget;

namespace pictaro {

// What one run did.
struct TMultipleCopyReport {
  enum class Ended { Done, Cancelled, NoFolder, FolderFailed };
  Ended ended = Ended::Done;
  std::vector<std::string> copied;                          // the copies made
  std::vector<std::pair<std::string, std::string>> failed;  // a copy not made, and why
  std::string folder;                                       // FolderFailed: the folder
  std::string folderError;                                  // FolderFailed: why
};

class TMultipleCopyCommand {
 public:
  // Copies one file (FileOps' copyFile by default); the window runs it off the interface thread.
  using Copier = std::function<FileOpResult(const std::string& from, const std::string& to, TReplace replace)>;
  // Told after each source file how many of how many are done; false stops the run there.
  using Progress = std::function<bool(int done, int total)>;

  explicit TMultipleCopyCommand(TFilesHost& host) : m_host(host) {}

  // The command: opens the dialog over the window, modally, until it is closed.
  void multipleCopy();

  // One run over the grid's selection, in selection order. The replace question is asked through
  // the host; "&All" holds for the rest of this run only.
  TMultipleCopyReport run(const TMultipleCopyValues& values, const Progress& progress = {}, const Copier& copier = {});

  // The message a run ends in when something was not copied or the run could not go on; empty
  // when all went as asked (a cancelled run included).
  QString reportText(const TMultipleCopyReport& report) const;

 private:
  // Makes copy `number` of `source` in `folder`; false when the run is to end.
  bool copyOne(const std::string& source, const std::string& folder, int number, const TMultipleCopyValues& values,
               const Copier& copy, bool& replaceAll, TMultipleCopyReport& report);

  TFilesHost& m_host;
};

}  // namespace pictaro
