/*
 * Builds one option group per format (JPEG, PNG, TIFF, GIF, BMP), fills each control from the
 * given parameters, then shows only the groups whose bits are set in the format's registry entry
 * (DialogPages), or a "no options" label when none is. Every control exists whatever the format,
 * so apply writes back every field the dialog covers, and hidden groups return what they were
 * loaded with after the clamping and fallback done here. translateItems renders the TIFF combo's
 * texts by their position in kTiffChoices.
 */
#include "editing/SaveOptionsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "imaging/io/FormatRegistry.h"

namespace pictaro {

namespace {

// The TIFF codings the writer has, by the engine's compression values. The fax codings hold
// black-and-white images only; the writer falls back to LZW for anything else.
struct TiffChoice {
  const char* text;
  int value;
};
// The table's order is the combo's item order: translateItems relies on combo item i matching
// entry i here.
constexpr TiffChoice kTiffChoices[] = {
    {"Uncompressed", ioTIFF_UNCOMPRESSED},
    {"LZW", ioTIFF_LZW},
    {"Deflate (ZIP)", ioTIFF_DEFLATE},
    {"PackBits RLE", ioTIFF_PACKBITS},
    {"JPEG", ioTIFF_JPEG},
    {"CCITT Huffman", ioTIFF_CCITT1D},
    {"CCITT Group 3 Fax", ioTIFF_G3FAX1D},
    {"CCITT Group 3 Fax 2D", ioTIFF_G3FAX2D},
    {"CCITT Group 4 Fax", ioTIFF_G4FAX},
};

// Titled group box owned by `parent`, with its object name set and a minimum width so that every
// group lines up.
QGroupBox* group(QWidget* parent, const char* name, const char* title) {
  auto* box = new QGroupBox(QString::fromLatin1(title), parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setMinimumWidth(260);  // room for the longer translations
  return box;
}

// Sets the object name and returns the same pointer still typed as W, so a widget can be created,
// named and stored in one expression.
template <class W>
W* named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

}  // namespace

TSaveOptionsDialog::TSaveOptionsDialog(int formatId, const TIOParams& params, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint) {
  setObjectName(QStringLiteral("SaveOptions"));
  setWindowTitle(QStringLiteral("Save Options"));

  GroupJpeg = group(this, "GroupJpeg", "JPEG");
  EditJpegQuality = named(new QSpinBox(GroupJpeg), "EditJpegQuality");
  EditJpegQuality->setRange(1, 100);
  // A stored quality outside 1..100 is pulled to the nearest end (0 shows as 1, 120 as 100), so
  // apply may write back a different value than was passed in.
  EditJpegQuality->setValue(std::clamp(params.JPEG_Quality, 1, 100));
  auto* jpeg = new QFormLayout(GroupJpeg);
  jpeg->addRow(named(new QLabel(QStringLiteral("Quality:"), GroupJpeg), "LabelJpegQuality"), EditJpegQuality);

  GroupPng = group(this, "GroupPng", "PNG");
  EditPngCompression = named(new QSpinBox(GroupPng), "EditPngCompression");
  EditPngCompression->setRange(0, 9);
  EditPngCompression->setValue(std::clamp(params.PNG_Compression, 0, 9));
  CheckPngInterlaced = named(new QCheckBox(QStringLiteral("Interlaced"), GroupPng), "CheckPngInterlaced");
  CheckPngInterlaced->setChecked(params.PNG_Interlaced);
  auto* png = new QFormLayout(GroupPng);
  png->addRow(named(new QLabel(QStringLiteral("Compression (0-9):"), GroupPng), "LabelPngCompression"),
              EditPngCompression);
  png->addRow(CheckPngInterlaced);

  GroupTiff = group(this, "GroupTiff", "TIFF");
  ComboTiffCompression = named(new QComboBox(GroupTiff), "ComboTiffCompression");
  for (const TiffChoice& c : kTiffChoices) ComboTiffCompression->addItem(QString::fromLatin1(c.text), c.value);
  // Each item carries its compression value as item data; a stored value not in the table
  // (findData gives -1) selects the first item, Uncompressed.
  const int tiff = ComboTiffCompression->findData(params.TIFF_Compression);
  ComboTiffCompression->setCurrentIndex(tiff < 0 ? 0 : tiff);
  auto* tiffLayout = new QFormLayout(GroupTiff);
  tiffLayout->addRow(named(new QLabel(QStringLiteral("Compression:"), GroupTiff), "LabelTiffCompression"),
                     ComboTiffCompression);

  GroupGif = group(this, "GroupGif", "GIF");
  CheckGifInterlaced = named(new QCheckBox(QStringLiteral("Interlaced"), GroupGif), "CheckGifInterlaced");
  CheckGifInterlaced->setChecked(params.GIF_Interlaced);
  (new QVBoxLayout(GroupGif))->addWidget(CheckGifInterlaced);

  GroupBmp = group(this, "GroupBmp", "BMP");
  CheckBmpCompressed =
      named(new QCheckBox(QStringLiteral("RLE compression (256 colours and fewer)"), GroupBmp), "CheckBmpCompressed");
  // Only 1 counts as compressed; apply writes 1 or 0, so any other stored value comes back as 0.
  CheckBmpCompressed->setChecked(params.BMP_Compression == 1);
  (new QVBoxLayout(GroupBmp))->addWidget(CheckBmpCompressed);

  LabelNoOptions = named(new QLabel(QStringLiteral("This file type has no options."), this), "LabelNoOptions");

  // A format id with no registry entry gets no pages, so only the no-options label shows.
  const TIEFileFormatInfo* info = IEFileFormatGetInfo(formatId);
  const std::uint16_t pages = info ? info->DialogPages : 0;
  GroupJpeg->setVisible(pages & ppJPEG);
  GroupPng->setVisible(pages & ppPNG);
  GroupTiff->setVisible(pages & ppTIFF);
  GroupGif->setVisible(pages & ppGIF);
  GroupBmp->setVisible(pages & ppBMP);
  LabelNoOptions->setVisible(!(pages & (ppJPEG | ppPNG | ppTIFF | ppGIF | ppBMP)));

  ButtonOK = named(new QPushButton(QStringLiteral("OK"), this), "ButtonOK");
  ButtonOK->setDefault(true);
  ButtonCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "ButtonCancel");
  connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);

