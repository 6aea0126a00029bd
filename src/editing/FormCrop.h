#pragma once
// The crop dialog: a copy of the preview image in a view of its own, where the left button zooms
// in, the right one out, and dragging draws the rectangle to keep (ALT keeps the image's aspect
// ratio while drawing; the rectangle can be moved and sized). The line below the view follows
// the mouse in image pixels.

#include <optional>

#include "browse/Selection.h"
#include "editing/EditDialog.h"

class QLabel;
class QToolButton;

namespace pictaro {

class TIEBitmap;
class TImageView;

class TFormCrop : public TEditDialog {
  Q_OBJECT

 public:
  // `lang` translates the position line and the help button's failure messages; may be null.
  explicit TFormCrop(QWidget* parent = nullptr, const TLangChanger* lang = nullptr);

  // Shows a copy of `image` in the dialog's view, without a selection.
  void setImage(const TIEBitmap& image);
  // The rectangle drawn, right and bottom exclusive; none when nothing is selected.
  std::optional<TSelectRect> selectedRect() const;

  void FormShow() override;
  void ImageView1MouseMove(Qt::KeyboardModifiers shift, int x, int y);

  QLabel* Label1;  // "Select the area of the image you would like to maintain :"
  TImageView* ImageView1;
  QLabel* Label2;  // the position line
  QToolButton* SpeedButton1;

 private:
  QString positionText() const;
};

}  // namespace pictaro
