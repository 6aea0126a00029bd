#pragma once
// The resize dialog: the current size (read-only), the new size and the size in percent, each
// number field with its up-down (one spin box, named after the up-down), and "Maintain Aspect
// Ratio". The arithmetic is TResizeFields'; the dialog mirrors its positions into the spin boxes.

#include "editing/EditDialog.h"
#include "editing/ResizeFields.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace pictaro {

class TFormResizeIm : public TEditDialog {
  Q_OBJECT

 public:
  // `lang` translates the help button's failure messages; may be null.
  explicit TFormResizeIm(QWidget* parent = nullptr, const TLangChanger* lang = nullptr);

  // Fills the read-only fields with the current size and the others with it and 100 %, without
  // recomputing anything.
  void setCurrentSize(int width, int height);
  // The size asked for: the positions of the new-size up-downs.
  int newWidth() const;
  int newHeight() const;

  void FormShow() override;
  void CheckBoxMARClick();
  void EditWidthNewChange();
  void EditHeightNewChange();
  void EditWidthIncrChange();
  void EditHeightIncrChange();

  TResizeFields Fields;

  QLabel* Label1;  // "Enter the new dimensions for this image :"
  QLabel* Label2;  // "Current"
  QLabel* Label3;  // "New"
  QLabel* Label4;  // "Increase"
  QLabel* Label5;  // "Width (pixels):"
  QLabel* Label6;  // "Height (pixels):"
  QLabel* Label7;  // "%"
  QLabel* Label8;  // "%"
  QLineEdit* EditWidthCur;
  QLineEdit* EditHeightCur;
  QSpinBox* UpDownWN;
  QSpinBox* UpDownHN;
  QSpinBox* UpDownWI;
  QSpinBox* UpDownHI;
  QCheckBox* CheckBoxMAR;

 private:
  QSpinBox* upDown(TResizeFields::TField field) const;
};

}  // namespace pictaro
