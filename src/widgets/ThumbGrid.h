#pragma once
// TThumbGrid: the grid of thumbnails the main window browses with.
//
// Each item carries a file's full path and two captions; the grid holds only these until an
// item is painted, then asks its TThumbnailLoader for the thumbnail and paints a placeholder
// until it arrives. The interface thread never decodes and never waits for a decode. Painting
// visits only the cells on screen, so a folder of ten thousand files costs no more than ten.
//
// Once the cells on screen are asked for, the rest of the items go to the loader's background
// list: their thumbnails are made into the shared cache at the lowest priority, from the first
// cell on screen onwards, so a scroll later finds them there. A scroll, a resize or a new
// selection moves that starting point; a new fill, Clear or a new thumbnail size starts over.
//
// Memory: decoded thumbnails are held only for the cells on screen and one screenful of cells
// before and after them (and never more than ImageCacheSize). A cell further away drops its
// picture and, when it comes back into view, reads it again from the shared cache.
//
// Indices are 0-based grid positions. The selection keeps the order in which the user picked
// the thumbnails. Interface thread only.

#include <QAbstractScrollArea>
#include <QImage>
#include <QString>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "widgets/ThumbnailLoader.h"

namespace pictaro {

class TThumbGrid : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Space left beside each thumbnail, horizontally and vertically, in pixels.
  static constexpr int kHorizBorder = 5;
  static constexpr int kVertBorder = 5;

  // With no loader given the grid makes its own (two workers, the user's thumbnail cache).
  explicit TThumbGrid(QWidget* parent = nullptr, std::unique_ptr<TThumbnailLoader> loader = nullptr);
  ~TThumbGrid() override;

  // --- items ---
  // Appends an item for the file and returns its index. Nothing is read now.
  int AppendImage(const QString& path);
  // Removes every item and drops every waiting thumbnail request.
  void Clear();
  int ImageCount() const { return static_cast<int>(m_items.size()); }
  QString GetImageFileName(int index) const;
  QString ImageTopText(int index) const;
  QString ImageBottomText(int index) const;
  void SetImageTopText(int index, const QString& text);
  void SetImageBottomText(int index, const QString& text);
  // Points the item at `path` and makes its thumbnail afresh from the file (the file was just
  // rewritten). `imageIndex` picks the picture of a multi-picture file; only the first is shown.
  void SetImageFromFile(int index, const QString& path, int imageIndex = 0);
  // Makes the item's thumbnail afresh from its file.
  void ReloadImage(int index);
  // Removes one item; the items after it move up one place.
  void RemoveImage(int index);
  // True once the item's thumbnail has arrived (for its current size).
  bool HasThumbnail(int index) const;

  // --- current item and selection ---
  // The current item, -1 when the grid is empty.
  int ItemIndex() const { return m_itemIndex; }
  // Makes `index` the current and only selected item. Does not raise ImageSelect: the caller
  // runs its own handler when it wants one.
  void SetItemIndex(int index);
  int GetMultiSelectedImagesCount() const { return static_cast<int>(m_selection.size()); }
  // The grid index of the i-th selected item, in the order the items were selected.
  int GetMultiSelectedImages(int i) const;
  bool IsSelected(int index) const;
  // Batch selection: Begin clears the selection, SelectImage adds items in order, End makes the
  // last one added current. No ImageSelect is raised.
  void BeginSelectImages();
  void SelectImage(int index);
  void EndSelectImages();
  void SelectAll();
  void DeselectAll();

