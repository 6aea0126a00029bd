/*
 * Draws the spectrum picture scaled into the widget and turns mouse drags into a marked rectangle
 * in spectrum pixels. setSpectrum and setCleared store what the page supplies and request a
 * repaint. paintEvent rebuilds the cached scaled image only when the drawn size changes, then
 * outlines the cleared rectangles and the marked one with its mirror. The press, move and release
 * handlers share m_dragging and m_from: a left press inside the picture starts a drag, moves
 * beyond the threshold re-mark through markTo, and the release keeps the mark or, for a click,
 * removes it before signalling markedChanged.
 */
#include "editing/FftFrequencyView.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "editing/PreviewPages.h"
#include "widgets/QImageBridge.h"

namespace pictaro {

namespace {

// A press and release closer than this (in widget pixels, each way) is a click, not a drag.
constexpr int kDragThreshold = 3;

}  // namespace

// Rows and columns map by integer division. For sw = 10 and width = 4 the column starts are 0, 2,
// 5, 7, 10, giving blocks 2, 3, 2 and 3 wide. When width exceeds sw, each block is widened to at
// least one column, so neighbouring outputs repeat a source column.
TIEBitmap IEReduceByMaximum(const TIEBitmap& source, int width, int height) {
  const int sw = source.Width(), sh = source.Height();
  TIEBitmap out(width, height, ie24RGB);
  // Each target column's first source column; the block runs to the next one's, at least one wide.
  std::vector<int> x0(width + 1);
  // The 64-bit product keeps x * sw from overflowing int on large images.
  for (int x = 0; x <= width; ++x) x0[x] = int(std::int64_t(x) * sw / width);
  for (int y = 0; y < height; ++y) {
    const int ya = int(std::int64_t(y) * sh / height);
    const int yb = std::max(ya + 1, int(std::int64_t(y + 1) * sh / height));
    std::uint8_t* o = out.Scanline(y);
    // Starting each output row at zero lets std::max pick up any source value.
    std::fill(o, o + 3 * width, 0);
    for (int sy = ya; sy < yb; ++sy) {
      const std::uint8_t* s = source.Scanline(sy);
      for (int x = 0; x < width; ++x) {
        const int xb = std::max(x0[x] + 1, x0[x + 1]);
        for (int sx = x0[x]; sx < xb; ++sx)
          for (int c = 0; c < 3; ++c) o[3 * x + c] = std::max(o[3 * x + c], s[3 * sx + c]);
      }
    }
  }
  return out;
}

TFftFrequencyView::TFftFrequencyView(QWidget* parent) : QWidget(parent) {
  setMinimumSize(320, 200);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setCursor(Qt::CrossCursor);
}

// A spectrum of another size makes the old mark meaningless, so it is dropped here without a
// markedChanged signal. The cache is emptied so the next paint rebuilds it, and an empty picture
// sets both sizes to 0, which pictureRect reads as nothing to show.
void TFftFrequencyView::setSpectrum(const TIEBitmap& picture, int width, int height) {
  if (width != m_width || height != m_height) m_marked = {};
  m_picture = picture.copy();
  m_width = picture.empty() ? 0 : width;
  m_height = picture.empty() ? 0 : height;
  m_shown = QImage();
  update();
}

void TFftFrequencyView::setCleared(const std::vector<TIEFftRect>& cleared) {
  m_cleared = cleared;
  update();
}

void TFftFrequencyView::clearMarked() {
  // markedChanged is emitted only when a mark was there to remove.
  if (!hasMarked()) return;
  m_marked = {};
  update();
  emit markedChanged();
}

QString TFftFrequencyView::valueText() const { return QString::fromStdString(IEFftRectsText(m_cleared)); }

QRectF TFftFrequencyView::pictureRect() const {
  if (m_width <= 0 || m_height <= 0) return {};
  // The smaller scale fits the whole spectrum: a 400x200 widget and a 256x256 spectrum give scale
  // 0.78125, so the picture is 200x200 at x 100, y 0.
  const double scale = std::min(double(width()) / m_width, double(height()) / m_height);
  const double w = m_width * scale, h = m_height * scale;
  return {(width() - w) / 2, (height() - h) / 2, w, h};
}

QRectF TFftFrequencyView::spectrumToWidget(const TIEFftRect& r) const {
  const QRectF d = pictureRect();
  // Scaled by the full spectrum's size rather than the picture's, because every rectangle is in
  // spectrum pixels.
  const double sx = d.width() / m_width, sy = d.height() / m_height;
  return {d.left() + r.left * sx, d.top() + r.top * sy, (r.right - r.left) * sx, (r.bottom - r.top) * sy};
}

void TFftFrequencyView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Dark));
  const QRectF d = pictureRect();
  if (d.isEmpty()) return;
  // At least one pixel each way, so the reduction never gets a zero size.
  const QSize size(std::max(1, int(std::lround(d.width()))), std::max(1, int(std::lround(d.height()))));
  if (m_shown.isNull() || m_shownFor != size) {
    // Smaller than the picture: reduced by the brightest pixel, so that no peak is lost between
    // the samples; larger: the picture itself, drawn with square pixels.
    m_shownFor = size;
    // The target is capped at the picture's own size in each direction, so a size narrower but
    // taller than the picture is reduced only in width.
    m_shown = size.width() < m_picture.Width() || size.height() < m_picture.Height()
                  ? IEBitmapToQImage(IEReduceByMaximum(m_picture, std::min(size.width(), m_picture.Width()),
                                                       std::min(size.height(), m_picture.Height())))
                  : IEBitmapToQImage(m_picture);
  }
  painter.drawImage(d, m_shown);

  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(255, 64, 64), 1));
  for (const TIEFftRect& r : m_cleared) painter.drawRect(spectrumToWidget(r));
  if (hasMarked()) {
    // The mirror through the centre: column u mirrors to 2 * (width / 2) - u.
    const int cx = 2 * (m_width / 2), cy = 2 * (m_height / 2);
    const TIEFftRect mirror{cx - m_marked.right + 1, cy - m_marked.bottom + 1, cx - m_marked.left + 1,
                            cy - m_marked.top + 1};
    painter.setPen(QPen(QColor(255, 220, 0), 1, Qt::DashLine));
    painter.drawRect(spectrumToWidget(mirror));
    painter.setPen(QPen(QColor(255, 220, 0), 2));
    painter.drawRect(spectrumToWidget(m_marked));
  }
}

