#pragma once
// TImageView: shows one TIEBitmap, owned by the view, at a zoom in percent, with scroll bars,
// mouse zoom, and a selection of rectangles, ellipses and circles kept as a TIEMask. A
// TImageProc attached to it processes its bitmap and selection (IEAttachedView).
//
// At 100 % and above a repaint converts only the visible pixels; below 100 % the image is
// reduced once per zoom and image (smoothly, by IEReduceForView) and repaints copy
// from that. The dimmed outside of a selection is cached the same way, so the selection's
// animation costs little even on a 12-megapixel image.
// Interface thread only.

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QTimer>

#include "imaging/ImageProc.h"
#include "widgets/ImageViewGeometry.h"

namespace pictaro {

class TImageView : public QAbstractScrollArea, public IEAttachedView {
  Q_OBJECT

 public:
  // What dragging with the left button does: nothing, scroll the image, or draw a selection.
  enum TSelectionMode { smNone, smRectangle, smEllipse, smCircle };

  explicit TImageView(QWidget* parent = nullptr);
  ~TImageView() override;

  // IEAttachedView. The bitmap is never null; it is empty while the view shows nothing.
  TIEBitmap* IEBitmap() override { return &m_bitmap; }
  const TIEBitmap& Bitmap() const { return m_bitmap; }
  const TIEMask* SelectionMask() const override { return &m_selection.mask(); }
  TRGB Background() const override { return m_background; }
  // The bitmap changed (size, format or pixels): redraw and raise ImageChanged. A selection
  // made on an image of another size is kept as far as it lies inside the new one.
  void Update() override;

  void SetBackground(TRGB color);
  void SetBackground(const QColor& color);
  QColor BackgroundColor() const;

  // Copies another view's image, background and resolution; this view's zoom stays.
  void Assign(const TImageView& other);
  // Takes a copy of a bitmap and shows it.
  void AssignBitmap(const TIEBitmap& bitmap);
  // Empties the image and the selection.
  void Clear();

  // Resolution carried with the image (dots per inch); 0 when unknown.
  int DpiX() const { return m_dpiX; }
  int DpiY() const { return m_dpiY; }
  void SetDpi(int x, int y) { m_dpiX = x, m_dpiY = y; }

  double Zoom() const { return m_zoom; }
  // A value not greater than 0 (or not finite) is ignored. The image point at the centre of the
  // viewport stays there.
  void SetZoom(double zoomPercent);
  // The zoom at which the whole image fits the view without scroll bars (at most 100).
  double GetIdealZoom() const;
  void Fit();
  // A reduction of the current bitmap made elsewhere (for example by the thread that read the
  // file), kept for painting when its size is the painted size; replaced otherwise.
  void SetReducedImage(QImage image) { m_reduced = std::move(image); }

  // View (viewport) pixel to image pixel; values outside the image come as they are.
  int XScr2Bmp(int viewX) const { return viewGeometry().viewPixelToImageX(viewX); }
  int YScr2Bmp(int viewY) const { return viewGeometry().viewPixelToImageY(viewY); }
  int XBmp2Scr(int imageX) const;
  int YBmp2Scr(int imageY) const;
  // The current zoom, viewport and scroll position.
  TViewGeometry viewGeometry() const;

  // Left click zooms in, right click out, and so does the wheel with Ctrl held (signals ZoomIn /
  // ZoomOut with the new zoom); the wheel alone scrolls.
  void SetMouseZoom(bool on) { m_mouseZoom = on; }
  bool MouseZoom() const { return m_mouseZoom; }
  // With no selection mode, dragging with the left button scrolls when this is on.
  void SetMouseScroll(bool on) { m_mouseScroll = on; }
  bool MouseScroll() const { return m_mouseScroll; }
  void SetSelectionMode(TSelectionMode mode) { m_selectionMode = mode; }
  // Above 100 %, pixels are drawn as sharp squares, or blended linearly between their centres
  // when this is on.
  void SetSmoothZoom(bool on);
  bool SmoothZoom() const { return m_smoothZoom; }
  TSelectionMode SelectionMode() const { return m_selectionMode; }

  // Selection: right and bottom exclusive, clamped to the image (left and top to 0 .. size - 1,
  // right and bottom to 0 .. size).
  void Select(int x1, int y1, int x2, int y2, TIESelectOp op = iespReplace);
  void SelectEllipse(int x1, int y1, int x2, int y2, TIESelectOp op = iespReplace);
  void DeSelect();
  bool Selected() const { return m_selection.hasSelection(); }
  // Bounds of the selection, right and bottom inclusive; 0, 0, -1, -1 without a selection.
  int GetSelX1() const { return m_selection.x1(); }
  int GetSelY1() const { return m_selection.y1(); }
  int GetSelX2() const { return m_selection.x2(); }
  int GetSelY2() const { return m_selection.y2(); }
  const TViewSelection& Selection() const { return m_selection; }
  // Grid lines divide the selection into n equal parts each way (1: no lines).
  void SetSelectionGridCount(int n);
  int SelectionGridCount() const { return m_gridCount; }

 signals:
  void ZoomIn(double newZoom);
  void ZoomOut(double newZoom);
  void SelectionChanged();
  void ImageChanged();
  // The pointer moved over the view: modifiers and the position in viewport pixels.
  void ImageMouseMove(Qt::KeyboardModifiers modifiers, int viewX, int viewY);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  enum class Drag { None, Pending, Scroll, NewRegion, MoveRegion, ResizeRegion };

  void imageReplaced();
  void updateScrollBars();
  void setZoomKeeping(double zoom, double imageX, double imageY, int viewX, int viewY);
  void mouseZoom(bool in, QPoint viewPos);
  void selectionEdited();
  void updateAnimation();
  QRectF regionRect(const TViewGeometry& g, const TSelectionRegion& r) const;
  int handleAt(QPoint viewPos) const;
  int regionAt(QPoint viewPos) const;
  void dragTo(QPoint viewPos, Qt::KeyboardModifiers modifiers);
  void setDraft(const TSelectionRegion& region);
  QRect selectionViewRect() const;
  void autoScroll(QPoint viewPos);
  const QImage& reducedImage(int width, int height);
  void paintSelection(class QPainter& painter, const TViewGeometry& g);
  const QImage& dimOverlay(const TViewGeometry& g);

  TIEBitmap m_bitmap;
  QImage m_reduced;  // the bitmap reduced to the content size, for zooms below 100
  // The dimmed outside over the whole viewport, and what it was built for.
  QImage m_overlay;
  std::vector<int> m_overlayKey;
  int m_selectionRevision = 0;
  TRGB m_background{160, 160, 160};
  int m_dpiX = 0, m_dpiY = 0;
  double m_zoom = 100.0;
  bool m_mouseZoom = false;
  bool m_mouseScroll = false;
  bool m_smoothZoom = false;
  TSelectionMode m_selectionMode = smNone;
  TViewSelection m_selection;
  int m_gridCount = 1;

  Drag m_drag = Drag::None;
  Qt::MouseButton m_dragButton = Qt::NoButton;
  Qt::KeyboardModifiers m_pressModifiers;  // SHIFT at the press adds the region drawn
  QPoint m_pressPos;
  QPoint m_pressScroll;
  double m_anchorX = 0, m_anchorY = 0;
  int m_resizeEdges = 0;
  // While the mouse draws, moves or sizes a region: the other regions.
  std::vector<TSelectionRegion> m_baseRegions;
  TSelectionRegion m_dragStart;

  QTimer m_antsTimer;
  int m_antsOffset = 0;
};

}  // namespace pictaro
