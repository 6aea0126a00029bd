#pragma once
// The Move and Copy commands: the destination dialog with its history, the selected files sent
// one by one off the interface thread (with a progress dialog for long work), the replace
// question at each name that is taken, and one message at the end naming the files that did not
// go and why. Reaches the window only through TFilesHost. Interface thread only.

#include <string>
#include <vector>

#include "files/Transfer.h"

namespace pictaro {

class TFilesHost;
class TMoveCopyHistory;

class TMoveCopyCommands {
 public:
  explicit TMoveCopyCommands(TFilesHost& host);

  void move();
  void copy();

  // What follows the destination dialog's OK: the Folder field's text `folderText` becomes the
  // newest history entry (unless it is one already), and `files` (full paths, in selection
  // order) go to that folder. A missing folder or an empty text is reported and nothing is
  // touched.
  void transfer(TTransferKind kind, const std::vector<std::string>& files, const std::string& folderText,
                TMoveCopyHistory& history);

  // The history file; by default beside the program or in the user's data folder.
  void setHistoryFile(std::string file) { m_historyFile = std::move(file); }
  const std::string& historyFile();

 private:
  void run(TTransferKind kind);

  TFilesHost& m_host;
  std::string m_historyFile;
};

}  // namespace pictaro