void TFftFrequencyView::markTo(QPointF at) {
  const QRectF d = pictureRect();
  // Both ends become fractions of the picture clamped to 0..1, so a drag that leaves the picture
  // marks up to its edge; IEFftRectFromView turns the fractions into spectrum pixels.
  const double fx = (m_from.x() - d.left()) / d.width(), fy = (m_from.y() - d.top()) / d.height();
  const double tx = (at.x() - d.left()) / d.width(), ty = (at.y() - d.top()) / d.height();
  m_marked = IEFftRectFromView(std::clamp(fx, 0.0, 1.0), std::clamp(fy, 0.0, 1.0), std::clamp(tx, 0.0, 1.0),
                               std::clamp(ty, 0.0, 1.0), m_width, m_height);
  update();
}

void TFftFrequencyView::mousePressEvent(QMouseEvent* event) {
  // A drag starts only from a left press inside a non-empty picture, so the widths markTo divides
  // by are not zero.
  if (event->button() != Qt::LeftButton || !pictureRect().contains(event->position())) return;
  m_dragging = true;
  m_from = event->position();
}

void TFftFrequencyView::mouseMoveEvent(QMouseEvent* event) {
  if (!m_dragging) return;
  const QPointF to = event->position();
  // Until the pointer leaves the threshold box around the press, the gesture is still a click and
  // the mark is left as it was.
  if (std::abs(to.x() - m_from.x()) < kDragThreshold && std::abs(to.y() - m_from.y()) < kDragThreshold) return;
  markTo(to);
}

void TFftFrequencyView::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_dragging || event->button() != Qt::LeftButton) return;
  m_dragging = false;
  const QPointF to = event->position();
  // The distance is measured from the press, not from the last move, so dragging out and back to
  // the start ends as a click that removes the mark.
  if (std::abs(to.x() - m_from.x()) < kDragThreshold && std::abs(to.y() - m_from.y()) < kDragThreshold)
    m_marked = {};  // a click takes the mark away
  else
    markTo(to);
  update();
  // Emitted on every release that ends a drag, even when the mark is unchanged.
  emit markedChanged();
}

}  // namespace pictaro
