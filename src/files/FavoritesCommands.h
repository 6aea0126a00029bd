#pragma once
// The favourites commands: the one command that adds the selected thumbnails to the favourites
// list on the "Folders" tab and removes them on the "Favorites" tab, and the list's Open and
// Save to a project file (FavoritesProject.h). The list lives in the window and is kept only in
// such a file.
//
// The host must outlive the commands. Interface thread only.

#include <QString>
#include <string>

#include "files/FilesHost.h"

namespace pictaro {

class TFavoritesCommands {
 public:
  explicit TFavoritesCommands(TFilesHost& host) : m_host(host) {}

  // Folders tab: appends the selected thumbnails' files, in selection order, repeats allowed.
  // Favorites tab: removes the entries the selected thumbnails stand for and refills the grid.
  void addOrRemove();

  // Asks for a project file and replaces the list with it (Open), or writes the list to it
  // (Save). A file that cannot be read or written is reported and the list stays as it was.
  void open();
  void save();

  // The same without the file dialog; false when the file could not be read or written (the
  // message has been shown).
  bool openFrom(const std::string& file);
  bool saveTo(const std::string& file);

 private:
  // Where the file dialogs open: the folder of the list file chosen last, else the home folder.
  QString startFolder() const;

  TFilesHost& m_host;
  std::string m_lastFile;
};

}  // namespace pictaro
