/*
 * Lays items out as fixed-size cells in a scroll area. It keeps the selection twice, as a
 * pick-order list and as per-item flags. It exchanges thumbnails with a TThumbnailLoader by stable
 * item id rather than by index, since indices shift on removal. Painting drives the work: it finds
 * the rows on screen, moves the memory window around them, draws only the dirty cells, then asks
 * for missing thumbnails and refreshes the loader's background list and its starting point.
 * Replies are mapped back through m_indexOfId and dropped when the item is gone or outside the
 * window.
 */
#include "widgets/ThumbGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <climits>

namespace pictaro {

namespace {

// The frame is drawn just outside the cell: a 3-pixel pen centred 1.5 pixels out covers the 3
// pixels around it.
const QColor kSelectionColour(0, 0, 128);  // navy
constexpr int kSelectionFrame = 3;

}  // namespace

TThumbGrid::TThumbGrid(QWidget* parent, std::unique_ptr<TThumbnailLoader> loader)
    : QAbstractScrollArea(parent), m_loader(std::move(loader)) {
  if (!m_loader) m_loader = std::make_unique<TThumbnailLoader>();
  // Loader replies name item ids, never indices; the slots map them back.
  connect(m_loader.get(), &TThumbnailLoader::thumbnailReady, this, &TThumbGrid::onThumbnailReady);
  connect(m_loader.get(), &TThumbnailLoader::thumbnailFailed, this, &TThumbGrid::onThumbnailFailed);
  setFocusPolicy(Qt::ClickFocus);
  viewport()->setAutoFillBackground(false);
  // Gives the scroll bars their empty-grid ranges.
  updateScrollBars();
}

TThumbGrid::~TThumbGrid() {
  m_loader->cancelAll();
  // m_loader is declared first, so it is destroyed last, after m_items; disconnecting first keeps
  // any signal it sends while shutting down from reaching the half-destroyed grid.
  disconnect(m_loader.get(), nullptr, this, nullptr);
}

// --- items -------------------------------------------------------------------------------------

int TThumbGrid::AppendImage(const QString& path) {
  Item item;
  // m_nextId is never reset, not even by Clear, so a late reply for a removed item can never match
  // a newer one.
  item.id = m_nextId++;
  item.path = path;
  m_items.push_back(std::move(item));
  // m_selected runs parallel to m_items and must keep the same length.
  m_selected.push_back(0);
  const int index = ImageCount() - 1;
  m_indexOfId[m_items.back().id] = index;
  // The loader's background list must be rebuilt to take in the new file.
  m_backgroundDirty = true;
  updateScrollBars();
  viewport()->update();
  return index;
}

void TThumbGrid::Clear() {
  // Cancelling first means no queued request still refers to the items being dropped.
  m_loader->cancelAll();
  m_items.clear();
  m_indexOfId.clear();
  m_selection.clear();
  m_selected.clear();
  m_loadedOrder.clear();
  m_itemIndex = -1;
  m_anchor = -1;
  m_hasTopText = m_hasBottomText = false;
  m_windowBegin = m_windowEnd = 0;
  m_backgroundDirty = true;
  // With -1 the next paint is sure to send a starting point again.
  m_backgroundFocus = -1;
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
  updateScrollBars();
  viewport()->update();
}

QString TThumbGrid::GetImageFileName(int index) const {
  return index >= 0 && index < ImageCount() ? m_items[index].path : QString();
}

QString TThumbGrid::ImageTopText(int index) const {
  return index >= 0 && index < ImageCount() ? m_items[index].topText : QString();
}

QString TThumbGrid::ImageBottomText(int index) const {
  return index >= 0 && index < ImageCount() ? m_items[index].bottomText : QString();
}

void TThumbGrid::SetImageTopText(int index, const QString& text) {
  if (index < 0 || index >= ImageCount()) return;
  m_items[index].topText = text;
  // The caption row appears on every cell once any item has text; emptying the text later does not
  // take it away, so the cell height changes only here and in Clear.
  if (!text.isEmpty() && !m_hasTopText) {
    m_hasTopText = true;
    updateScrollBars();
  }
  viewport()->update();
}

void TThumbGrid::SetImageBottomText(int index, const QString& text) {
  if (index < 0 || index >= ImageCount()) return;
  m_items[index].bottomText = text;
  if (!text.isEmpty() && !m_hasBottomText) {
    m_hasBottomText = true;
    updateScrollBars();
  }
  viewport()->update();
}

void TThumbGrid::SetImageFromFile(int index, const QString& path, int /*imageIndex*/) {
  if (index < 0 || index >= ImageCount()) return;
  m_items[index].path = path;
  ReloadImage(index);
}

void TThumbGrid::ReloadImage(int index) {
  if (index < 0 || index >= ImageCount()) return;
  Item& item = m_items[index];
  // Any waiting request for this item would bring the old picture.
  m_loader->cancel(item.id);
  // The old picture stays on screen until the new one arrives; only its size is out of date.
  item.thumbnailBox = QSize();
  // An empty box never matches thumbBox, so the next paint asks again while the old picture stays
  // drawn; forceDecode makes that request skip the shared cache.
  item.failed = false;
  item.forceDecode = true;
  // Off screen, the file's new cache entry comes from the background list.
  m_backgroundDirty = true;
  viewport()->update();
}

void TThumbGrid::RemoveImage(int index) {
  if (index < 0 || index >= ImageCount()) return;
  // The id leaves the map before the item goes, so a reply arriving later finds -1 and is dropped.
  m_loader->cancel(m_items[index].id);
  m_indexOfId.erase(m_items[index].id);
  m_items.erase(m_items.begin() + index);
  m_selected.erase(m_selected.begin() + index);
  std::erase(m_selection, index);
  // Selected items after the removed one move up one place, as the items do.
  for (int& s : m_selection)
    if (s > index) --s;
  // An anchor past the removed item moves up with it; an anchor on the last item, when that item
  // is removed, steps back: 5 items, anchor 4, remove 4 gives anchor 3, and an emptied grid gives
  // -1.
  if (m_anchor > index || m_anchor >= ImageCount()) --m_anchor;
  if (m_itemIndex > index) {
    --m_itemIndex;
  } else if (m_itemIndex == index) {
    // The current item passes to the last one still selected, else to the item that took its
    // place, so a non-empty grid always has a current, selected item.
    m_itemIndex = m_selection.empty() ? std::min(index, ImageCount() - 1) : m_selection.back();
    if (m_selection.empty() && m_itemIndex >= 0) addToSelection(m_itemIndex);
  }
  // Every id after the removed item now maps one position lower.
  reindexFrom(index);
  updateScrollBars();
  viewport()->update();
}

bool TThumbGrid::HasThumbnail(int index) const {
  // A picture made for another thumbnail size does not count.
  return index >= 0 && index < ImageCount() && !m_items[index].thumbnail.isNull() &&
         m_items[index].thumbnailBox == thumbBox();
}

int TThumbGrid::indexOfId(quint64 id) const {
  const auto it = m_indexOfId.find(id);
  return it == m_indexOfId.end() ? -1 : it->second;
}

void TThumbGrid::reindexFrom(int index) {
  for (int i = index; i < ImageCount(); ++i) m_indexOfId[m_items[i].id] = i;
}

// --- thumbnails --------------------------------------------------------------------------------

void TThumbGrid::onThumbnailReady(quint64 id, const QImage& image, QSize box) {
  const int index = indexOfId(id);
  if (index < 0) return;  // the item left the grid meanwhile
  // Scrolled far away meanwhile: the picture is in the shared cache for when it comes back.
  if (!inMemoryWindow(index)) return;
  Item& item = m_items[index];
  // The id joins m_loadedOrder only when the item had no picture, so a replacement for a reloaded
  // item is not queued twice.
  if (item.thumbnail.isNull()) m_loadedOrder.push_back(id);
  item.thumbnail =
      m_enableAlphaChannel || !image.hasAlphaChannel() ? image : image.convertToFormat(QImage::Format_RGB32);
  item.thumbnailBox = box;
  item.failed = false;
  // Each arrival may push the count over ImageCacheSize, so eviction runs at once.
  evictThumbnails();
  // Only this cell repaints; painting skips cells outside the update region.
  viewport()->update(ItemRect(index));
  emit ThumbnailLoaded(index);
}

void TThumbGrid::onThumbnailFailed(quint64 id, const QString& /*reason*/) {
  const int index = indexOfId(id);
  if (index < 0) return;
  // Kept as a crossed-out cell; failed stops paint from asking again until ReloadImage clears it.
  if (!m_removeCorrupted) {
    m_items[index].failed = true;
    m_items[index].thumbnail = QImage();
    viewport()->update(ItemRect(index));
    return;
  }
  // The path is copied before RemoveImage destroys the item; the signal carries the index it had.
  const QString path = m_items[index].path;
  RemoveImage(index);
  emit ImageRemoved(index, path);
}

void TThumbGrid::evictThumbnails() {
  // The limit is at least 1 even when the cache size is 0 or negative.
  const int limit = std::max(1, m_imageCacheSize);
  if (static_cast<int>(m_loadedOrder.size()) <= limit) return;
  const QRect screen = viewport()->rect();
  // Every id is looked at once at most: what is on screen goes back to the end.
  for (std::size_t tries = m_loadedOrder.size(); tries > 0 && static_cast<int>(m_loadedOrder.size()) > limit; --tries) {
    const quint64 id = m_loadedOrder.front();
    m_loadedOrder.pop_front();
    const int index = indexOfId(id);
    // Ids of removed items are popped and not put back.
    if (index < 0) continue;
    if (ItemRect(index).intersects(screen)) {
      m_loadedOrder.push_back(id);
      continue;
    }
    m_items[index].thumbnail = QImage();
    m_items[index].thumbnailBox = QSize();
  }
}

void TThumbGrid::setMemoryWindow(int first, int last) {
  // The margin is one screenful counted in items: first 12, last 23 gives a margin of 12 and a
  // window of [0, 36).
  const int margin = last - first + 1;
  const int begin = std::max(0, first - margin);
  const int end = std::min(ImageCount(), last + 1 + margin);
  // An unchanged window costs nothing, which keeps every paint cheap.
  if (begin == m_windowBegin && end == m_windowEnd) return;
  m_windowBegin = begin;
  m_windowEnd = end;
  std::deque<quint64> kept;
  for (const quint64 id : m_loadedOrder) {
    const int index = indexOfId(id);
    // Ids of removed items fall out of the list here as well.
    if (index < 0) continue;
    if (inMemoryWindow(index)) {
      kept.push_back(id);
      continue;
    }
    m_items[index].thumbnail = QImage();
    m_items[index].thumbnailBox = QSize();
  }
  m_loadedOrder.swap(kept);
}

void TThumbGrid::scheduleBackground(int firstOnScreen) {
  if (m_backgroundDirty) {
    m_backgroundDirty = false;
    std::vector<TThumbnailLoader::Request> files;
    files.reserve(m_items.size());
    // Background entries carry no size of their own; thumbBox is passed once for the whole list.
    for (const Item& item : m_items) files.push_back({item.id, item.path, {}, false});
    m_loader->setBackground(files, thumbBox());
    // The new list has no starting point yet, so the focus is sent again below.
    m_backgroundFocus = -1;
  }
  if (firstOnScreen != m_backgroundFocus) {
    m_backgroundFocus = firstOnScreen;
    m_loader->setBackgroundFocus(firstOnScreen);
  }
}

bool TThumbGrid::EnableAdjustOrientation() const { return m_loader->adjustOrientation(); }

void TThumbGrid::SetEnableAdjustOrientation(bool on) {
  if (on == m_loader->adjustOrientation()) return;
  m_loader->setAdjustOrientation(on);
  // Emptying every box makes each cell ask again when painted, while its old picture stays drawn.
  for (Item& item : m_items) item.thumbnailBox = QSize();  // remade as they are painted
  viewport()->update();
}

// --- selection ---------------------------------------------------------------------------------

int TThumbGrid::GetMultiSelectedImages(int i) const {
  return i >= 0 && i < GetMultiSelectedImagesCount() ? m_selection[i] : -1;
}

bool TThumbGrid::IsSelected(int index) const { return index >= 0 && index < ImageCount() && m_selected[index]; }

void TThumbGrid::addToSelection(int index) {
  // The flag stops an item from entering m_selection twice.
  if (m_selected[index]) return;
  m_selected[index] = 1;
  m_selection.push_back(index);
}

void TThumbGrid::removeFromSelection(int index) {
  if (!m_selected[index]) return;
  m_selected[index] = 0;
  std::erase(m_selection, index);
}

void TThumbGrid::selectOnly(int index) {
  // Only the flags of selected items are cleared, so the cost follows the selection, not the item
  // count.
  for (const int s : m_selection) m_selected[s] = 0;
  m_selection.clear();
  addToSelection(index);
  m_itemIndex = index;
  m_anchor = index;
}

void TThumbGrid::SetItemIndex(int index) {
  if (index < 0 || index >= ImageCount()) return;
  // Unlike a click, this raises no ImageSelect.
  selectOnly(index);
  EnsureVisible(index);
  viewport()->update();
}

void TThumbGrid::DeselectAll() {
  // The current item and the anchor stay as they were.
  for (const int s : m_selection) m_selected[s] = 0;
  m_selection.clear();
  viewport()->update();
}

void TThumbGrid::BeginSelectImages() {
  DeselectAll();
  m_batch = true;
}

void TThumbGrid::SelectImage(int index) {
  if (index < 0 || index >= ImageCount()) return;
  // Outside a batch, this behaves like SetItemIndex, including the scroll into view.
  if (!m_batch) {
    SetItemIndex(index);
    return;
  }
  addToSelection(index);
  // Inside a batch, nothing scrolls or repaints until EndSelectImages.
  m_itemIndex = index;
}

void TThumbGrid::EndSelectImages() {
  m_batch = false;
  // With nothing selected, the current item and the anchor keep their old values.
  if (!m_selection.empty()) {
    m_itemIndex = m_selection.back();
    m_anchor = m_itemIndex;
  }
  viewport()->update();
}

void TThumbGrid::SelectAll() {
  BeginSelectImages();
  for (int i = 0; i < ImageCount(); ++i) SelectImage(i);
  EndSelectImages();
}

// --- layout ------------------------------------------------------------------------------------

void TThumbGrid::SetThumbWidth(int width) {
  // At least one pixel.
  width = std::max(1, width);
  if (width == m_thumbWidth) return;
  m_thumbWidth = width;
  sizeChanged();
}

void TThumbGrid::SetThumbHeight(int height) {
  height = std::max(1, height);
  if (height == m_thumbHeight) return;
  m_thumbHeight = height;
  sizeChanged();
}

void TThumbGrid::sizeChanged() {
  // Waiting requests are for the old size; what is on screen asks again when painted, and the
  // background list starts over in the new size's flavour.
  m_loader->cancelAll();
  // New items or a new size make the loader's background list stale.
  m_backgroundDirty = true;
  updateScrollBars();
  viewport()->update();
}

void TThumbGrid::SetGridWidth(int columns) {
  columns = std::max(0, columns);
  if (columns == m_gridWidth) return;
  m_gridWidth = columns;
  updateScrollBars();
  viewport()->update();
}

void TThumbGrid::SetImageCacheSize(int count) {
  // Stored as given; evictThumbnails treats anything below 1 as 1.
  m_imageCacheSize = count;
  evictThumbnails();
}

// Zero columns means one column per item, and at least one, so no division by columns sees zero.
int TThumbGrid::columns() const { return m_gridWidth > 0 ? m_gridWidth : std::max(1, ImageCount()); }

int TThumbGrid::cellWidth() const {
  // The column count is worked out from the grid's whole width, its vertical scroll bar included.
  // When the columns would then reach under the scroll bar, the gaps between them narrow (down to
  // one pixel) rather than hide the last column behind a horizontal scroll bar.
  const int natural = m_thumbWidth + kHorizBorder;
  const int shown = std::min(columns(), std::max(1, ImageCount()));
  const int fitting = (viewport()->width() - kHorizBorder) / shown;
  return fitting > m_thumbWidth && fitting < natural ? fitting : natural;
}

// A caption is one font line plus 2 pixels.
int TThumbGrid::captionHeight() const { return fontMetrics().height() + 2; }

int TThumbGrid::cellHeight() const {
  return m_thumbHeight + kVertBorder + (m_hasTopText ? captionHeight() : 0) + (m_hasBottomText ? captionHeight() : 0);
}

void TThumbGrid::updateScrollBars() {
  const int cols = columns();
  // Rounds up: 13 items in 6 columns need 3 rows.
  const int rows = ImageCount() == 0 ? 0 : (ImageCount() + cols - 1) / cols;
  // Counted in 64 bits so a long single row cannot overflow int, then clamped into the scroll
  // bar's range.
  const qint64 contentW = qint64(std::min(cols, std::max(1, ImageCount()))) * cellWidth() + kHorizBorder;
  const qint64 contentH = qint64(rows) * cellHeight() + kVertBorder;
  const QSize view = viewport()->size();
  horizontalScrollBar()->setRange(0, int(std::clamp<qint64>(contentW - view.width(), 0, INT_MAX)));
  verticalScrollBar()->setRange(0, int(std::clamp<qint64>(contentH - view.height(), 0, INT_MAX)));
  horizontalScrollBar()->setPageStep(view.width());
  verticalScrollBar()->setPageStep(view.height());
  // A scroll-bar arrow click moves a quarter of a cell.
  horizontalScrollBar()->setSingleStep(std::max(1, cellWidth() / 4));
  verticalScrollBar()->setSingleStep(std::max(1, cellHeight() / 4));
}

QRect TThumbGrid::ItemRect(int index) const {
  if (index < 0 || index >= ImageCount()) return {};
  const int cols = columns();
  // With 6 columns and 105-pixel cells, index 7 is column 1, row 1, at (110, 110) before
  // scrolling.
  const qint64 x = qint64(index % cols) * cellWidth() + kHorizBorder - horizontalScrollBar()->value();
  const qint64 y = qint64(index / cols) * cellHeight() + kVertBorder - verticalScrollBar()->value();
  // The rectangle is the thumbnail's width and excludes the border below it.
  return QRect(int(x), int(y), m_thumbWidth, cellHeight() - kVertBorder);
}

int TThumbGrid::ItemAt(const QPoint& pos) const {
  // Turns viewport coordinates back into content coordinates, without the outer border.
  const qint64 x = qint64(pos.x()) + horizontalScrollBar()->value() - kHorizBorder;
  const qint64 y = qint64(pos.y()) + verticalScrollBar()->value() - kVertBorder;
  if (x < 0 || y < 0) return -1;
  const qint64 col = x / cellWidth(), row = y / cellHeight();
  // The border between cells belongs to no item.
  if (x % cellWidth() >= m_thumbWidth || y % cellHeight() >= cellHeight() - kVertBorder) return -1;
  // A point right of the last column.
  if (col >= columns()) return -1;
  const qint64 index = row * columns() + col;
  // A point past the last item of a partial last row.
  return index < ImageCount() ? int(index) : -1;
}

void TThumbGrid::EnsureVisible(int index) {
  const QRect r = ItemRect(index);
  if (r.isNull()) return;
  const QRect view = viewport()->rect();
  // Scrolls just far enough to show the cell with a border beside it; QScrollBar clamps each value
  // to its range.
  if (r.top() < 0) verticalScrollBar()->setValue(verticalScrollBar()->value() + r.top() - kVertBorder);
  if (r.bottom() > view.bottom())
    verticalScrollBar()->setValue(verticalScrollBar()->value() + r.bottom() - view.bottom() + kVertBorder);
  if (r.left() < 0) horizontalScrollBar()->setValue(horizontalScrollBar()->value() + r.left() - kHorizBorder);
  if (r.right() > view.right())
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + r.right() - view.right() + kHorizBorder);
}

