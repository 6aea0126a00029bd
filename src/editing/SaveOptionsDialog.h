#pragma once
// The save options of one file format, opened by the save dialog's "Advanced" button: JPEG
// quality; PNG compression and interlace; TIFF compression; GIF interlace; BMP compression.
// It edits a copy of the image's parameters and writes the options back only on OK.
// Interface thread only.

#include <QDialog>
#include <functional>

#include "imaging/IOParams.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace pictaro {

class TSaveOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  // Shows the group of `formatId` (by its registry entry's option pages) filled from `params`.
  TSaveOptionsDialog(int formatId, const TIOParams& params, QWidget* parent = nullptr);

  // The options as the controls show them, written into `params` (nothing else is touched).
  void apply(TIOParams& params) const;
  // The compression names are texts of their own (messages); the form translation leaves
  // list items alone.
  void translateItems(const std::function<QString(const QString&)>& translate);

  QGroupBox* GroupJpeg;
  QSpinBox* EditJpegQuality;
  QGroupBox* GroupPng;
  QSpinBox* EditPngCompression;
  QCheckBox* CheckPngInterlaced;
  QGroupBox* GroupTiff;
  QComboBox* ComboTiffCompression;
  QGroupBox* GroupGif;
  QCheckBox* CheckGifInterlaced;
  QGroupBox* GroupBmp;
  QCheckBox* CheckBmpCompressed;
  QLabel* LabelNoOptions;
  QPushButton* ButtonOK;
  QPushButton* ButtonCancel;
};

}  // namespace pictaro
