#pragma once
// The custom rotation dialog: an angle from -180.00 to 180.00 degrees, typed or set with the
// track bar (in hundredths), the flips "Horizontally" and "Vertically", and a live preview of the
// result. The preview turns a reduced copy of the image, so moving the track bar never waits for
// a large photo.

#include <string>

#include "editing/EditDialog.h"
#include "imaging/IEBitmap.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QSlider;

namespace pictaro {

class TImageView;

// What the dialog asks for: the angle in degrees (positive turns counter-clockwise), then the
// flips, in this order.
struct TRotateChoice {
  double angle = 0.0;
  bool flipHorizontal = false;
  bool flipVertical = false;
  bool changesNothing() const { return angle == 0.0 && !flipHorizontal && !flipVertical; }
};

// The choice carried out on a bitmap: the antialiased shear rotation (`ierFast`) on `background`, then
// the flips.
void IEApplyRotateChoice(TIEBitmap& bitmap, const TRotateChoice& choice, TRGB background);
// The undo caption of the whole choice: Rotate's own ("Rotate 90") when it only turns, followed
// by "Flip horizontal" and "Flip vertical" for the flips, so that the record says all it did.
std::string IERotateChoiceCaption(const TRotateChoice& choice);

class TFormRotateCustom : public TEditDialog {
  Q_OBJECT

 public:
  // The longer side of the reduced copy the preview turns.
  static constexpr int kPreviewSide = 320;

  // `lang` translates the help button's failure messages; may be null.
  explicit TFormRotateCustom(QWidget* parent = nullptr, const TLangChanger* lang = nullptr);

  // The image to preview and the colour the corners uncovered by the rotation take.
  void setImage(const TIEBitmap& image, TRGB background);
  TRotateChoice choice() const;

  void TrackBarAngleChange();
  void EditAngleChange();
  void CheckBoxFlipClick();

  QLabel* Label1;  // "Rotate:"
  QDoubleSpinBox* EditAngle;
  QSlider* TrackBarAngle;
  QCheckBox* CheckBoxHor;
  QCheckBox* CheckBoxVer;
  QLabel* Label2;  // "Preview:"
  TImageView* ImageView1;

 private:
  void updatePreview();

  TIEBitmap m_reduced;
  TRGB m_background{160, 160, 160};
  bool m_syncing = false;
};

}  // namespace pictaro