std::vector<std::pair<int, int>> TThumbGrid::visibleRanges() const {
  std::vector<std::pair<int, int>> ranges;
  if (ImageCount() == 0) return ranges;
  const int cols = columns();
  const QSize view = viewport()->size();
  const qint64 sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
  // The column and row bounds may overshoot; the clamps and the break below trim them.
  const qint64 firstCol = std::max<qint64>(0, (sx - kHorizBorder) / cellWidth());
  const qint64 lastCol = std::min<qint64>(cols - 1, (sx + view.width()) / cellWidth());
  const qint64 firstRow = std::max<qint64>(0, (sy - kVertBorder) / cellHeight());
  // At scroll 0, a 300-pixel-high view with 105-pixel cells covers rows 0 to 2.
  const qint64 lastRow = (sy + view.height()) / cellHeight();
  for (qint64 row = firstRow; row <= lastRow; ++row) {
    const qint64 begin = row * cols + firstCol;
    const qint64 end = std::min<qint64>(row * cols + lastCol + 1, ImageCount());
    if (begin >= ImageCount()) break;
    if (begin < end) ranges.emplace_back(int(begin), int(end));
  }
  return ranges;
}

// --- painting ----------------------------------------------------------------------------------

void TThumbGrid::paintEvent(QPaintEvent* event) {
  QPainter p(viewport());
  // Fills the whole viewport once, so borders and empty space need no drawing of their own.
  p.fillRect(viewport()->rect(), palette().color(QPalette::Dark));  // button shadow
  const QSize box = thumbBox();
  const int capH = captionHeight();
  const QColor face = palette().color(QPalette::Button);
  const QColor placeholder = palette().color(QPalette::Midlight);
  std::vector<int> wanted;
  const QRegion& dirty = event->region();
  const std::vector<std::pair<int, int>> ranges = visibleRanges();
  // The window is moved before any picture is requested or drawn, so arrivals for cells just
  // scrolled away are dropped.
  if (!ranges.empty()) setMemoryWindow(ranges.front().first, ranges.back().second - 1);

  for (const auto& [begin, end] : ranges) {
    for (int i = begin; i < end; ++i) {
      Item& item = m_items[i];
      // Collected for every visible cell, even ones outside the dirty region, so a partial repaint
      // still asks for every missing picture.
      if (!item.failed && item.thumbnailBox != box) wanted.push_back(i);
      const QRect cell = ItemRect(i);
      // Only the cells the update asked for are drawn: an arriving thumbnail repaints its own
      // cell, not every caption on screen (laying out text is most of a full paint).
      if (!dirty.intersects(cell.adjusted(-kSelectionFrame, -kSelectionFrame, kSelectionFrame, kSelectionFrame)))
        continue;
      int y = cell.top();
      if (m_hasTopText) {
        const QRect r(cell.left(), y, cell.width(), capH);
        p.fillRect(r, face);
        p.setPen(palette().color(QPalette::ButtonText));
        // Top captions are cut at the right, bottom ones in the middle.
        p.drawText(r, Qt::AlignCenter, p.fontMetrics().elidedText(item.topText, Qt::ElideRight, r.width()));
        y += capH;
      }
      const QRect thumbRect(cell.left(), y, box.width(), box.height());
      if (!item.thumbnail.isNull()) {
        // A thumbnail made for a larger size is shown shrunk until its replacement arrives.
        QSize fit = item.thumbnail.size();
        if (fit.width() > box.width() || fit.height() > box.height()) fit = fit.scaled(box, Qt::KeepAspectRatio);
        const QRect target(thumbRect.left() + (box.width() - fit.width()) / 2,
                           thumbRect.top() + (box.height() - fit.height()) / 2, fit.width(), fit.height());
        p.fillRect(thumbRect, face);
        p.drawImage(target, item.thumbnail);
      } else {
        p.fillRect(thumbRect, placeholder);
        if (item.failed) {
          p.setPen(QPen(Qt::red, 2));
          p.drawLine(thumbRect.topLeft(), thumbRect.bottomRight());
          p.drawLine(thumbRect.topRight(), thumbRect.bottomLeft());
        }
      }
      p.setPen(Qt::black);
      p.setBrush(Qt::NoBrush);
      // One pixel in from right and bottom, since QRect's right and bottom lie on the last pixel
      // inside it.
      p.drawRect(thumbRect.adjusted(0, 0, -1, -1));
      y += box.height();
      if (m_hasBottomText) {
        const QRect r(cell.left(), y, cell.width(), capH);
        p.fillRect(r, face);
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(r, Qt::AlignCenter, p.fontMetrics().elidedText(item.bottomText, Qt::ElideMiddle, r.width()));
      }
      if (m_selected[i]) {
        QPen pen(kSelectionColour, kSelectionFrame);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.drawRect(QRectF(cell).adjusted(-1.5, -1.5, 1.5, 1.5));
      }
    }
  }
  // Top-left first: that is where the eye starts.
  std::vector<TThumbnailLoader::Request> requests;
  requests.reserve(wanted.size());
  for (const int i : wanted) {
    Item& item = m_items[i];
    requests.push_back({item.id, item.path, box, item.forceDecode});
    // forceDecode applies to one request only.
    item.forceDecode = false;
  }
  if (!requests.empty()) m_loader->request(requests);
  // The background list starts from the first item on screen.
  if (!ranges.empty()) scheduleBackground(ranges.front().first);
}

void TThumbGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
}

// Every cell is drawn at a place worked out from the scroll values, so the whole viewport is
// painted again rather than shifted.
void TThumbGrid::scrollContentsBy(int /*dx*/, int /*dy*/) { viewport()->update(); }

// --- input -------------------------------------------------------------------------------------

void TThumbGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  const int index = ItemAt(event->position().toPoint());
  // A click on a border or empty space changes nothing and raises no signal.
  if (index < 0) return;
  const Qt::KeyboardModifiers mods = event->modifiers();
  if (mods & Qt::ShiftModifier) {
    // A range from the anchor, in the order it runs towards the clicked item; with CTRL it
    // joins what was selected before.
    const int anchor = m_anchor >= 0 ? m_anchor : index;
    if (!(mods & Qt::ControlModifier)) {
      for (const int s : m_selection) m_selected[s] = 0;
      m_selection.clear();
    }
    // The items are added from the anchor towards the click, so anchor 5 and a click on 2 select
    // 5, 4, 3, 2 in that order; the anchor itself stays.
    const int step = index >= anchor ? 1 : -1;
    for (int i = anchor;; i += step) {
      addToSelection(i);
      if (i == index) break;
    }
    m_itemIndex = index;
  } else if (mods & Qt::ControlModifier) {
    // CTRL-clicking the only selected item leaves it selected.
    if (m_selected[index] && m_selection.size() > 1) {
      // The last one still selected becomes current; the selection never becomes empty.
      removeFromSelection(index);
      m_itemIndex = m_selection.back();
    } else {
      addToSelection(index);
      m_itemIndex = index;
    }
    m_anchor = index;
  } else {
    selectOnly(index);
  }
  viewport()->update();
  // Raised for every left click on an item, even when nothing changed.
  emit ImageSelect(m_itemIndex);
}

void TThumbGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  const int index = ItemAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && index >= 0) emit ImageDblClick(index);
}

// The window handles the keys; the grid itself reacts to none.
void TThumbGrid::keyPressEvent(QKeyEvent* event) { event->ignore(); }

void TThumbGrid::wheelEvent(QWheelEvent* event) {
  // A single row scrolls sideways.
  if (m_gridWidth == 0 && event->angleDelta().x() == 0) {
    // A wheel notch of 120 moves 3 single steps, and turning the wheel forward scrolls left.
    QScrollBar* bar = horizontalScrollBar();
    bar->setValue(bar->value() - event->angleDelta().y() * bar->singleStep() / 40);
    event->accept();
    return;
  }
  QAbstractScrollArea::wheelEvent(event);
}

}  // namespace pictaro
