#pragma once
// TFolderModel: the folders of the file system as a tree, for the folder list. Nothing but
// folders is ever looked at: a folder's entries come from readdir, whose entry type tells a
// folder from a file without a stat per entry (only symbolic links and entries of unknown type
// are stat'ed), so a folder of 50,000 photos costs one pass over its names and no file
// information at all.
//
// The single top item is "/". A folder's subfolders are read when the view first expands it
// (fetchMore) or when a path below it is asked for (index(path)), never before. Whether an
// unread folder has subfolders is told from its link count on file systems that keep one per
// subfolder; elsewhere it is taken to have some until it is read. Hidden folders (names that
// start with ".") are left out; siblings are sorted by name, case ignored, runs of digits by
// their value. Every item has one icon: the drive icon for "/", the folder icon for the rest.
//
// Reading happens in the calling thread, within the call: interface thread only.

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QIcon>
#include <QString>
#include <memory>
#include <vector>

namespace pictaro {

class TFolderModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  // The same numbers as QFileSystemModel's roles, so code that reads a folder list's path from
  // an index works with either.
  enum Roles { FilePathRole = Qt::UserRole + 1, FileNameRole = Qt::UserRole + 2 };

  explicit TFolderModel(QObject* parent = nullptr);
  ~TFolderModel() override;

  // The item of an existing, not hidden folder (an absolute path), reading the folders along
  // the way as needed; an invalid index otherwise.
  QModelIndex index(const QString& path);
  // The absolute path of an item; "/" for the top item, empty for an invalid index.
  QString filePath(const QModelIndex& index) const;
  // Reads a folder's subfolders again: rows for folders that appeared are inserted, rows for
  // those that went away are removed, the others (with what was read below them) stay. A folder
  // read less than `olderThanMs` ago is left as it is.
  void refresh(const QModelIndex& folder, int olderThanMs = 0);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The names of the subfolders of `folder` as this model lists them (not hidden, sorted);
  // empty when it cannot be read.
  static std::vector<QString> readSubfolders(const QString& folder);

 private:
  struct Node;
  Node* nodeOf(const QModelIndex& index) const;
  QModelIndex indexOf(Node* node) const;
  void list(Node* node);
  void renumber(Node* node, std::size_t from);

  qint64 now() const;

  std::unique_ptr<Node> m_top;  // the invisible root; its one child is "/"
  QIcon m_folderIcon;
  QIcon m_driveIcon;
  QElapsedTimer m_clock;
};

}  // namespace pictaro
