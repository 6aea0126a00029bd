#pragma once
// What the file commands need of the main window: the grid's thumbnails and selection, the
// favourites and the active tab, the settings they keep, re-reading the folder, the replace
// question and the window's language. The main window implements it; tests implement it over
// plain lists. Interface thread only.
//
// Grid indices are 0-based thumbnail positions; file names are the bytes the engine takes.
// Questions and errors go through shell/Messages.h's seam with dialogParent() as their parent.

#include <QString>
#include <string>
#include <vector>

#include "files/ReplaceQuestion.h"
#include "imaging/io/ImageIO.h"
#include "settings/Settings.h"

class QWidget;

namespace pictaro {

class TLangChanger;

class TFilesHost {
 public:
  virtual ~TFilesHost() = default;

  // The grid's selected thumbnails in the grid's selection order; its current thumbnail (the
  // one the preview shows, -1 when none); how many it holds.
  virtual std::vector<int> selectedThumbnails() const = 0;
  virtual int currentThumbnail() const = 0;
  virtual int thumbnailCount() const = 0;
  // The file the grid holds for a thumbnail; empty when there is none.
  virtual std::string thumbnailFile(int index) const = 0;

  // The preview's reader: the information command reads a file's parameters through it.
  virtual TImageIO& previewIO() = 0;
  // Drops a preview read still running and lets the preview go of its file, before that file is
  // moved, renamed or deleted.
  virtual void stopPreviewRead() = 0;

  // The favourites list and whether the "Favorites" tab (the grid showing that list) is active.
  virtual std::vector<std::string>& favoritesList() = 0;
  virtual bool favoritesTabActive() const = 0;
  // Refills the grid from the active tab's list without reading the folder (the tab change).
  virtual void refillGrid() = 0;
  // Reads the current folder again, so the grid shows it as it now is on disk.
  virtual void rereadFolder() = 0;

  // The settings record: the file commands keep their working values in it (MCopy_*).
  virtual pictaro::Settings& settings() = 0;

  // Asks what to do about a name that is taken (the replace dialog).
  virtual TReplaceAnswer askReplace(const TReplaceQuestion& question) = 0;

  virtual QString translate(const QString& english) const = 0;
  // The window's translation with the user's language file selected, for a dialog about to open;
  // null when there is none.
  virtual const TLangChanger* dialogLanguage() = 0;
  virtual QWidget* dialogParent() = 0;
};

}  // namespace pictaro
