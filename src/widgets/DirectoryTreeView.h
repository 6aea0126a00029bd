#pragma once
// TDirectoryTreeView: the folder list of the main window. It shows the folders (no files, no
// hidden folders) of one volume as a tree whose single top item is the volume's root, sorted by
// name with case ignored. Names are never elided: the column takes the width of its longest
// visible name and the horizontal scroll bar appears when that is wider than the view.
//
// Linked to a TDriveCombo, the list shows the chosen volume: choosing a drive moves the list to
// its root, and a folder set on another volume chooses that volume in the drive box.
//
// Change(folder) is raised once whenever the current folder actually changes: a click, keyboard
// navigation, SetDirectory to another folder, a drive change. Interface thread only.
//
// The folders come from a TFolderModel, which reads nothing but folders, within the call that
// needs them: a folder is read when it is first expanded, and again when it is expanded later.

#include <QPointer>
#include <QString>
#include <QTreeView>

namespace pictaro {

class TDriveCombo;
class TFolderModel;

class TDirectoryTreeView : public QTreeView {
  Q_OBJECT

 public:
  // Starts on "/" as the current folder (no Change is raised for it).
  explicit TDirectoryTreeView(QWidget* parent = nullptr);
  ~TDirectoryTreeView() override;

  // Links the drive box (nullptr unlinks). The box is set to the volume of the current folder.
  void SetDriveCombo(TDriveCombo* combo);
  TDriveCombo* DriveCombo() const { return m_combo; }

  // Absolute path of the current folder, without a trailing separator except for "/" itself.
  QString Directory() const { return m_directory; }
  // Makes `path` the current folder: expands the tree down to it, selects it and scrolls it into
  // view. Returns false and changes
  // nothing when the path is no existing folder or lies in a hidden folder; returns true without
  // raising Change when it names the current folder.
  bool SetDirectory(const QString& path);

  // The root of the volume shown.
  QString Root() const { return m_root; }
  TFolderModel* FileSystemModel() const { return m_model; }

 signals:
  void Change(const QString& folder);

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  // Shows `root`'s volume, chooses it in the drive box without reacting to that, and makes
  // `folder` current. False when the model has no item for the folder.
  bool goTo(const QString& folder, const QString& root);
  void onDriveChange(const QString& root);
  void showRoot(const QString& root);
  void hideOtherTopRows();
  QString volumeRoot(const QString& folder) const;

  TFolderModel* m_model;
  QPointer<TDriveCombo> m_combo;
  QString m_directory;
  QString m_root;
  void requestScroll();
  void scrollToCurrent();

  // The folder SetDirectory made current, kept until the user moves or scrolls: it is scrolled
  // back into view when folders read in above it push it down.
  QString m_scrollPending;
  bool m_scrollQueued = false;
  bool m_settingDrive = false;  // the drive box is being moved by this list
};

}  // namespace pictaro
