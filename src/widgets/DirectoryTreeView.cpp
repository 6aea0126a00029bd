#include "widgets/DirectoryTreeView.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "widgets/DriveCombo.h"
#include "widgets/FolderModel.h"

namespace pictaro {

namespace {

const QString kSlash = QStringLiteral("/");

// A folder expanded again is read again when it was read longer ago than this: folders made or
// removed meanwhile show up, while the expansions of one SetDirectory do not read twice.
constexpr int kRereadAfterMs = 1000;

QString parentFolder(const QString& folder) {
  if (folder == kSlash) return {};
  const qsizetype cut = folder.lastIndexOf(QLatin1Char('/'));
  return cut <= 0 ? kSlash : folder.left(cut);
}

}  // namespace

TDirectoryTreeView::TDirectoryTreeView(QWidget* parent) : QTreeView(parent), m_model(new TFolderModel(this)) {
  setModel(m_model);

  setHeaderHidden(true);
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  setTextElideMode(Qt::ElideNone);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformRowHeights(true);

  // The neighbours of a volume root that is not "/" may be read in later; they must stay hidden.
  // Folders read in above the current one push it down, so until the user takes over, each such
  // read brings it back into view.
  connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int, int) {
    if (parent == rootIndex()) hideOtherTopRows();
    requestScroll();
  });
  connect(this, &QTreeView::expanded, this,
          [this](const QModelIndex& index) { m_model->refresh(index, kRereadAfterMs); });
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
    connect(bar, &QAbstractSlider::actionTriggered, this, [this] { m_scrollPending.clear(); });
  }

  showRoot(kSlash);
  m_directory = kSlash;
  setCurrentIndex(m_model->index(kSlash));
}

TDirectoryTreeView::~TDirectoryTreeView() = default;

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
