/*
 * Builds the image-resize dialog: the current width and height shown read-only, new width and
 * height up-downs, percentage up-downs, and an aspect-ratio check box in a fixed-size grid. The
 * arithmetic that links the four up-downs lives in TResizeFields (Fields). Each user change goes
 * to Fields.changed with its field, and every position Fields computes comes back through the
 * writer into the matching up-down. setCurrentSize fills the current size and the fields. FormShow
 * hands that size again together with the check box state. The caller then reads the result from
 * newWidth() and newHeight().
 */
#include "editing/FormResizeIm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace pictaro {

namespace {

QLabel* label(QWidget* parent, const char* name, const char* text) {
  auto* l = new QLabel(QString::fromLatin1(text), parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

// The field is read-only, cannot take focus so tabbing skips it, and has a grey background so that
// it looks unlike the editable up-downs.
QLineEdit* readOnlyField(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::NoFocus);
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
  edit->setPalette(palette);
  return edit;
}

// Every up-down has the range TResizeFields allows and stops at its ends instead of wrapping. Its
// width fits seven digits plus 30 pixels.
QSpinBox* upDownField(QWidget* parent, const char* name, int step) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QString::fromLatin1(name));
  spin->setRange(TResizeFields::kMinPosition, TResizeFields::kMaxPosition);
  spin->setSingleStep(step);
  spin->setWrapping(false);
  spin->setAlignment(Qt::AlignRight);
  spin->setMinimumWidth(spin->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 30);
  return spin;
}

}  // namespace

TFormResizeIm::TFormResizeIm(QWidget* parent, const TLangChanger* lang)
    : TEditDialog(parent, lang, QStringLiteral("resize.htm"), true) {
  setObjectName(QStringLiteral("FormResizeIm"));
  setWindowTitle(QStringLiteral("Image Resize"));

  Label1 = label(this, "Label1", "Enter the new dimensions for this image :");
  Label2 = label(this, "Label2", "Current");
  Label3 = label(this, "Label3", "New");
  Label4 = label(this, "Label4", "Increase");
  Label5 = label(this, "Label5", "Width (pixels):");
  Label6 = label(this, "Label6", "Height (pixels):");
  Label7 = label(this, "Label7", "%");
  Label8 = label(this, "Label8", "%");
  EditWidthCur = readOnlyField(this, "EditWidthCur");
  EditHeightCur = readOnlyField(this, "EditHeightCur");
  // Pixel up-downs step by 100 and percentage up-downs by 10.
  UpDownWN = upDownField(this, "UpDownWN", 100);
  UpDownHN = upDownField(this, "UpDownHN", 100);
  UpDownWI = upDownField(this, "UpDownWI", 10);
  UpDownHI = upDownField(this, "UpDownHI", 10);
  // The height field shares this grid column, so it gets the same width.
  EditWidthCur->setMinimumWidth(UpDownWN->minimumWidth());
  CheckBoxMAR = new QCheckBox(QStringLiteral("Maintain Aspect Ratio"), this);
  CheckBoxMAR->setObjectName(QStringLiteral("CheckBoxMAR"));
  // setChecked emits no clicked signal, so Fields first learns this state from FormShow.
  CheckBoxMAR->setChecked(true);

  // The grid has headings in row 0 and width and height in rows 1 and 2. Its columns are caption,
  // current, new, percent and "%".
  auto* grid = new QGridLayout;
  grid->addWidget(Label2, 0, 1);
  grid->addWidget(Label3, 0, 2);
  grid->addWidget(Label4, 0, 3);
  grid->addWidget(Label5, 1, 0);
  grid->addWidget(EditWidthCur, 1, 1);
  grid->addWidget(UpDownWN, 1, 2);
  grid->addWidget(UpDownWI, 1, 3);
  grid->addWidget(Label7, 1, 4);
  grid->addWidget(Label6, 2, 0);
  grid->addWidget(EditHeightCur, 2, 1);
  grid->addWidget(UpDownHN, 2, 2);
  grid->addWidget(UpDownHI, 2, 3);
  grid->addWidget(Label8, 2, 4);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addLayout(grid);
  layout->addWidget(CheckBoxMAR, 0, Qt::AlignLeft);
  layout->addSpacing(6);
  layout->addLayout(buttonRow());
  // With a fixed size constraint the dialog always takes its layout's size and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Every position the fields' arithmetic computes goes into its up-down; the up-down's change
  // comes back through the field's handler, which then only stores it.
  Fields.setWriter([this](TResizeFields::TField field, int position) { upDown(field)->setValue(position); });
  connect(UpDownWN, &QSpinBox::valueChanged, this, [this] { EditWidthNewChange(); });
  connect(UpDownHN, &QSpinBox::valueChanged, this, [this] { EditHeightNewChange(); });
  connect(UpDownWI, &QSpinBox::valueChanged, this, [this] { EditWidthIncrChange(); });
  connect(UpDownHI, &QSpinBox::valueChanged, this, [this] { EditHeightIncrChange(); });
  // clicked fires only when the user clicks, not when the state is set from code.
  connect(CheckBoxMAR, &QCheckBox::clicked, this, [this] { CheckBoxMARClick(); });
}

QSpinBox* TFormResizeIm::upDown(TResizeFields::TField field) const {
  switch (field) {
    case TResizeFields::NewWidth: return UpDownWN;
    case TResizeFields::NewHeight: return UpDownHN;
    case TResizeFields::WidthPercent: return UpDownWI;
    // HeightPercent leaves the switch, so it maps to UpDownHI, and so would any other value.
    case TResizeFields::HeightPercent: break;
  }
  return UpDownHI;
}

void TFormResizeIm::setCurrentSize(int width, int height) {
  EditWidthCur->setText(QString::number(width));
  EditHeightCur->setText(QString::number(height));
  // The read-only texts keep the size that FormShow reads back later.
  Fields.fill(width, height);
}

int TFormResizeIm::newWidth() const { return UpDownWN->value(); }
int TFormResizeIm::newHeight() const { return UpDownHN->value(); }

void TFormResizeIm::FormShow() {
  // The current size is read back from the read-only texts, where text that is not a number gives
  // 0. The check box state goes along with it because its initial setting never reached Fields.
  Fields.show(EditWidthCur->text().toInt(), EditHeightCur->text().toInt(), CheckBoxMAR->isChecked());
  UpDownWN->setFocus();
  // Selecting the whole value lets the first keystroke replace it.
  UpDownWN->selectAll();
}

void TFormResizeIm::CheckBoxMARClick() { Fields.setKeepAspect(CheckBoxMAR->isChecked()); }
void TFormResizeIm::EditWidthNewChange() { Fields.changed(TResizeFields::NewWidth, UpDownWN->value()); }
void TFormResizeIm::EditHeightNewChange() { Fields.changed(TResizeFields::NewHeight, UpDownHN->value()); }
void TFormResizeIm::EditWidthIncrChange() { Fields.changed(TResizeFields::WidthPercent, UpDownWI->value()); }
void TFormResizeIm::EditHeightIncrChange() { Fields.changed(TResizeFields::HeightPercent, UpDownHI->value()); }

}  // namespace pictaro
