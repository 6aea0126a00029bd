#pragma once
// The preview dialog's page "FFT": the spectrum of the dialog's source, on which the user drags a
// rectangle over the frequencies to remove; "Clear" adds the marked rectangle to the cleared ones
// (their frequencies, and their mirrors', become zero in the result and black in the spectrum),
// "Reset" empties that list, and "Gray scale" (checked at the start) filters the gray version of
// the picture. The rectangles are kept in the pixels of the source's own spectrum.
//
// The spectrum of a large picture takes a while: it is computed on a worker below the interface
// thread's priority, only while the page is shown, and again when the source, the cleared
// rectangles or "Gray scale" change; meanwhile "Computing the spectrum ..." shows and the last
// spectrum stays. Only the newest computation's picture is shown.
//
// Interface thread only; the destructor waits for a computation still running.

#include <QThreadPool>
#include <QWidget>
#include <atomic>
#include <memory>

#include "editing/PreviewPages.h"
#include "imaging/IEBitmap.h"
#include "imaging/Progress.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace pictaro {

class TFftFrequencyView;

class TPreviewPageFFT : public QWidget {
  Q_OBJECT

 public:
  // The longer side of the spectrum's picture the worker hands to the view.
  static constexpr int kPictureSide = 1024;

  explicit TPreviewPageFFT(QWidget* parent = nullptr);
  ~TPreviewPageFFT() override;

  // The picture the page works on. It is read (copied) when the spectrum is computed, so it must
  // live as long as the page; call again whenever it changes.
  void setSource(const TIEBitmap* source);
  // The page's values: the gray flag, the cleared rectangles and the spectrum's size.
  void readValues(TPreviewValues& values) const;
  void writeValues(const TPreviewValues& values);
  bool spectrumPending() const { return m_busy; }

  void BtnFFTClearClick();
  void BtnFFTResetClick();
  void CheckBoxFFTGrayClick();

  TFftFrequencyView* SpectrumFFT;
  QLabel* LabelFFTHint;
  QCheckBox* CheckBoxFFTGray;  // "Gray scale"
  QPushButton* BtnFFTClear;    // "Clear"
  QPushButton* BtnFFTReset;    // "Reset"
  QLabel* LabelFFTWorking;     // "Computing the spectrum ..."

 signals:
  // The values changed: a rectangle cleared, the list emptied, the gray flag turned.
  void changed();
  // The view shows a newly computed spectrum.
  void spectrumShown();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void spectrumOutdated();
  void computeSpectrum();
  void deliver(quint64 generation, std::shared_ptr<TIEBitmap> picture, int width, int height);
  void updateButtons();

  const TIEBitmap* m_source = nullptr;
  // One copy of the source for every computation until the source changes, so that a toggle or
  // a Clear does not copy a large picture on the interface thread each time.
  std::shared_ptr<const TIEBitmap> m_snapshot;
  // The running computation's progress: a newer one, or closing the dialog, stops it.
  std::shared_ptr<TIEProgress> m_progress;
  bool m_outdated = true;
  bool m_busy = false;
  bool m_scheduled = false;
  // The computation whose picture is still wanted; read by the worker to skip overtaken ones.
  std::shared_ptr<std::atomic<quint64>> m_generation = std::make_shared<std::atomic<quint64>>(0);
  // Last member: it waits for a computation still running before the rest goes.
  QThreadPool m_workers;
};

}  // namespace pictaro
