/*
 * Draws the histogram it was last given, for the channels and ranges it was last given: each
 * setter stores its value and schedules a repaint, and paintEvent reads all three. Horizontal
 * positions come from TEqualizeRuler::xOf with the widget's own width, so a level lands above the
 * same level on a ruler of equal width. The curves are drawn first, then the threshold shading and
 * the equalisation lines over them, then the frame. probeValue builds the test string from the
 * same members.
 */
#include "editing/EqualizeHistogram.h"

#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "editing/EqualizeRuler.h"

namespace pictaro {

namespace {

// Points into m_histogram; built afresh in each paint and used only within it.
struct Curve {
  const std::array<std::int64_t, 256>* counts;
  QColor color;
};

}  // namespace

TEqualizeHistogram::TEqualizeHistogram(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// 256 plus the ruler's margins is also the width of TEqualizeRuler's size hint, which gives one
// pixel per level.
QSize TEqualizeHistogram::sizeHint() const { return {256 + 2 * TEqualizeRuler::kMargin, 84}; }
QSize TEqualizeHistogram::minimumSizeHint() const { return {128 + 2 * TEqualizeRuler::kMargin, 56}; }

void TEqualizeHistogram::setHistogram(const TIEChannelHistogram& histogram) {
  m_histogram = histogram;
  update();
}

void TEqualizeHistogram::setChannels(TIEEqualizeChannels channels) {
  m_channels = channels;
  update();
}

void TEqualizeHistogram::setRanges(TIEGripPair threshold, TIEGripPair equalize) {
  m_threshold = threshold;
  m_equalize = equalize;
  update();
}

QString TEqualizeHistogram::probeValue() const {
  QStringList shown;
  if (m_channels.red) shown << QStringLiteral("Red");
  if (m_channels.green) shown << QStringLiteral("Green");
  if (m_channels.blue) shown << QStringLiteral("Blue");
  if (m_channels.gray) shown << QStringLiteral("Gray");
  std::int64_t sum = 0;
  for (int level = 0; level < 256; ++level) sum += level * m_histogram.gray[level];
  // With no pixels counted the mean is 0 instead of a division by zero; the division truncates,
  // e.g. a sum of 300 over 4 pixels gives 75.
  const std::int64_t mean = m_histogram.pixels > 0 ? sum / m_histogram.pixels : 0;
  return QStringLiteral("%1|%2,%3|%4,%5|%6")
      .arg(shown.join(QLatin1Char(',')))
      .arg(int(m_threshold.low))
      .arg(int(m_threshold.high))
      .arg(int(m_equalize.low))
      .arg(int(m_equalize.high))
      .arg(mean);
}

void TEqualizeHistogram::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width(), h = height();
  const QRectF area(QPointF(TEqualizeRuler::xOf(0, w), 0), QPointF(TEqualizeRuler::xOf(255, w) + 1, h - 1));
  p.fillRect(area, palette().color(QPalette::Base));

  std::vector<Curve> curves;
  if (m_channels.red) curves.push_back({&m_histogram.red, QColor(220, 0, 0)});
  if (m_channels.green) curves.push_back({&m_histogram.green, QColor(0, 170, 0)});
  if (m_channels.blue) curves.push_back({&m_histogram.blue, QColor(0, 0, 230)});
  if (m_channels.gray) curves.push_back({&m_histogram.gray, QColor(110, 110, 110)});
  // Scaled to the tallest count shown; a photo's few clipped pixels at 0 or 255 often tower over
  // the rest, so the two ends do not set the scale.
  std::int64_t top = 1;
  // The range begin()+1 .. end()-1 leaves out levels 0 and 255; top starts at 1 so an empty
  // histogram does not divide by zero below.
  for (const Curve& c : curves) top = std::max(top, *std::max_element(c.counts->begin() + 1, c.counts->end() - 1));

  p.setRenderHint(QPainter::Antialiasing);
  for (const Curve& c : curves) {
    QPainterPath path;
    path.moveTo(TEqualizeRuler::xOf(0, w), h - 1);
    for (int level = 0; level < 256; ++level) {
      // Clamped to 1 so an end level above top is cut at the top edge; with h = 84 a count equal
      // to top gives y = 2 and a count of 0 the baseline 83.
      const double y = (h - 1) - std::min(1.0, double((*c.counts)[level]) / double(top)) * (h - 3);
      path.lineTo(TEqualizeRuler::xOf(level, w), y);
    }
    path.lineTo(TEqualizeRuler::xOf(255, w), h - 1);
    path.closeSubpath();
    QColor fill = c.color;
    fill.setAlpha(60);
    p.setPen(QPen(c.color, 1));
    p.setBrush(fill);
    p.drawPath(path);
  }

  p.setRenderHint(QPainter::Antialiasing, false);
  // Below the threshold range goes black, above it white: shaded.
  const QColor shade(0, 0, 0, 70);
  const double downX = TEqualizeRuler::xOf(m_threshold.low, w), upX = TEqualizeRuler::xOf(m_threshold.high, w);
  if (m_threshold.low > 0) p.fillRect(QRectF(QPointF(area.left(), 0), QPointF(downX, h - 1)), shade);
  if (m_threshold.high < 255) p.fillRect(QRectF(QPointF(upX, 0), QPointF(area.right(), h - 1)), shade);
  // The equalisation limits: what lies between them is stretched over the whole range.
  p.setPen(QPen(palette().color(QPalette::Highlight).darker(150), 1, Qt::DashLine));
  for (double level : {m_equalize.low, m_equalize.high}) {
    // Rounded to a whole pixel because antialiasing is off here.
    const double x = std::round(TEqualizeRuler::xOf(level, w));
    p.drawLine(QPointF(x, 0), QPointF(x, h - 1));
  }
  p.setPen(palette().color(QPalette::Mid));
  p.setBrush(Qt::NoBrush);
  p.drawRect(area.adjusted(0, 0, -1, 0));
}

}  // namespace pictaro
