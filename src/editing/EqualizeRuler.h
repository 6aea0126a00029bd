#pragma once
// A ruler from 0 to 255 with two grips kept in order, for the "Equalization" page: the low grip
// and the high grip of one range (the threshold limits, or the equalisation limits).
//
// Mouse: pressing on a grip takes it and dragging moves it; pressing elsewhere on the ruler brings
// the nearer grip there. Keyboard: Left and Right move the low grip by one, Page Up and Page Down
// by sixteen; with Shift the same keys move the high grip. A grip moved past the other drags it
// along. Every move by the user raises moved() with the grips as they were; setGrips() does not.
//
// The "value" property ("low,high", each grip cut to an integer) is what the program's test
// probe reports for it. Interface thread only.

#include <QWidget>

#include "editing/EqualizeRanges.h"

namespace pictaro {

class TEqualizeRuler : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString value READ probeValue)

 public:
  // Pixels left free at either end, so that a grip at 0 or 255 shows whole.
  static constexpr int kMargin = 7;
  // Where level `position` lies in a widget `width` pixels wide, and back.
  static double xOf(double position, int width);
  static double positionAt(double x, int width);

  explicit TEqualizeRuler(QWidget* parent = nullptr);

  TIEGripPair grips() const { return m_grips; }
  void setGrips(TIEGripPair grips);
  QString probeValue() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // The user moved a grip; `before` holds both grips as they were.
  void moved(pictaro::TIEGripPair before);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void moveGrip(int grip, double position);

  TIEGripPair m_grips;
  // The grip the mouse holds (-1 none), where it was and where the press was.
  int m_dragged = -1;
  double m_dragFrom = 0;
  double m_pressX = 0;
};

}  // namespace pictaro
