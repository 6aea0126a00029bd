#pragma once
// The preview dialog of the colour and effect commands ("Previews"): the source and the result
// side by side at the same zoom and position, one tab per page of the requested set, and the
// buttons Preview, Reset, "<<" (the result becomes the source, so that effects stack), OK and
// Cancel. While "Lock Preview" is checked the result follows every change of a control; else
// Preview computes it. The panes show a copy of the source reduced to the pane's size, computed
// by TPreviewRenderer away from the interface thread; OK's work on the full source is the
// caller's (fullResult()).
//
// Interface thread only.

#include <memory>
#include <vector>

#include "editing/EditDialog.h"
#include "editing/PreviewPages.h"
#include "imaging/IEBitmap.h"

class QCheckBox;
class QLabel;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace pictaro {

class TImageView;
class TPreviewPageRotate;
class TPreviewRenderer;

class TFormPreviews : public TEditDialog {
  Q_OBJECT

 public:
  // The longer side of the reduced copy the panes show.
  static constexpr int kPreviewSide = 480;

  // `pages`: the tabs, in the members' order; `lang` may be null.
  TFormPreviews(TPreviewEffects pages, QWidget* parent = nullptr, const TLangChanger* lang = nullptr);
  ~TFormPreviews() override;

  // The image the dialog works on (copied): the preview's region.
  void setSource(const TIEBitmap& source);
  // The source as it stands now, results moved back with "<<" included.
  const TIEBitmap& source() const { return m_source; }
  TPreviewEffect currentPage() const;
  TPreviewValues values() const;
  // The current page's operations on a copy of the whole source: what OK hands to the image.
  // Any thread, while the dialog is not changed.
  TIEBitmap fullResult() const;
  // True when the result pane still waits for a computation.
  bool previewPending() const;
  // The colour of the corners a turn uncovers (the preview's background); Rotate's value.
  void setBackground(TRGB color);

  void BtnPreviewClick();
  void BtnResetClick();
  void BtnCopyResultClick();
  void CheckBoxLockPreviewClick();
  void PageControl1Change();
  void controlChange();

  QLabel* LabelSource;  // "Source:"
  QLabel* LabelResult;  // "Result:"
  TImageView* ImageViewSource;
  TImageView* ImageViewResult;
  QTabWidget* PageControl1;
  QPushButton* BtnPreview;
  QPushButton* BtnReset;
  QPushButton* BtnCopyResult;  // "<<"
  QCheckBox* CheckBoxLockPreview;

  // Contrast
  QSlider* TrackBarContrast;
  QSpinBox* EditContrast;
  QSlider* TrackBarBrightness;
  QSpinBox* EditBrightness;
  // HSV
  QSlider* TrackBarHSVHue;
  QSpinBox* EditHSVHue;
  QSlider* TrackBarHSVSat;
  QSpinBox* EditHSVSat;
  QSlider* TrackBarHSVVal;
  QSpinBox* EditHSVVal;
  // The source's mean colour, and that colour as the HSV values change it.
  QLabel* LabelHSVBase;  // "Base color:"
  QLabel* ShapeHSVBase;
  QLabel* LabelHSVNew;  // "New color:"
  QLabel* ShapeHSVNew;
  // HSL
  QSlider* TrackBarHSLHue;
  QSpinBox* EditHSLHue;
  QSlider* TrackBarHSLSat;
  QSpinBox* EditHSLSat;
  QSlider* TrackBarHSLLum;
  QSpinBox* EditHSLLum;
  // RGB
  QSlider* TrackBarRed;
  QSpinBox* EditRed;
  QSlider* TrackBarGreen;
  QSpinBox* EditGreen;
  QSlider* TrackBarBlue;
  QSpinBox* EditBlue;
  // Gamma Correction
  QSlider* TrackBarGamma;
  QSpinBox* EditGamma;
  QCheckBox* CheckBoxGammaRed;
  QCheckBox* CheckBoxGammaGreen;
  QCheckBox* CheckBoxGammaBlue;
  // Sharpen
  QSlider* TrackBarSharpenAmplitude;
  QSpinBox* EditSharpenAmplitude;
  QSlider* TrackBarSharpenWindow;
  QSpinBox* EditSharpenWindow;
  // Rotate
  TPreviewPageRotate* PageRotate;

 signals:
  // The result pane shows a new result.
  void resultShown();

 private:
  struct PageTab {
    TPreviewEffect page;
    QWidget* tab;
  };
  QWidget* addPage(const char* tabName);
  // A labelled track bar with its number field, kept equal, on `tab`'s grid row `row`.
  void addSlider(QWidget* tab, int row, const char* caption, const char* name, int min, int max, int start,
                 QSlider*& slider, QSpinBox*& edit);
  void writeValues(const TPreviewValues& values);
  void sourceChanged();
  void showResult(std::shared_ptr<TIEBitmap> result);
  void showHSVColors();
  void syncViews();
  // After a result of another size than the last (Rotate): both panes at one zoom again.
  void refitPanes();

  std::vector<PageTab> m_pages;
  TIEBitmap m_original;
  TIEBitmap m_source;
  std::shared_ptr<const TIEBitmap> m_reduced;
  // Every page's start values, with the mean colour of the source as it stands now (for Contrast).
  TPreviewValues m_startValues;
  bool m_writing = false;
  bool m_syncing = false;
  std::unique_ptr<TPreviewRenderer> m_renderer;
};

}  // namespace pictaro
