/*
 * Implements the custom rotation dialog and the two helpers that carry out and caption its choice.
 * The angle lives in two widgets kept in step: the spin box in degrees and the track bar in
 * hundredths, with m_syncing stopping each from writing back to the other. choice() reads the
 * angle from the track bar, so the track bar is what counts. setImage keeps a reduced copy of the
 * image, and every change draws the preview again from a fresh copy of it.
 */
#include "editing/FormRotateCustom.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "imaging/ops/Geometry.h"
#include "widgets/ImageView.h"
#include "widgets/ViewReduce.h"

namespace pictaro {

namespace {

// 180.00 degrees counted in hundredths; the spin box range is this divided by 100.
constexpr int kMaxHundredths = 18000;
// A tick mark and a page step every 5 degrees.
constexpr int kMarkHundredths = 500;

}  // namespace

void IEApplyRotateChoice(TIEBitmap& bitmap, const TRotateChoice& choice, TRGB background) {
  // An angle of 0 skips the rotation, so a choice that only flips never resamples the picture; the
  // flips run after the turn.
  if (choice.angle != 0.0) IERotate(bitmap, choice.angle, true, ierFast, background);
  if (choice.flipHorizontal) IEFlip(bitmap, fdHorizontal);
  if (choice.flipVertical) IEFlip(bitmap, fdVertical);
}

std::string IERotateChoiceCaption(const TRotateChoice& choice) {
  std::string caption;
  // The separator goes in only once a part is already there, so a turn plus a vertical flip reads
  // "<rotate caption>, Flip vertical", and a choice that changes nothing gives an empty caption.
  auto add = [&caption](const std::string& part) { caption += (caption.empty() ? "" : ", ") + part; };
  if (choice.angle != 0.0) add(IERotateCaption(choice.angle));
  if (choice.flipHorizontal) add("Flip horizontal");
  if (choice.flipVertical) add("Flip vertical");
  return caption;
}

TFormRotateCustom::TFormRotateCustom(QWidget* parent, const TLangChanger* lang)
    : TEditDialog(parent, lang, QStringLiteral("rotate.htm"), false) {
  setObjectName(QStringLiteral("FormRotateCustom"));
  setWindowTitle(QStringLiteral("Rotate"));

  Label1 = new QLabel(QStringLiteral("Rotate:"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  EditAngle = new QDoubleSpinBox(this);
  EditAngle->setObjectName(QStringLiteral("EditAngle"));
  EditAngle->setDecimals(2);
  EditAngle->setRange(-kMaxHundredths / 100.0, kMaxHundredths / 100.0);
  EditAngle->setSingleStep(1.0);
  EditAngle->setAlignment(Qt::AlignRight);
  // The preview follows what is typed only once it is a number; a half-typed "-" changes nothing.
  EditAngle->setKeyboardTracking(true);
  Label1->setBuddy(EditAngle);

  TrackBarAngle = new QSlider(Qt::Horizontal, this);
  TrackBarAngle->setObjectName(QStringLiteral("TrackBarAngle"));
  TrackBarAngle->setRange(-kMaxHundredths, kMaxHundredths);
  TrackBarAngle->setTickInterval(kMarkHundredths);
  TrackBarAngle->setTickPosition(QSlider::TicksBelow);
  TrackBarAngle->setSingleStep(100);
  TrackBarAngle->setPageStep(kMarkHundredths);
  TrackBarAngle->setMinimumWidth(360);

  CheckBoxHor = new QCheckBox(QStringLiteral("Horizontally"), this);
  CheckBoxHor->setObjectName(QStringLiteral("CheckBoxHor"));
  CheckBoxVer = new QCheckBox(QStringLiteral("Vertically"), this);
  CheckBoxVer->setObjectName(QStringLiteral("CheckBoxVer"));

  Label2 = new QLabel(QStringLiteral("Preview:"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  ImageView1 = new TImageView(this);
  ImageView1->setObjectName(QStringLiteral("ImageView1"));
  ImageView1->setMinimumSize(kPreviewSide + 40, kPreviewSide + 40);

  auto* angle = new QGridLayout;
  angle->addWidget(Label1, 0, 0);
  angle->addWidget(EditAngle, 0, 1);
  angle->addWidget(TrackBarAngle, 1, 0, 1, 3);
  angle->setColumnStretch(2, 1);
  auto* flips = new QHBoxLayout;
  flips->addWidget(CheckBoxHor);
  flips->addWidget(CheckBoxVer);
  flips->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(angle);
  layout->addLayout(flips);
  layout->addWidget(Label2);
  layout->addWidget(ImageView1, 1);
  layout->addLayout(buttonRow());

  connect(TrackBarAngle, &QSlider::valueChanged, this, [this] { TrackBarAngleChange(); });
  connect(EditAngle, &QDoubleSpinBox::valueChanged, this, [this] { EditAngleChange(); });
  connect(CheckBoxHor, &QCheckBox::toggled, this, [this] { CheckBoxFlipClick(); });
  connect(CheckBoxVer, &QCheckBox::toggled, this, [this] { CheckBoxFlipClick(); });
}

void TFormRotateCustom::setImage(const TIEBitmap& image, TRGB background) {
  m_background = background;
  ImageView1->SetBackground(background);
  const int longer = std::max(image.Width(), image.Height());
  // A large image is scaled so its longer side is kPreviewSide: 4000×3000 becomes 320×240, and
  // max(1, …) keeps a 10000×10 strip at least 1 pixel tall instead of 0.
  if (longer <= kPreviewSide) {
    m_reduced = image.copy();
  } else {
    const double scale = double(kPreviewSide) / longer;
    m_reduced = IEReduceForView(image, std::max(1, int(std::lround(image.Width() * scale))),
                                std::max(1, int(std::lround(image.Height() * scale))));
  }
  updatePreview();
}

TRotateChoice TFormRotateCustom::choice() const {
  // Because the angle comes from the track bar, a typed angle counts only after rounding to
  // hundredths.
  return {TrackBarAngle->value() / 100.0, CheckBoxHor->isChecked(), CheckBoxVer->isChecked()};
}

void TFormRotateCustom::TrackBarAngleChange() {
  // The flag makes EditAngleChange ignore the value written here, so it does not set the track bar
  // again.
  if (!m_syncing) {
    m_syncing = true;
    EditAngle->setValue(TrackBarAngle->value() / 100.0);
    m_syncing = false;
  }
  updatePreview();
}

void TFormRotateCustom::EditAngleChange() {
  if (m_syncing) return;
  m_syncing = true;
  // Setting the track bar fires TrackBarAngleChange, which draws the preview, so this handler
  // draws nothing itself. If the rounded value is unchanged, no signal fires and the preview stays
  // as it is.
  TrackBarAngle->setValue(int(std::lround(EditAngle->value() * 100.0)));
  m_syncing = false;
}

void TFormRotateCustom::CheckBoxFlipClick() { updatePreview(); }

void TFormRotateCustom::updatePreview() {
  // Each redraw starts from the unturned reduced copy, so turns never pile up on top of one
  // another.
  TIEBitmap result = m_reduced.copy();
  IEApplyRotateChoice(result, choice(), m_background);
  *ImageView1->IEBitmap() = std::move(result);
  ImageView1->Update();
  // Fit runs after Update because a turn changes the size: 320×240 turned by 90 degrees becomes
  // 240×320.
  ImageView1->Fit();
}

}  // namespace pictaro
