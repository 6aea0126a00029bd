#include "widgets/DirectoryTreeView.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "widgets/DriveCombo.h"

namespace pictaro {

namespace {

const QString kSlash = QStringLiteral("/");

class FolderIconProvider final : public QAbstractFileIconProvider {
 public:
  FolderIconProvider()
      : m_folder(QFileIconProvider().icon(QFileIconProvider::Folder)),
        m_drive(QFileIconProvider().icon(QFileIconProvider::Drive)) {}
  QIcon icon(IconType type) const override { return type == Drive ? m_drive : m_folder; }
  QIcon icon(const QFileInfo& info) const override { return info.isRoot() ? m_drive : m_folder; }
  // Never shown (the type column is hidden), but never empty either: with an empty type the
  // model lists no folders at all.
  QString type(const QFileInfo& info) const override {
    return info.isDir() ? QStringLiteral("Folder") : QStringLiteral("File");
  }

 private:
  const QIcon m_folder, m_drive;
};

QString parentFolder(const QString& folder) {
  if (folder == kSlash) return {};
  const qsizetype cut = folder.lastIndexOf(QLatin1Char('/'));
  return cut <= 0 ? kSlash : folder.left(cut);
}

}  // namespace

TDirectoryTreeView::TDirectoryTreeView(QWidget* parent)
    : QTreeView(parent), m_icons(std::make_unique<FolderIconProvider>()), m_model(new QFileSystemModel(this)) {
  m_model->setIconProvider(m_icons.get());
  m_model->setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
  m_model->setReadOnly(true);
  setModel(m_model);
  m_model->sort(0, Qt::AscendingOrder);
  for (int column = 1; column < m_model->columnCount(); ++column) hideColumn(column);

  setHeaderHidden(true);
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  setTextElideMode(Qt::ElideNone);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformRowHeights(true);

  // The neighbours of a volume root that is not "/" are read in later; they must stay hidden.
  connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int, int) {
    if (parent == rootIndex()) hideOtherTopRows();
  });
  // Folders read in above the current one push it down (and sorting moves it), so until the user
  // takes over, each such read brings it back into view.
  connect(m_model, &QFileSystemModel::directoryLoaded, this, [this](const QString& path) {
    if (volumeRootFor(m_directory, {path}).isEmpty()) return;
    requestScroll();
  });
  connect(m_model, &QAbstractItemModel::layoutChanged, this, &TDirectoryTreeView::requestScroll);
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
    connect(bar, &QAbstractSlider::actionTriggered, this, [this] { m_scrollPending.clear(); });
  }

  showRoot(kSlash);
  m_directory = kSlash;
  setCurrentIndex(m_model->index(kSlash));
}

TDirectoryTreeView::~TDirectoryTreeView() {
  // The model and its reading thread go before the icon provider they use.
  delete m_model;
  m_model = nullptr;
}

void TDirectoryTreeView::SetDriveCombo(TDriveCombo* combo) {
  if (m_combo) disconnect(m_combo, nullptr, this, nullptr);
  m_combo = combo;
  if (!m_combo) return;
  connect(m_combo, &TDriveCombo::DriveChange, this, &TDirectoryTreeView::onDriveChange);
  {
    QScopedValueRollback<bool> guard(m_settingDrive, true);
    m_combo->SetDrive(m_directory);
  }
  const QString root = m_combo->Drive();
  if (root.isEmpty()) return;
  if (volumeRootFor(m_directory, {root}) == root) {
    showRoot(root);
    scrollTo(currentIndex());
  } else {
    // The box holds no volume of the current folder: the list follows the box.
    goTo(root, root);
  }
}

bool TDirectoryTreeView::SetDirectory(const QString& path) {
  if (path.isEmpty()) return false;
  const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  if (!QFileInfo(folder).isDir()) return false;
  if (folder == m_directory) return true;
  const QString root = volumeRoot(folder);
  for (QString step = folder; step != root && !step.isEmpty(); step = parentFolder(step)) {
    if (QFileInfo(step).isHidden()) return false;
  }
  return goTo(folder, root);
}

bool TDirectoryTreeView::goTo(const QString& folder, const QString& root) {
  // Reads the path's components at once, so the index is there before the folders around it.
  const QModelIndex index = m_model->index(folder);
  if (!index.isValid()) return false;
  if (root != m_root) showRoot(root);
  if (m_combo) {
    QScopedValueRollback<bool> guard(m_settingDrive, true);
    m_combo->SetDrive(root);
  }
  for (QModelIndex ancestor = index.parent(); ancestor.isValid(); ancestor = ancestor.parent()) expand(ancestor);
  expand(index);
  setCurrentIndex(index);
  m_scrollPending = folder;
  scrollToCurrent();
  return true;
}

void TDirectoryTreeView::requestScroll() {
  if (m_scrollPending.isEmpty() || m_scrollQueued) return;
  m_scrollQueued = true;
  // After the model's own deferred sort and the view's deferred layout.
  QTimer::singleShot(0, this, [this] {
    m_scrollQueued = false;
    if (m_scrollPending.isEmpty()) return;
    if (m_scrollPending != m_directory) {
      m_scrollPending.clear();
      return;
    }
    scrollToCurrent();
  });
}

void TDirectoryTreeView::scrollToCurrent() {
  const QModelIndex index = currentIndex();
  if (!index.isValid()) return;
  scrollTo(index);
  // scrollTo brings the column into view, not the indented name: deep folders sit to its right.
  const QRect rect = visualRect(index);
  const int width = viewport()->width();
  if (rect.left() < 0 || rect.left() + std::min(rect.width(), width / 2) > width) {
    QScrollBar* bar = horizontalScrollBar();
    bar->setValue(bar->value() + rect.left() - indentation());
  }
}

void TDirectoryTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTreeView::currentChanged(current, previous);
  if (!current.isValid()) return;
  const QString folder = QDir::cleanPath(m_model->filePath(current));
  if (folder == m_directory) return;
  m_directory = folder;
  emit Change(folder);
}

void TDirectoryTreeView::onDriveChange(const QString& root) {
  if (m_settingDrive || root.isEmpty() || root == m_root) return;
  goTo(root, root);
}

void TDirectoryTreeView::showRoot(const QString& root) {
  // Rows hidden as neighbours of the old root would otherwise stay missing inside the new tree.
  const QModelIndex oldParent = rootIndex();
  for (int row = 0; row < m_model->rowCount(oldParent); ++row) setRowHidden(row, oldParent, false);
  m_root = root;
  m_model->setRootPath(root);
  // The root's parent is the view's root, so that the volume root itself is an item that can be
  // the current folder.
  setRootIndex(m_model->index(root).parent());
  hideOtherTopRows();
}

void TDirectoryTreeView::hideOtherTopRows() {
  const QModelIndex parent = rootIndex();
  const QModelIndex top = m_model->index(m_root);
  for (int row = 0; row < m_model->rowCount(parent); ++row) {
    setRowHidden(row, parent, m_model->index(row, 0, parent) != top);
  }
}

QString TDirectoryTreeView::volumeRoot(const QString& folder) const {
  const QString root = m_combo ? volumeRootFor(folder, m_combo->Roots()) : QString();
  return root.isEmpty() ? kSlash : root;
}

}  // namespace pictaro
