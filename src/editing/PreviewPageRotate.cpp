/*
 * Keeps a rotation angle and two flip choices in step for the preview dialog. The slider holds the
 * angle in hundredths, and the spin box mirrors it in degrees. m_syncing stops the two
 * valueChanged handlers from feeding each other. changed comes only from the slider and the flip
 * boxes, so a typed angle raises it once, through the slider.
 */
#include "editing/PreviewPageRotate.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

namespace pictaro {

TPreviewPageRotate::TPreviewPageRotate(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TabRotate"));
  LabelRotate = new QLabel(QStringLiteral("Rotate:"), this);
  LabelRotate->setObjectName(QStringLiteral("LabelRotate"));
  EditAngle = new QDoubleSpinBox(this);
  EditAngle->setObjectName(QStringLiteral("EditAngle"));
  EditAngle->setDecimals(2);
  EditAngle->setRange(IERotateHundredthsToAngle(-kRotateMaxHundredths),
                      IERotateHundredthsToAngle(kRotateMaxHundredths));
  // Both steps are one degree: 1.0 here, and 100 hundredths on the slider below.
  EditAngle->setSingleStep(1.0);
  EditAngle->setAlignment(Qt::AlignRight);
  LabelRotate->setBuddy(EditAngle);

  TrackBarAngle = new QSlider(Qt::Horizontal, this);
  TrackBarAngle->setObjectName(QStringLiteral("TrackBarAngle"));
  // The slider works in whole hundredths, so an angle with more precision than two decimals cannot
  // be stored.
  TrackBarAngle->setRange(-kRotateMaxHundredths, kRotateMaxHundredths);
  TrackBarAngle->setTickInterval(kRotateMarkHundredths);
  TrackBarAngle->setTickPosition(QSlider::TicksBelow);
  TrackBarAngle->setSingleStep(100);
  // Page Up and Page Down jump one tick mark.
  TrackBarAngle->setPageStep(kRotateMarkHundredths);

  CheckBoxHor = new QCheckBox(QStringLiteral("Horizontally"), this);
  CheckBoxHor->setObjectName(QStringLiteral("CheckBoxHor"));
  CheckBoxVer = new QCheckBox(QStringLiteral("Vertically"), this);
  CheckBoxVer->setObjectName(QStringLiteral("CheckBoxVer"));

  auto* grid = new QGridLayout(this);
  grid->addWidget(LabelRotate, 0, 0);
  grid->addWidget(TrackBarAngle, 0, 1);
  grid->addWidget(EditAngle, 0, 2);
  grid->addWidget(CheckBoxHor, 1, 1, Qt::AlignLeft);
  grid->addWidget(CheckBoxVer, 2, 1, Qt::AlignLeft);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(3, 1);

  // The lambdas drop the signal's argument; each handler reads the widgets itself.
  connect(TrackBarAngle, &QSlider::valueChanged, this, [this] { TrackBarAngleChange(); });
  connect(EditAngle, &QDoubleSpinBox::valueChanged, this, [this] { EditAngleChange(); });
  connect(CheckBoxHor, &QCheckBox::toggled, this, &TPreviewPageRotate::changed);
  connect(CheckBoxVer, &QCheckBox::toggled, this, &TPreviewPageRotate::changed);
}

TRotateChoice TPreviewPageRotate::choice() const {
  // The angle is read from the slider, so the choice is always a whole number of hundredths.
  return {IERotateHundredthsToAngle(TrackBarAngle->value()), CheckBoxHor->isChecked(), CheckBoxVer->isChecked()};
}

void TPreviewPageRotate::setChoice(const TRotateChoice& choice) {
  // Blocks only the page's own signals. The child widgets still signal, so the spin box is still
  // synced, but changed() from TrackBarAngleChange is swallowed.
  const QSignalBlocker blockSelf(this);
  TrackBarAngle->setValue(IERotateAngleToHundredths(choice.angle));
  CheckBoxHor->setChecked(choice.flipHorizontal);
  CheckBoxVer->setChecked(choice.flipVertical);
}

// The track bar holds the angle; the field shows it, and a typed angle moves the track bar to
// the nearest hundredth.
void TPreviewPageRotate::TrackBarAngleChange() {
  // Typing 12.34 runs EditAngleChange, which sets m_syncing and moves the slider to 1234. This
  // handler then leaves the field alone and just emits changed.
  if (!m_syncing) {
    m_syncing = true;
    EditAngle->setValue(IERotateHundredthsToAngle(TrackBarAngle->value()));
    m_syncing = false;
  }
  emit changed();
}

void TPreviewPageRotate::EditAngleChange() {
  // The field was set from the slider, which already holds the value, so nothing is written back.
  if (m_syncing) return;
  m_syncing = true;
  TrackBarAngle->setValue(IERotateAngleToHundredths(EditAngle->value()));
  m_syncing = false;
}

}  // namespace pictaro
