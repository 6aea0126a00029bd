/*
 * Drives the preview dialog's FFT page. The click handlers change the gray flag or the list of
 * cleared rectangles held by the frequency view, and each change goes through spectrumOutdated.
 * That function queues at most one computeSpectrum per event-loop turn while the page is visible;
 * while it is hidden it leaves the work for showEvent. computeSpectrum takes a new number from the
 * shared generation counter and runs the transform on a one-thread pool. The result returns
 * through a queued call to deliver, which drops any picture whose generation has been overtaken.
 * hideEvent and the destructor advance the same counter and request a stop on the running
 * progress.
 */
#include "editing/PreviewPageFFT.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <utility>

#include "editing/FftFrequencyView.h"
#include "imaging/ops/Fft.h"
#include "widgets/ThreadPriority.h"

namespace pictaro {

namespace {

// The spectrum of `source` as the view shows it: at most kPictureSide on its longer side. None
// for a picture the filter leaves alone (not 24-bit).
TIEBitmap spectrumPicture(const TIEBitmap& source, bool grayScale, const std::vector<TIEFftRect>& cleared) {
  TIEBitmap spectrum;
  IEFftSpectrum(source, grayScale, cleared, spectrum);
  // The spectrum is scaled so its longer side is kPictureSide, keeping the aspect ratio. A 4000 x
  // 3000 spectrum gives scale 0.256 and asks for 1024 x 768. The std::max(1, ...) keeps a very
  // thin one valid: 5000 x 2 would round its height from 0.41 to 0, so 1 is used instead.
  const int longer = std::max(spectrum.Width(), spectrum.Height());
  if (longer <= TPreviewPageFFT::kPictureSide) return spectrum;
  const double scale = double(TPreviewPageFFT::kPictureSide) / longer;
  return IEReduceByMaximum(spectrum, std::max(1, int(std::lround(spectrum.Width() * scale))),
                           std::max(1, int(std::lround(spectrum.Height() * scale))));
}

}  // namespace

TPreviewPageFFT::TPreviewPageFFT(QWidget* parent) : QWidget(parent) {
  // One job at a time. An older job still queued behind the running one returns at its generation
  // check without working.
  m_workers.setMaxThreadCount(1);
  SpectrumFFT = new TFftFrequencyView(this);
  LabelFFTHint = new QLabel(QStringLiteral("Drag a rectangle over a bright spot, then press Clear."), this);
  LabelFFTHint->setWordWrap(true);
  CheckBoxFFTGray = new QCheckBox(QStringLiteral("Gray scale"), this);
  CheckBoxFFTGray->setChecked(true);
  BtnFFTClear = new QPushButton(QStringLiteral("Clear"), this);
  BtnFFTReset = new QPushButton(QStringLiteral("Reset"), this);
  // Without auto-default, the dialog's Enter key never presses these page buttons.
  for (QPushButton* b : {BtnFFTClear, BtnFFTReset}) b->setAutoDefault(false);
  LabelFFTWorking = new QLabel(QStringLiteral("Computing the spectrum ..."), this);
  for (auto [widget, name] : {std::pair<QWidget*, const char*>{SpectrumFFT, "SpectrumFFT"},
                              {LabelFFTHint, "LabelFFTHint"},
                              {CheckBoxFFTGray, "CheckBoxFFTGray"},
                              {BtnFFTClear, "BtnFFTClear"},
                              {BtnFFTReset, "BtnFFTReset"},
                              {LabelFFTWorking, "LabelFFTWorking"}})
    widget->setObjectName(QString::fromLatin1(name));
  // Showing and hiding it moves nothing else.
  QSizePolicy keep = LabelFFTWorking->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  LabelFFTWorking->setSizePolicy(keep);
  LabelFFTWorking->hide();

  // The dialog stretches row 4 of its pages' grids: the spectrum spans the rows, the controls
  // stand in the column beside it.
  auto* grid = new QGridLayout(this);
  grid->addWidget(SpectrumFFT, 0, 0, 5, 1);
  grid->addWidget(CheckBoxFFTGray, 0, 1);
  grid->addWidget(BtnFFTClear, 1, 1);
  grid->addWidget(BtnFFTReset, 2, 1);
  grid->addWidget(LabelFFTWorking, 3, 1);
  // Row 4 takes the dialog's extra height; AlignTop keeps the hint under the buttons instead of
  // centring it in that row.
  grid->addWidget(LabelFFTHint, 4, 1, Qt::AlignTop);
  grid->setColumnStretch(0, 1);
  // A wrapping hint cannot widen the control column; column 0 keeps all extra width for the
  // spectrum.
  LabelFFTHint->setMaximumWidth(200);
  updateButtons();

  // The buttons follow the view's marked rectangle, whether it is dragged or cleared.
  connect(SpectrumFFT, &TFftFrequencyView::markedChanged, this, [this] { updateButtons(); });
  connect(BtnFFTClear, &QPushButton::clicked, this, [this] { BtnFFTClearClick(); });
  connect(BtnFFTReset, &QPushButton::clicked, this, [this] { BtnFFTResetClick(); });
  connect(CheckBoxFFTGray, &QCheckBox::clicked, this, [this] { CheckBoxFFTGrayClick(); });
}

TPreviewPageFFT::~TPreviewPageFFT() {
  // The order matters. Advancing the counter makes a job that has not started return at once. The
  // stop request ends the running one early. waitForDone then blocks until no job can reach
  // `this`.
  m_generation->fetch_add(1);
  if (m_progress) m_progress->requestStop();
  m_workers.waitForDone();
}

void TPreviewPageFFT::setSource(const TIEBitmap* source) {
  m_source = source;
  // The next computation copies the new source. The marked rectangle belonged to the old spectrum
  // and is dropped, but the cleared list is kept.
  m_snapshot.reset();
  SpectrumFFT->clearMarked();
  spectrumOutdated();
}

void TPreviewPageFFT::readValues(TPreviewValues& v) const {
  v.fftGrayScale = CheckBoxFFTGray->isChecked();
  v.fftCleared = SpectrumFFT->cleared();
  // Records the size the rectangles are measured in. IEApplyPreviewPage moves them to the
  // processed bitmap's size; 0 (no source) makes it use them unchanged.
  v.fftWidth = m_source ? m_source->Width() : 0;
  v.fftHeight = m_source ? m_source->Height() : 0;
}

void TPreviewPageFFT::writeValues(const TPreviewValues& v) {
  // The comparison must run before the setters overwrite the widgets. Writing back the values just
  // read then restarts no computation. writeValues never emits changed.
  const bool same = v.fftGrayScale == CheckBoxFFTGray->isChecked() && v.fftCleared == SpectrumFFT->cleared();
  CheckBoxFFTGray->setChecked(v.fftGrayScale);
  SpectrumFFT->setCleared(v.fftCleared);
  SpectrumFFT->clearMarked();
  updateButtons();
  if (!same) spectrumOutdated();
}

void TPreviewPageFFT::BtnFFTClearClick() {
  if (!SpectrumFFT->hasMarked()) return;
  std::vector<TIEFftRect> cleared = SpectrumFFT->cleared();
  // Appended with no duplicate check. The view is then told the whole new list.
  cleared.push_back(SpectrumFFT->marked());
  SpectrumFFT->setCleared(cleared);
  SpectrumFFT->clearMarked();
  updateButtons();
  spectrumOutdated();
  emit changed();
}

void TPreviewPageFFT::BtnFFTResetClick() {
  // The mark is always dropped. Only a non-empty list makes a real change, so only that case
  // recomputes and emits changed.
  SpectrumFFT->clearMarked();
  if (SpectrumFFT->cleared().empty()) return;
  SpectrumFFT->setCleared({});
  updateButtons();
  spectrumOutdated();
  emit changed();
}

void TPreviewPageFFT::CheckBoxFFTGrayClick() {
  spectrumOutdated();
  emit changed();
}

void TPreviewPageFFT::updateButtons() {
  BtnFFTClear->setEnabled(SpectrumFFT->hasMarked());
  // Reset is enabled whenever it would drop something: a cleared rectangle or just a mark.
  BtnFFTReset->setEnabled(!SpectrumFFT->cleared().empty() || SpectrumFFT->hasMarked());
}

void TPreviewPageFFT::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A change made while hidden only set m_outdated. The computation starts here directly rather
  // than through the queue.
  if (m_outdated) computeSpectrum();
}

