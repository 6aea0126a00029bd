#include "widgets/FolderModel.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <algorithm>

namespace pictaro {

namespace {

const QString kSlash = QStringLiteral("/");

// File systems whose folders count one link per subfolder (besides "." and the entry in the
// parent), so a link count of 2 means no subfolders. btrfs, overlay and network file systems
// report 1 or a fixed 2 and are not among them.
bool countsSubfolderLinks(long type) {
  switch (static_cast<unsigned long>(type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x01021994:  // tmpfs
    case 0xF2F52010:  // f2fs
    case 0x3153464A:  // jfs
    case 0x52654973:  // reiserfs
      return true;
    default: return false;
  }
}

}  // namespace

struct TFolderModel::Node {
  QString name;  // as shown: "/" for the top folder
  QString path;
  Node* parent = nullptr;
  int row = 0;
  bool listed = false;
  qint64 listedAt = 0;  // ms on the model's clock
  // Whether an unread folder has subfolders: -1 not yet asked, 0 no, 1 yes or cannot tell.
  mutable int hint = -1;
  std::vector<std::unique_ptr<Node>> children;

  Node* child(const QString& childName) const {
    for (const auto& c : children)
      if (c->name == childName) return c.get();
    return nullptr;
  }
};

TFolderModel::TFolderModel(QObject* parent)
    : QAbstractItemModel(parent),
      m_top(std::make_unique<Node>()),
      m_folderIcon(QFileIconProvider().icon(QFileIconProvider::Folder)),
      m_driveIcon(QFileIconProvider().icon(QFileIconProvider::Drive)) {
  auto slash = std::make_unique<Node>();
  slash->name = kSlash;
  slash->path = kSlash;
  slash->parent = m_top.get();
  m_top->children.push_back(std::move(slash));
  m_top->listed = true;
  m_clock.start();
}

qint64 TFolderModel::now() const { return m_clock.elapsed(); }

TFolderModel::~TFolderModel() = default;

std::vector<QString> TFolderModel::readSubfolders(const QString& folder) {
  std::vector<QString> names;
  DIR* dir = ::opendir(QFile::encodeName(folder).constData());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;  // ".", ".." and hidden folders
    bool isFolder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      // A link to a folder is shown as the folder; a dangling link is not.
      struct stat st {};
      isFolder = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    if (isFolder) names.push_back(QFile::decodeName(entry->d_name));
  }
  ::closedir(dir);
  QCollator collator;
  collator.setNumericMode(true);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
    const int order = collator.compare(a, b);
    return order != 0 ? order < 0 : a < b;  // names equal but for case keep one order
  });
  return names;
}

TFolderModel::Node* TFolderModel::nodeOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_top.get();
}

QModelIndex TFolderModel::indexOf(Node* node) const {
  if (!node || node == m_top.get()) return {};
  return createIndex(node->row, 0, node);
}

void TFolderModel::renumber(Node* node, std::size_t from) {
  for (std::size_t i = from; i < node->children.size(); ++i) node->children[i]->row = static_cast<int>(i);
}

void TFolderModel::list(Node* node) {
  if (node->listed) return;
  node->listed = true;
  node->listedAt = now();
  const std::vector<QString> names = readSubfolders(node->path);
  node->hint = names.empty() ? 0 : 1;
  if (names.empty()) return;
  beginInsertRows(indexOf(node), 0, static_cast<int>(names.size()) - 1);
  node->children.reserve(names.size());
  for (const QString& name : names) {
    auto child = std::make_unique<Node>();
    child->name = name;
    child->path = node->path == kSlash ? kSlash + name : node->path + QLatin1Char('/') + name;
    child->parent = node;
    node->children.push_back(std::move(child));
  }
  renumber(node, 0);
  endInsertRows();
}

QModelIndex TFolderModel::index(const QString& path) {
  if (path.isEmpty()) return {};
  const QString clean = QDir::cleanPath(path);
  if (!clean.startsWith(kSlash)) return {};
  Node* node = m_top->children.front().get();
  if (clean == kSlash) return indexOf(node);
  for (const QString& part : clean.mid(1).split(QLatin1Char('/'))) {
    list(node);
    Node* next = node->child(part);
    if (!next) {
      // Made since the folder was read: read it again.
      refresh(indexOf(node));
      next = node->child(part);
    }
    if (!next) return {};
    node = next;
  }
  return indexOf(node);
}

QString TFolderModel::filePath(const QModelIndex& index) const {
  return index.isValid() ? nodeOf(index)->path : QString();
}

void TFolderModel::refresh(const QModelIndex& folder, int olderThanMs) {
  Node* node = nodeOf(folder);
  if (node == m_top.get()) return;
  if (!node->listed) {
    list(node);
    return;
  }
  if (now() - node->listedAt < olderThanMs) return;
  node->listedAt = now();
  const std::vector<QString> names = readSubfolders(node->path);
  auto& children = node->children;
  // Folders that went away, from the end so the rows before stay where they are.
  for (std::size_t i = children.size(); i-- > 0;) {
    if (std::find(names.begin(), names.end(), children[i]->name) != names.end()) continue;
    beginRemoveRows(folder, static_cast<int>(i), static_cast<int>(i));
    children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
    renumber(node, i);
    endRemoveRows();
  }
  // New folders, at their places in the sorted names (the kept ones are in the same order).
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i < children.size() && children[i]->name == names[i]) continue;
    beginInsertRows(folder, static_cast<int>(i), static_cast<int>(i));
    auto child = std::make_unique<Node>();
    child->name = names[i];
    child->path = node->path == kSlash ? kSlash + names[i] : node->path + QLatin1Char('/') + names[i];
    child->parent = node;
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(i), std::move(child));
    renumber(node, i);
    endInsertRows();
  }
  node->hint = children.empty() ? 0 : 1;
}

QModelIndex TFolderModel::index(int row, int column, const QModelIndex& parent) const {
  const Node* node = nodeOf(parent);
  if (column != 0 || row < 0 || row >= static_cast<int>(node->children.size())) return {};
  return createIndex(row, 0, node->children[static_cast<std::size_t>(row)].get());
}

QModelIndex TFolderModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  return indexOf(nodeOf(child)->parent);
}

int TFolderModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  return static_cast<int>(nodeOf(parent)->children.size());
}

int TFolderModel::columnCount(const QModelIndex& /*parent*/) const { return 1; }

QVariant TFolderModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const Node* node = nodeOf(index);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case FileNameRole: return node->name;
    case FilePathRole: return node->path;
    case Qt::DecorationRole: return node->path == kSlash ? m_driveIcon : m_folderIcon;
    default: return {};
  }
}

bool TFolderModel::hasChildren(const QModelIndex& parent) const {
  const Node* node = nodeOf(parent);
  if (node->listed) return !node->children.empty();
  if (node->hint < 0) {
    // One stat and one statfs of the folder itself; its entries are not read.
    const QByteArray path = QFile::encodeName(node->path);
    struct stat st {};
    struct statfs fs {};
    node->hint = 1;
    if (::stat(path.constData(), &st) == 0 && ::statfs(path.constData(), &fs) == 0 && countsSubfolderLinks(fs.f_type) &&
        st.st_nlink == 2)
      node->hint = 0;
  }
  return node->hint != 0;
}

bool TFolderModel::canFetchMore(const QModelIndex& parent) const { return !nodeOf(parent)->listed; }

void TFolderModel::fetchMore(const QModelIndex& parent) { list(nodeOf(parent)); }

Qt::ItemFlags TFolderModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace pictaro
