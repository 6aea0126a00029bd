/*
 * Builds the crop dialog from a label, a fixed-size view, a position line and a help button. The
 * view is put in rectangle selection mode with mouse zoom. The help button and position line are
 * added in front of the button row that TEditDialog supplies. setImage loads the picture into the
 * view. FormShow sets the view's ideal zoom and resets the position line, and each mouse move
 * rewrites that line in image pixels. selectedRect turns the view's inclusive selection corners
 * into a rectangle that ends after them, using toSelectRect.
 */
#include "editing/FormCrop.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/LangChanger.h"
#include "widgets/ImageView.h"

namespace pictaro {

namespace {

// The view's size in the dialog: room for a photo at a useful zoom, still inside a small screen.
constexpr int kViewWidth = 640;
constexpr int kViewHeight = 480;

}  // namespace

TFormCrop::TFormCrop(QWidget* parent, const TLangChanger* lang)
    : TEditDialog(parent, lang, QStringLiteral("crop.htm"), true) {
  setObjectName(QStringLiteral("FormCrop"));
  setWindowTitle(QStringLiteral("Crop Image"));

  Label1 = new QLabel(QStringLiteral("Select the area of the image you would like to maintain :"), this);
  Label1->setObjectName(QStringLiteral("Label1"));

  ImageView1 = new TImageView(this);
  ImageView1->setObjectName(QStringLiteral("ImageView1"));
  // The view keeps this size whatever the picture, so the fixed-size layout below gives the whole
  // dialog one size.
  ImageView1->setFixedSize(kViewWidth, kViewHeight);
  ImageView1->SetMouseZoom(true);
  ImageView1->SetSelectionMode(TImageView::smRectangle);

  Label2 = new QLabel(QStringLiteral("Position:"), this);
  Label2->setObjectName(QStringLiteral("Label2"));

  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setAutoRaise(true);
  SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
  SpeedButton1->setToolTip(
      QStringLiteral("Zoom : the left click zoom-in the image, otherwise right click zoom-out.\n"
                     "Select : click and move mouse to select the rectangle. \n"
                     "Pressing ALT the selection maintains aspect ratio.\n"
                     "You can move the selection."));

  // The help button goes in at index 0 and the position line at index 1, so both stand left of the
  // base dialog's buttons. The stretch of 1 lets the line take the free width, so the buttons do
  // not shift as its text grows.
  QHBoxLayout* bottom = buttonRow();
  bottom->insertWidget(0, SpeedButton1);
  bottom->insertWidget(1, Label2, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(ImageView1);
  layout->addLayout(bottom);
  // The dialog takes its layout's size hint and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(ImageView1, &TImageView::ImageMouseMove, this,
          [this](Qt::KeyboardModifiers shift, int x, int y) { ImageView1MouseMove(shift, x, y); });
}

void TFormCrop::setImage(const TIEBitmap& image) {
  // The view is cleared before the new bitmap is assigned, so nothing of the previous picture is
  // left when the dialog is reused.
  ImageView1->Clear();
  ImageView1->AssignBitmap(image);
}

std::optional<TSelectRect> TFormCrop::selectedRect() const {
  // Without a selection there is no rectangle; callers then have nothing to crop.
  if (!ImageView1->Selected()) return std::nullopt;
  // The view reports the last selected column and row; the rectangle ends after them.
  return toSelectRect(
      TCropFrame{ImageView1->GetSelX1(), ImageView1->GetSelY1(), ImageView1->GetSelX2(), ImageView1->GetSelY2()});
}

QString TFormCrop::positionText() const {
  const QString english = QStringLiteral("Position");
  // Translated in this dialog's context when a translator was given; otherwise the English word is
  // used.
  return lang() ? lang()->translate(TLangChanger::contextOf(this), english) : english;
}

void TFormCrop::FormShow() {
  // Each showing starts at the view's ideal zoom, and the position line drops coordinates left
  // from an earlier showing.
  ImageView1->SetZoom(ImageView1->GetIdealZoom());
  Label2->setText(positionText() + QLatin1Char(':'));
}

void TFormCrop::ImageView1MouseMove(Qt::KeyboardModifiers, int x, int y) {
  // The mouse reports view coordinates. XScr2Bmp and YScr2Bmp turn them into image pixels, so the
  // numbers stay right at any zoom or scroll. The modifier keys are ignored.
  Label2->setText(positionText() +
                  QStringLiteral(": X=%1, Y=%2").arg(ImageView1->XScr2Bmp(x)).arg(ImageView1->YScr2Bmp(y)));
}

}  // namespace pictaro
