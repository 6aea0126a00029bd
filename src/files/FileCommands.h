#pragma once
// The file commands on the grid's files that need no destination: Rename (TFormRename), Delete
// (into the trash by default, or for good), E-mail (the desktop's mail program) and the
// information dialog (TFormInfo). Each reaches the window only through TFilesHost and reports
// through shell/Messages.h.
//
// The host must outlive the commands. Interface thread only. An error a command does not handle
// (a file whose header cannot be read) is thrown to the caller, whose error box shows it.

#include <memory>
#include <string>
#include <vector>

#include "files/FilesHost.h"

namespace pictaro {

class TEmailSender;

class TFileCommands {
 public:
  explicit TFileCommands(TFilesHost& host);
  ~TFileCommands();

  // Gives the grid's current file a new name in its own folder; an existing name or a name that
  // cannot be a file name is refused with a message, and nothing moves.
  void rename();
  // Asks, then deletes every selected file; the folder is read again.
  void deleteSelected();
  // Hands the selected files to the mail program and returns at once.
  void email();
  // Shows the information dialog for the grid's current file.
  void info();

  TEmailSender& emailSender() { return *m_email; }

 private:
  QString tr(const char* english) const;
  // The files of the selected thumbnails, in the grid's selection order.
  std::vector<std::string> selectedFiles() const;

  TFilesHost& m_host;
  std::unique_ptr<TEmailSender> m_email;
};

}  // namespace pictaro
