#pragma once
// The FFT page's picture of the centred spectrum, on which the user marks a rectangle with the
// mouse. The picture may be smaller than the spectrum (the page hands over one reduced with
// IEReduceByMaximum); it is fitted into the widget and centred. The view outlines the cleared
// rectangles, and the marked one together with its mirror through the centre, since clearing a
// frequency clears its mirror too. Every rectangle is in the full spectrum's pixels, right and
// bottom exclusive, whatever the picture's size.
//
// The property `value` is the cleared rectangles as pictaro-cli's FFT takes them, for the test
// probe. Interface thread only.

#include <QImage>
#include <QWidget>
#include <vector>

#include "imaging/IEBitmap.h"
#include "imaging/ops/Fft.h"

namespace pictaro {

// `source` (ie24RGB) reduced to width x height, each pixel the brightest of the block it covers,
// channel by channel: a peak of one pixel stays as bright as it is. The block of a pixel holds at
// least one source pixel. Any thread.
TIEBitmap IEReduceByMaximum(const TIEBitmap& source, int width, int height);

class TFftFrequencyView : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString value READ valueText)

 public:
  explicit TFftFrequencyView(QWidget* parent = nullptr);

  // `picture` shows the centred spectrum of size width x height. An empty picture: none known.
  void setSpectrum(const TIEBitmap& picture, int width, int height);
  int spectrumWidth() const { return m_width; }
  int spectrumHeight() const { return m_height; }
  void setCleared(const std::vector<TIEFftRect>& cleared);
  const std::vector<TIEFftRect>& cleared() const { return m_cleared; }
  // The rectangle the mouse marked last; empty when none.
  const TIEFftRect& marked() const { return m_marked; }
  bool hasMarked() const { return m_marked.left < m_marked.right && m_marked.top < m_marked.bottom; }
  void clearMarked();
  QString valueText() const;
  // Where the picture lies in the widget.
  QRectF pictureRect() const;

 signals:
  void markedChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QRectF spectrumToWidget(const TIEFftRect& r) const;
  void markTo(QPointF at);

  TIEBitmap m_picture;
  // m_picture as drawn at the widget's size; rebuilt when that size changes.
  QImage m_shown;
  QSize m_shownFor;
  int m_width = 0, m_height = 0;
  std::vector<TIEFftRect> m_cleared;
  TIEFftRect m_marked;
  bool m_dragging = false;
  QPointF m_from;
};

}  // namespace pictaro
