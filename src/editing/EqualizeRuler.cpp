/*
 * A two-grip ruler widget: mouse and key events turn into grip positions, and each of them passes
 * through moveGrip. moveGrip applies IEMoveGrip's ordering and emits moved() only when something
 * changed. m_dragged ties the press, move and release events together, and it also marks which
 * grip is painted as held. The mapping from level to pixel is shared with the histogram through
 * the static xOf and positionAt.
 */
#include "editing/EqualizeRuler.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace pictaro {

namespace {

constexpr int kTrackY = 5;  // the groove's top
constexpr int kTrackHeight = 5;
constexpr double kGripReach = 6;  // a press this close to a grip takes it

}  // namespace

double TEqualizeRuler::xOf(double position, int width) {
  // Levels spread over width - 2 * kMargin - 1 pixels, at least 1 so a narrow widget does not
  // divide by zero; at width 270 each level takes one pixel and 255 lies at x 262.
  return kMargin + position / 255.0 * std::max(1, width - 2 * kMargin - 1);
}

double TEqualizeRuler::positionAt(double x, int width) {
  return (x - kMargin) * 255.0 / std::max(1, width - 2 * kMargin - 1);
}

TEqualizeRuler::TEqualizeRuler(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TEqualizeRuler::sizeHint() const { return {256 + 2 * kMargin, 24}; }
QSize TEqualizeRuler::minimumSizeHint() const { return {128 + 2 * kMargin, 24}; }

void TEqualizeRuler::setGrips(TIEGripPair grips) {
  // Built from the default pair so the given values are clamped and ordered without emitting:
  // {200, 100} becomes {100, 100}.
  m_grips = IEMoveGrip(IEMoveGrip(TIEGripPair{}, 0, grips.low), 1, grips.high);
  update();
}

QString TEqualizeRuler::probeValue() const {
  return QStringLiteral("%1,%2").arg(int(m_grips.low)).arg(int(m_grips.high));
}

void TEqualizeRuler::moveGrip(int grip, double position) {
  const TIEGripPair before = m_grips;
  m_grips = IEMoveGrip(m_grips, grip, position);
  // A move clamped to where the grip already was, e.g. Left at 0, neither repaints nor emits.
  if (m_grips == before) return;
  update();
  emit moved(before);
}

void TEqualizeRuler::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const int w = width();
  const QPalette& pal = palette();
  const QRectF groove(QPointF(xOf(0, w), kTrackY), QPointF(xOf(255, w), kTrackY + kTrackHeight));
  p.setPen(pal.color(QPalette::Mid));
  p.setBrush(pal.color(QPalette::Base));
  p.drawRect(groove);
  const QRectF range(QPointF(xOf(m_grips.low, w), kTrackY), QPointF(xOf(m_grips.high, w), kTrackY + kTrackHeight));
  p.setBrush(pal.color(isEnabled() ? QPalette::Highlight : QPalette::Mid));
  p.drawRect(range);

  // The grips: triangles pointing up at the groove; the keyboard's grip is drawn darker.
  const double top = kTrackY + kTrackHeight, bottom = height() - 2;
  for (int grip = 0; grip < 2; ++grip) {
    const double x = xOf(grip == 0 ? m_grips.low : m_grips.high, w);
    QPainterPath path;
    path.moveTo(x, top);
    // A half-width of kMargin - 1 keeps a grip at 0 or 255 inside the widget.
    path.lineTo(x + kMargin - 1, bottom);
    path.lineTo(x - kMargin + 1, bottom);
    path.closeSubpath();
    p.setPen(pal.color(QPalette::Shadow));
    p.setBrush(pal.color(grip == m_dragged ? QPalette::Highlight : QPalette::Button));
    p.drawPath(path);
  }
  // Not every style draws a focus frame; the keyboard's ruler must show which one it is.
  if (hasFocus()) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void TEqualizeRuler::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const double x = event->position().x();
  const double lowX = xOf(m_grips.low, width()), highX = xOf(m_grips.high, width());
  const double toLow = std::abs(x - lowX), toHigh = std::abs(x - highX);
  // Grips on one spot: the side of the press tells which one the user means.
  m_dragged = toLow < toHigh || (toLow == toHigh && x < lowX) ? 0 : 1;
  // A press farther than kGripReach from both grips first moves the chosen grip to the press, so
  // the drag below starts from there.
  if (std::min(toLow, toHigh) > kGripReach) moveGrip(m_dragged, positionAt(x, width()));
  m_dragFrom = m_dragged == 0 ? m_grips.low : m_grips.high;
  m_pressX = x;
  update();
}

void TEqualizeRuler::mouseMoveEvent(QMouseEvent* event) {
  if (m_dragged < 0) return QWidget::mouseMoveEvent(event);
  // Moved by the distance the mouse went, so that taking a grip does not shift it.
  const double scale = positionAt(1, width()) - positionAt(0, width());
  // scale is levels per pixel; the grip follows the offset from the press, not the pointer's
  // absolute position.
  moveGrip(m_dragged, m_dragFrom + (event->position().x() - m_pressX) * scale);
}

void TEqualizeRuler::mouseReleaseEvent(QMouseEvent* event) {
  if (m_dragged < 0) return QWidget::mouseReleaseEvent(event);
  m_dragged = -1;
  update();
}

void TEqualizeRuler::keyPressEvent(QKeyEvent* event) {
  int step = 0;
  switch (event->key()) {
    case Qt::Key_Left: step = -1; break;
    case Qt::Key_Right: step = 1; break;
    case Qt::Key_PageDown: step = -16; break;
    case Qt::Key_PageUp: step = 16; break;
    default: return QWidget::keyPressEvent(event);
  }
  const int grip = event->modifiers() & Qt::ShiftModifier ? 1 : 0;
  // Steps from the truncated position: low 12.7 with Right becomes 13; Page Down from 10 gives -6,
  // which is clamped to 0.
  moveGrip(grip, std::trunc(grip == 0 ? m_grips.low : m_grips.high) + step);
}

}  // namespace pictaro
