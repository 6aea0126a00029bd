#pragma once
// The Rotate page of the preview dialog: the "Rotate:" field (-180.00 .. 180.00 degrees, two
// decimals) and its track bar in hundredths of a degree (marks every 5 degrees), kept equal, and
// the flips "Horizontally" and "Vertically". The page only edits the choice; the dialog turns
// the picture. Interface thread only.

#include <QWidget>

#include "editing/RotateChoice.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QSlider;

namespace pictaro {

class TPreviewPageRotate : public QWidget {
  Q_OBJECT

 public:
  explicit TPreviewPageRotate(QWidget* parent = nullptr);

  TRotateChoice choice() const;
  // Shows `choice` without raising changed().
  void setChoice(const TRotateChoice& choice);

  void TrackBarAngleChange();
  void EditAngleChange();

  QLabel* LabelRotate;  // "Rotate:"
  QDoubleSpinBox* EditAngle;
  QSlider* TrackBarAngle;
  QCheckBox* CheckBoxHor;
  QCheckBox* CheckBoxVer;

 signals:
  // The user changed the angle or a flip.
  void changed();

 private:
  bool m_syncing = false;
};

}  // namespace pictaro
