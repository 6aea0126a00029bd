#pragma once
// The preview dialog of the colour and effect commands ("Previews"): the source and the result
// side by side at the same zoom and position, one tab per page of the requested set, and the
// buttons Preview, Reset, "<<" (the result becomes the source, so that effects stack), OK and
// Cancel. While "Lock Preview" is checked (as it is at the start) the result follows every
// change of a control; else Preview computes it. The panes show a copy of the source reduced to
// fit the result pane in device pixels (never enlarged), made again once a resize of the dialog
// has settled; the result is computed from it by TPreviewRenderer away from the interface
// thread, with the page's pixel-measured values scaled to it, and "Working ..." shows beside the
// result pane while a computation takes a moment. OK's work on the full source is the caller's
// (fullResult()).
//
// Interface thread only.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "editing/EditDialog.h"
#include "editing/PreviewPages.h"
#include "imaging/IEBitmap.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTimer;

namespace pictaro {

class TImageView;
class TPreviewPageEqualize;
class TPreviewPageFFT;
class TPreviewPageRotate;
class TPreviewPageUserFilter;
class TPreviewRenderer;
class TPreviewPageBumpMap;
class TPreviewPageLens;
class TPreviewPageWave;

class TFormPreviews : public TEditDialog {
  Q_OBJECT

 public:
  // How long a computation of the result pane runs before "Working ..." shows, and how long a
  // resize must rest before the reduced copy is made again to the pane's new size.
  static constexpr int kWorkingDelayMs = 150;
  static constexpr int kResizeSettleMs = 200;

  // `pages`: the tabs, in the members' order; `lang` may be null.
  TFormPreviews(TPreviewEffects pages, QWidget* parent = nullptr, const TLangChanger* lang = nullptr);
  ~TFormPreviews() override;

  // The image the dialog works on: the preview's region.
  void setSource(TIEBitmap source);
  // The source as it stands now, results moved back with "<<" included.
  const TIEBitmap& source() const { return m_source; }
  // The source handed over once the dialog has closed (it is left empty).
  TIEBitmap takeSource() { return std::move(m_source); }
  // How "<<" runs the current page on the whole source: the image with the page run on it, or
  // none when the user cancelled. Without one it runs here, on the interface thread; the
  // program's command hands over its worker with the progress box.
  using FullApply = std::function<std::optional<TIEBitmap>(TPreviewEffect, const TPreviewValues&, TIEBitmap)>;
  void setFullApply(FullApply apply) { m_fullApply = std::move(apply); }
  TPreviewEffect currentPage() const;
  TPreviewValues values() const;
  // The current page's operations on a copy of the whole source: what OK hands to the image.
  // Any thread, while the dialog is not changed.
  TIEBitmap fullResult() const;
  // True when the result pane still waits for a computation.
  bool previewPending() const;
  // The reduced copy's size over the source's (1 when not reduced): the scale the page's
  // pixel-measured values are taken to for the panes.
  double previewScale() const;
  // The worker that computes the result pane.
  TPreviewRenderer& renderer() { return *m_renderer; }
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
  // Beside "Result:" while a computation of the pane takes a moment: "Working ..." and how far
  // it has come.
  QLabel* LabelWorking;
  QProgressBar* ProgressPreview;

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
  // FFT: the page with its spectrum view and controls.
  TPreviewPageFFT* PageFFT;
  // Rotate
  TPreviewPageRotate* PageRotate;
  // User filter: the kernel, divisor, presets and filter files live on the page itself.
  TPreviewPageUserFilter* PageUserFilter;
  // Morph filters
  QLabel* LabelMorphFilter;  // "Filter:"
  QComboBox* ComboBoxMorphFilter;
  QSlider* TrackBarMorphWindow;
  QSpinBox* EditMorphWindow;
  // Bump map, Lens, Wave: each page is its tab, with its controls (PreviewPageDistort.h).
  TPreviewPageBumpMap* TabBumpMap;
  TPreviewPageLens* TabLens;
  TPreviewPageWave* TabWave;
  // Equalization
  TPreviewPageEqualize* PageEqualize;

 signals:
  // The result pane shows a new result.
  void resultShown();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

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
  // The size the reduced copy takes in the result pane as it is laid out now.
  QSize reducedSize() const;
  // Makes the reduced copy again when its size should change (or always, with `force`), shows
  // it in both panes and computes the result again when the pane showed one.
  void reduceToPane(bool force);
  void showWorking();
  void hideWorking();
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
  // The result pane shows a computed result (not the reduced source as it is).
  bool m_showsResult = false;
  QTimer* m_resizeTimer;
  QTimer* m_workingTimer;
  FullApply m_fullApply;
  std::unique_ptr<TPreviewRenderer> m_renderer;
};

}  // namespace pictaro