// Hidden (another tab, or the dialog closing while OK works on the whole picture): a spectrum
// still computing is stopped rather than left to take a core, and made again when the page shows.
void TPreviewPageFFT::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (!m_busy) return;
  m_generation->fetch_add(1);
  if (m_progress) m_progress->requestStop();
  // m_outdated makes showEvent compute the stopped spectrum again.
  m_busy = false;
  m_outdated = true;
  LabelFFTWorking->hide();
}

void TPreviewPageFFT::spectrumOutdated() {
  m_outdated = true;
  m_generation->fetch_add(1);  // a computation under way is of no use now
  // Hidden pages do no work. m_outdated stays set for showEvent, and m_busy false makes
  // spectrumPending report nothing pending.
  if (!isVisible()) {
    m_busy = false;
    LabelFFTWorking->hide();
    return;
  }
  m_busy = true;
  LabelFFTWorking->show();
  // Several changes in one go (a new source and its values) make one computation.
  if (m_scheduled) return;
  m_scheduled = true;
  // The queued call checks the state again. Between queuing and running, the page may have been
  // hidden or showEvent may have computed already.
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_scheduled = false;
        if (m_outdated && isVisible()) computeSpectrum();
      },
      Qt::QueuedConnection);
}

void TPreviewPageFFT::computeSpectrum() {
  m_outdated = false;
  // The counter advances again, so this job owns a number of its own. With the counter at 7,
  // fetch_add returns 7 and this job is 8. Any later change moves the counter past 8, and both the
  // job and deliver then skip.
  const quint64 generation = m_generation->fetch_add(1) + 1;
  // No source or an empty one starts no job. The view gets an empty picture of size 0 x 0.
  if (!m_source || m_source->empty()) {
    m_busy = false;
    LabelFFTWorking->hide();
    SpectrumFFT->setSpectrum(TIEBitmap(), 0, 0);
    return;
  }
  m_busy = true;
  LabelFFTWorking->show();
  // One copy per source. The job holds its own shared_ptr, so the copy lives on even if setSource
  // resets m_snapshot meanwhile.
  if (!m_snapshot) m_snapshot = std::make_shared<const TIEBitmap>(m_source->copy());
  if (m_progress) m_progress->requestStop();
  m_progress = std::make_shared<TIEProgress>();
  // Everything is captured by value on the interface thread, so the worker reads no widget.
  // `latest` is the shared counter itself and stays valid even after the page is gone.
  m_workers.start([this, latest = m_generation, generation, source = m_snapshot, progress = m_progress,
                   gray = CheckBoxFFTGray->isChecked(), cleared = SpectrumFFT->cleared()] {
    if (latest->load() != generation) return;
    SetCurrentThreadNice(kPreviewReadNice);
    std::shared_ptr<TIEBitmap> picture;
    try {
      TIEProgressScope scope(*progress);
      picture = std::make_shared<TIEBitmap>(spectrumPicture(*source, gray, cleared));
    } catch (const IEStopped&) {
      return;  // overtaken, or the dialog closes: nobody waits for this picture
    } catch (...) {
      picture = std::make_shared<TIEBitmap>();  // no memory for the transform: no spectrum
    }
    // The source's size, not the picture's, goes to the view, because the rectangles are kept in
    // the source spectrum's pixels.
    const int w = source->Width(), h = source->Height();
    QMetaObject::invokeMethod(
        this, [this, generation, picture, w, h] { deliver(generation, picture, w, h); }, Qt::QueuedConnection);
  });
}

void TPreviewPageFFT::deliver(quint64 generation, std::shared_ptr<TIEBitmap> picture, int width, int height) {
  // An overtaken picture is dropped. m_busy and the working label stay as they are for the newer
  // computation.
  if (generation != m_generation->load()) return;
  m_busy = false;
  LabelFFTWorking->hide();
  SpectrumFFT->setSpectrum(*picture, width, height);
  emit spectrumShown();
}

}  // namespace pictaro
