#pragma once
// The main window's side of the file commands without a window: a grid that is a plain list of
// files with a selection, the favourites and their tab, the settings, and a replace question
// answered from a script. A test derives from it or fills its members.

#include <deque>
#include <string>
#include <vector>

#include "files/FilesHost.h"

namespace pictaro {

class WindowlessFilesHost : public TFilesHost {
 public:
  std::vector<std::string> grid;  // the file of each thumbnail
  std::vector<int> selection;     // grid indices in selection order
  int current = -1;
  std::vector<std::string> favorites;
  bool favoritesTab = false;
  pictaro::Settings prefs;
  TImageIO io;
  std::deque<TReplaceAnswer> answers;       // the replace dialog's answers, in turn
  std::vector<TReplaceQuestion> questions;  // what it was asked
  int rereads = 0;
  int refills = 0;

  std::vector<int> selectedThumbnails() const override { return selection; }
  int currentThumbnail() const override { return current; }
  int thumbnailCount() const override { return static_cast<int>(grid.size()); }
  std::string thumbnailFile(int index) const override {
    return index >= 0 && index < static_cast<int>(grid.size()) ? grid[index] : std::string();
  }
  TImageIO& previewIO() override { return io; }
  void stopPreviewRead() override {}
  std::vector<std::string>& favoritesList() override { return favorites; }
  bool favoritesTabActive() const override { return favoritesTab; }
  void refillGrid() override { ++refills; }
  void rereadFolder() override { ++rereads; }
  pictaro::Settings& settings() override { return prefs; }
  // Runs out of answers: Cancel, as closing the dialog would.
  TReplaceAnswer askReplace(const TReplaceQuestion& question) override {
    questions.push_back(question);
    if (answers.empty()) return {};
    TReplaceAnswer next = answers.front();
    answers.pop_front();
    return next;
  }
  QString translate(const QString& english) const override { return english; }
  const TLangChanger* dialogLanguage() override { return nullptr; }
  QWidget* dialogParent() override { return nullptr; }
};

}  // namespace pictaro