  // --- size and layout ---
  int ThumbWidth() const { return m_thumbWidth; }
  int ThumbHeight() const { return m_thumbHeight; }
  // The content stays; thumbnails are shown scaled until they are remade at the new size.
  void SetThumbWidth(int width);
  void SetThumbHeight(int height);
  // The column count; 0 shows every item in a single row.
  int GridWidth() const { return m_gridWidth; }
  void SetGridWidth(int columns);
  // How many thumbnails stay in memory at most; those made longest ago go first, never one on
  // screen. Cells more than a screenful away from the view drop theirs whatever this allows.
  int ImageCacheSize() const { return m_imageCacheSize; }
  void SetImageCacheSize(int count);
  // Remove items whose file cannot be read (the default), or show them crossed out.
  bool RemoveCorrupted() const { return m_removeCorrupted; }
  void SetRemoveCorrupted(bool on) { m_removeCorrupted = on; }
  // Show transparency of thumbnails (off by default: the colour values are shown as they are).
  bool EnableAlphaChannel() const { return m_enableAlphaChannel; }
  void SetEnableAlphaChannel(bool on) { m_enableAlphaChannel = on; }
  // Turn thumbnails upright by their EXIF orientation (the default).
  bool EnableAdjustOrientation() const;
  void SetEnableAdjustOrientation(bool on);

  // The cell of an item (thumbnail and captions) in viewport coordinates.
  QRect ItemRect(int index) const;
  // The item under a viewport position, -1 when none.
  int ItemAt(const QPoint& pos) const;
  void EnsureVisible(int index);

  TThumbnailLoader& Loader() { return *m_loader; }

 signals:
  // The user selected a thumbnail (click, CTRL-click, SHIFT-click); `index` is the current item.
  void ImageSelect(int index);
  void ImageDblClick(int index);
  // The file of the item at `index` could not be read and the item is gone from the grid.
  void ImageRemoved(int index, const QString& path);
  // A thumbnail arrived and was painted into place.
  void ThumbnailLoaded(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  struct Item {
    quint64 id = 0;
    QString path;
    QString topText;
    QString bottomText;
    QImage thumbnail;
    QSize thumbnailBox;  // the cell size the thumbnail was made for
    bool failed = false;
    bool forceDecode = false;  // the next request skips the shared cache
  };

  void onThumbnailReady(quint64 id, const QImage& image, QSize box);
  void onThumbnailFailed(quint64 id, const QString& reason);
  int indexOfId(quint64 id) const;
  void reindexFrom(int index);
  void sizeChanged();
  void updateScrollBars();
  int columns() const;
  int cellWidth() const;
  int cellHeight() const;
  int captionHeight() const;
  QSize thumbBox() const { return {m_thumbWidth, m_thumbHeight}; }
  // First and one-past-last index of every row on screen.
  std::vector<std::pair<int, int>> visibleRanges() const;
  void evictThumbnails();
  // Moves the band of cells that may hold a thumbnail to the screen around [first, last] and
  // drops the thumbnails outside it.
  void setMemoryWindow(int first, int last);
  bool inMemoryWindow(int index) const { return index >= m_windowBegin && index < m_windowEnd; }
  void scheduleBackground(int firstOnScreen);
  void selectOnly(int index);
  void addToSelection(int index);
  void removeFromSelection(int index);

  std::unique_ptr<TThumbnailLoader> m_loader;
  std::vector<Item> m_items;
  std::unordered_map<quint64, int> m_indexOfId;
  quint64 m_nextId = 1;

  int m_itemIndex = -1;
  int m_anchor = -1;
  std::vector<int> m_selection;  // in selection order
  std::vector<char> m_selected;  // per item, for painting
  bool m_batch = false;

  int m_thumbWidth = 100;
  int m_thumbHeight = 100;
  int m_gridWidth = 6;
  int m_imageCacheSize = 2000;
  bool m_removeCorrupted = true;
  bool m_enableAlphaChannel = false;
  bool m_hasTopText = false;
  bool m_hasBottomText = false;
  std::deque<quint64> m_loadedOrder;  // ids with a thumbnail in memory, oldest first
  // The items [m_windowBegin, m_windowEnd) may keep a thumbnail; set at every paint.
  int m_windowBegin = 0;
  int m_windowEnd = 0;
  bool m_backgroundDirty = true;  // the loader's background list no longer matches the items
  int m_backgroundFocus = -1;
};

}  // namespace pictaro