  auto* layout = new QVBoxLayout(this);
  for (QWidget* w :
       {static_cast<QWidget*>(GroupJpeg), static_cast<QWidget*>(GroupPng), static_cast<QWidget*>(GroupTiff),
        static_cast<QWidget*>(GroupGif), static_cast<QWidget*>(GroupBmp), static_cast<QWidget*>(LabelNoOptions)})
    layout->addWidget(w);
  layout->addLayout(buttons);
  // A fixed size makes the dialog take the size of the visible groups instead of keeping room for
  // the hidden ones.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The English text from the table is passed each time, so calling this again does not translate an
// already translated text.
void TSaveOptionsDialog::translateItems(const std::function<QString(const QString&)>& translate) {
  for (int i = 0; i < ComboTiffCompression->count(); ++i)
    ComboTiffCompression->setItemText(i, translate(QString::fromLatin1(kTiffChoices[i].text)));
}

// All six fields are written, visible group or not; the TIFF value comes from the selected item's
// data, not from its possibly translated text.
void TSaveOptionsDialog::apply(TIOParams& params) const {
  params.JPEG_Quality = EditJpegQuality->value();
  params.PNG_Compression = EditPngCompression->value();
  params.PNG_Interlaced = CheckPngInterlaced->isChecked();
  params.TIFF_Compression = ComboTiffCompression->currentData().toInt();
  params.GIF_Interlaced = CheckGifInterlaced->isChecked();
  params.BMP_Compression = CheckBmpCompressed->isChecked() ? 1 : 0;
}

}  // namespace pictaro
