/*
 * Implements the previews dialog: a source pane and a result pane above a set of effect tabs, with
 * a background renderer for the current tab's effect. setSource keeps m_original for Reset and a
 * working m_source. sourceChanged derives the start values from m_source and makes m_reduced, a
 * copy scaled to fit the result pane, which both panes show. A control change (ignored while
 * writeValues sets the controls) redraws the HSV swatches and, with Lock Preview on, sends a
 * render request through BtnPreviewClick; showResult puts the answer in the result pane. "<<"
 * applies the page at full size to m_source. The two panes scroll and zoom together, guarded by
 * m_syncing.
 */
#include "editing/FormPreviews.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "editing/PreviewPageEqualize.h"
#include "editing/PreviewPageFFT.h"
#include "editing/PreviewPageRotate.h"
#include "editing/PreviewPageUserFilter.h"
#include "editing/PreviewPageDistort.h"
#include "editing/PreviewRenderer.h"
#include "shell/LangChanger.h"
#include "widgets/ImageView.h"
#include "widgets/ViewReduce.h"

namespace pictaro {

namespace {

// Tabs are built and shown in this order, and only pages that IEBuiltPreviewPages reports are
// built at all.
constexpr TPreviewEffect kPageOrder[] = {peContrast, peHSV,  peHSL,   peRGB,    peUserFilt, peEqualize, peBumpMap,
                                         peLens,     peWave, peMorph, peRotate, peFFT,      peGamma,    peSharpen};

// Sets the object name and returns the widget, so a widget can be created, named and stored in one
// expression.
template <class T>
T* named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// A swatch that shows a colour and names it.
QLabel* colorBox(QWidget* parent, const char* name) {
  auto* box = named(new QLabel(parent), name);
  box->setMinimumSize(96, 24);
  box->setAlignment(Qt::AlignCenter);
  box->setFrameShape(QFrame::Box);
  return box;
}

// Shows the colour's "#rrggbb" name on its own background. The ink is chosen by lightness: for (0,
// 0, 128) the lightness is (128 + 0) / 2 = 64, below 128, so the text is white.
void showColor(QLabel* box, TRGB c) {
  const QColor color(c.r, c.g, c.b);
  box->setText(color.name());
  const char* ink = color.lightness() < 128 ? "white" : "black";
  box->setStyleSheet(QStringLiteral("background: %1; color: %2").arg(color.name(), QLatin1String(ink)));
}

// The scroll position of `to` that shows the place `from` shows at `value`: pictures of one size
// scroll alike; one of another size (a turned result) is centred on the same point, as a turn
// keeps the picture's centre where it was.
int matchingScroll(const QScrollBar* from, const QScrollBar* to, int value) {
  // Shifts by half the difference of the two ranges. With from's maximum 200, to's maximum 300 and
  // a value of 50, the result is 50 + 100 / 2 = 100. Equal maxima give the same value.
  return value + (to->maximum() - from->maximum()) / 2;
}

TImageView* pane(QWidget* parent, const char* name) {
  auto* view = named(new TImageView(parent), name);
  view->SetMouseZoom(true);
  // Panes zoom with the mouse and never shrink below 320 x 240.
  view->setMinimumSize(320, 240);
  return view;
}

}  // namespace

TFormPreviews::TFormPreviews(TPreviewEffects pages, QWidget* parent, const TLangChanger* lang)
    : TEditDialog(parent, lang, QStringLiteral("previews.htm"), false),
      m_renderer(std::make_unique<TPreviewRenderer>()) {
  setObjectName(QStringLiteral("FormPreviews"));
  setWindowTitle(QStringLiteral("Previews"));
  setSizeGripEnabled(true);

  LabelSource = named(new QLabel(QStringLiteral("Source:"), this), "LabelSource");
  LabelResult = named(new QLabel(QStringLiteral("Result:"), this), "LabelResult");
  ImageViewSource = pane(this, "ImageViewSource");
  ImageViewResult = pane(this, "ImageViewResult");
  PageControl1 = named(new QTabWidget(this), "PageControl1");

  BtnPreview = named(new QPushButton(QStringLiteral("Preview"), this), "BtnPreview");
  BtnReset = named(new QPushButton(QStringLiteral("Reset"), this), "BtnReset");
  BtnCopyResult = named(new QPushButton(QStringLiteral("<<"), this), "BtnCopyResult");
  BtnCopyResult->setToolTip(QStringLiteral("Copy Result to Source"));
  for (QPushButton* b : {BtnPreview, BtnReset, BtnCopyResult}) b->setAutoDefault(false);
  CheckBoxLockPreview = named(new QCheckBox(QStringLiteral("Lock Preview"), this), "CheckBoxLockPreview");
  CheckBoxLockPreview->setToolTip(
      QStringLiteral("Automatically updates your preview with the changes you have selected"));
  // The result follows the hand from the start; unchecked, Preview updates it.
  CheckBoxLockPreview->setChecked(true);
  LabelWorking = named(new QLabel(QStringLiteral("Working ..."), this), "LabelWorking");
  ProgressPreview = named(new QProgressBar(this), "ProgressPreview");
  ProgressPreview->setRange(0, 100);
  ProgressPreview->setMaximumWidth(120);
  // The bar is limited to the label's height, so showing it does not make the heading row taller.
  ProgressPreview->setMaximumHeight(LabelWorking->sizeHint().height());
  ProgressPreview->setTextVisible(false);
  // Hidden but keeping their room, so that the panes do not move when they show.
  for (QWidget* w : std::initializer_list<QWidget*>{LabelWorking, ProgressPreview}) {
    QSizePolicy keep = w->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    w->setSizePolicy(keep);
    w->hide();
  }
  // The resize timer is restarted by every resize event, so the pane copy is remade only once
  // resizing has paused for kResizeSettleMs.
  m_resizeTimer = new QTimer(this);
  m_resizeTimer->setSingleShot(true);
  m_resizeTimer->setInterval(kResizeSettleMs);
  // The working indicator appears only when a computation is still running after kWorkingDelayMs,
  // so short renders show nothing.
  m_workingTimer = new QTimer(this);
  m_workingTimer->setSingleShot(true);
  m_workingTimer->setInterval(kWorkingDelayMs);

  // Every page's controls exist, so that values() reads them whatever the set; only the requested
  // pages get a tab.
  for (TPreviewEffect page : kPageOrder) {
    if (!IEBuiltPreviewPages().contains(page)) continue;
    QWidget* tab = nullptr;
    switch (page) {
      case peContrast:
        tab = addPage("TabContrast");
        addSlider(tab, 0, "Contrast", "Contrast", -100, 100, 0, TrackBarContrast, EditContrast);
        addSlider(tab, 1, "Brightness", "Brightness", -100, 100, 0, TrackBarBrightness, EditBrightness);
        break;
      case peHSV:
        tab = addPage("TabHSV");
        addSlider(tab, 0, "Hue", "HSVHue", -180, 180, 0, TrackBarHSVHue, EditHSVHue);
        addSlider(tab, 1, "Saturation", "HSVSat", -100, 100, 0, TrackBarHSVSat, EditHSVSat);
        addSlider(tab, 2, "Value", "HSVVal", -100, 100, 0, TrackBarHSVVal, EditHSVVal);
        {
          auto* colors = new QHBoxLayout;
          LabelHSVBase = named(new QLabel(QStringLiteral("Base color:"), tab), "LabelHSVBase");
          ShapeHSVBase = colorBox(tab, "ShapeHSVBase");
          LabelHSVNew = named(new QLabel(QStringLiteral("New color:"), tab), "LabelHSVNew");
          ShapeHSVNew = colorBox(tab, "ShapeHSVNew");
          for (QWidget* w : std::initializer_list<QWidget*>{LabelHSVBase, ShapeHSVBase, LabelHSVNew, ShapeHSVNew})
            colors->addWidget(w);
          colors->addStretch();
          // The swatch row goes in grid row 3 across all three columns, under the three sliders.
          static_cast<QGridLayout*>(tab->layout())->addLayout(colors, 3, 0, 1, 3);
        }
        break;
      case peHSL:
        tab = addPage("TabHSL");
        addSlider(tab, 0, "Hue", "HSLHue", -180, 180, 0, TrackBarHSLHue, EditHSLHue);
        addSlider(tab, 1, "Saturation", "HSLSat", -100, 100, 0, TrackBarHSLSat, EditHSLSat);
        addSlider(tab, 2, "Luminosity", "HSLLum", -100, 100, 0, TrackBarHSLLum, EditHSLLum);
        break;
      case peRGB:
        tab = addPage("TabRGB");
        addSlider(tab, 0, "Red", "Red", -255, 255, 0, TrackBarRed, EditRed);
        addSlider(tab, 1, "Green", "Green", -255, 255, 0, TrackBarGreen, EditGreen);
        addSlider(tab, 2, "Blue", "Blue", -255, 255, 0, TrackBarBlue, EditBlue);
        break;
      case peGamma: {
        tab = addPage("TabGamma");
        // Gamma, sharpen and morph start from m_startValues, not from zero like the signed
        // sliders.
        addSlider(tab, 0, "Gamma", "Gamma", 1, 100, m_startValues.gammaPosition, TrackBarGamma, EditGamma);
        auto* channels = new QHBoxLayout;
        CheckBoxGammaRed = named(new QCheckBox(QStringLiteral("Red"), tab), "CheckBoxGammaRed");
        CheckBoxGammaGreen = named(new QCheckBox(QStringLiteral("Green"), tab), "CheckBoxGammaGreen");
        CheckBoxGammaBlue = named(new QCheckBox(QStringLiteral("Blue"), tab), "CheckBoxGammaBlue");
        for (QCheckBox* box : {CheckBoxGammaRed, CheckBoxGammaGreen, CheckBoxGammaBlue}) {
          // All three channels start checked. Toggling any box counts as a control change.
          box->setChecked(true);
          channels->addWidget(box);
          connect(box, &QCheckBox::toggled, this, [this] { controlChange(); });
        }
        channels->addStretch();
        // The channel boxes take grid row 1, under the single slider.
        static_cast<QGridLayout*>(tab->layout())->addLayout(channels, 1, 0, 1, 3);
        break;
      }
      case peSharpen:
        tab = addPage("TabSharpen");
        addSlider(tab, 0, "Amplitude", "SharpenAmplitude", 1, 50, m_startValues.sharpenAmplitude,
                  TrackBarSharpenAmplitude, EditSharpenAmplitude);
        addSlider(tab, 1, "Window size", "SharpenWindow", 1, 64, m_startValues.sharpenWindow, TrackBarSharpenWindow,
                  EditSharpenWindow);
        break;
      case peFFT:
        tab = PageFFT = named(new TPreviewPageFFT(this), "TabFFT");
        connect(PageFFT, &TPreviewPageFFT::changed, this, [this] { controlChange(); });
        break;
      case peRotate:
        tab = PageRotate = new TPreviewPageRotate(this);
        connect(PageRotate, &TPreviewPageRotate::changed, this, [this] { controlChange(); });
        break;
      case peUserFilt:
        tab = addPage("TabUserFilter");
        // The user filter page sits inside a plain grid tab and spans its three columns, so the
        // row stretch below still applies.
        PageUserFilter = new TPreviewPageUserFilter(tab, lang);
        static_cast<QGridLayout*>(tab->layout())->addWidget(PageUserFilter, 0, 0, 1, 3);
        connect(PageUserFilter, &TPreviewPageUserFilter::changed, this, [this] { controlChange(); });
        break;
      case peMorph: {
        tab = addPage("TabMorph");
        LabelMorphFilter = named(new QLabel(QStringLiteral("Filter:"), tab), "LabelMorphFilter");
        ComboBoxMorphFilter = named(new QComboBox(tab), "ComboBoxMorphFilter");
        // The filter's number is the item's index.
        for (const char* item : {"Maximum", "Minimum", "Opening", "Closing"})
          ComboBoxMorphFilter->addItem(lang
                                           ? lang->translate(QStringLiteral("TFormPreviews"), QString::fromLatin1(item))
                                           : QString::fromLatin1(item));
        ComboBoxMorphFilter->setCurrentIndex(m_startValues.morphFilter);
        LabelMorphFilter->setBuddy(ComboBoxMorphFilter);
        auto* grid = static_cast<QGridLayout*>(tab->layout());
        grid->addWidget(LabelMorphFilter, 0, 0);
        grid->addWidget(ComboBoxMorphFilter, 0, 1, Qt::AlignLeft);
        // Row 1, because row 0 holds the filter combo box.
        addSlider(tab, 1, "Window size:", "MorphWindow", 1, 64, m_startValues.morphWindow, TrackBarMorphWindow,
                  EditMorphWindow);
        connect(ComboBoxMorphFilter, &QComboBox::currentIndexChanged, this, [this] { controlChange(); });
        break;
      }
      case peBumpMap:
        tab = TabBumpMap = named(new TPreviewPageBumpMap(this, lang), "TabBumpMap");
        connect(TabBumpMap, &TPreviewPageBumpMap::changed, this, [this] { controlChange(); });
        break;
      case peLens:
        tab = TabLens = named(new TPreviewPageLens(this), "TabLens");
        // The lens page is given the source pane and the address of m_source, so m_source must
        // stay a member for the dialog's whole life.
        TabLens->watchSourcePane(ImageViewSource, &m_source);
        connect(TabLens, &TPreviewPageLens::changed, this, [this] { controlChange(); });
        break;
      case peWave:
        tab = TabWave = named(new TPreviewPageWave(this), "TabWave");
        connect(TabWave, &TPreviewPageWave::changed, this, [this] { controlChange(); });
        break;
      case peEqualize:
        tab = PageEqualize = new TPreviewPageEqualize(this);
        connect(PageEqualize, &TPreviewPageEqualize::changed, this, [this] { controlChange(); });
        break;
      default: break;
    }
    // Every page's layout is taken to be a QGridLayout here. The stretch on row 4 pushes the
    // controls to the top of the tab.
    static_cast<QGridLayout*>(tab->layout())->setRowStretch(4, 1);
    // peAll shows every built page. A page not asked for is hidden, but its controls stay for
    // values() and writeValues().
    if (pages.contains(page) || pages.contains(peAll)) {
      PageControl1->addTab(tab, QString::fromLatin1(IEPreviewPageCaption(page)));
      // Tabs are added in the same order as m_pages, so tab index i is m_pages[i]; currentPage()
      // depends on this.
      m_pages.push_back({page, tab});
    } else {
      tab->hide();
    }
  }

  auto* views = new QGridLayout;
  views->addWidget(LabelSource, 0, 0);
  auto* resultHead = new QHBoxLayout;
  resultHead->addWidget(LabelResult);
  resultHead->addStretch();
  resultHead->addWidget(LabelWorking);
  resultHead->addWidget(ProgressPreview);
  // The working label and bar sit at the right of the result's heading, away from the panes.
  views->addLayout(resultHead, 0, 1);
  views->addWidget(ImageViewSource, 1, 0);
  views->addWidget(ImageViewResult, 1, 1);
  views->setRowStretch(1, 1);

  auto* previewRow = new QHBoxLayout;
  previewRow->addWidget(BtnCopyResult);
  previewRow->addWidget(CheckBoxLockPreview);
  previewRow->addStretch();
  previewRow->addWidget(BtnPreview);
  previewRow->addWidget(BtnReset);

  auto* layout = new QVBoxLayout(this);
  // The panes take all extra height; the tabs and buttons keep their natural height.
  layout->addLayout(views, 1);
  layout->addLayout(previewRow);
  layout->addWidget(PageControl1);
  layout->addLayout(buttonRow());
  resize(760, 620);

  syncViews();
  connect(BtnPreview, &QPushButton::clicked, this, [this] { BtnPreviewClick(); });
  connect(BtnReset, &QPushButton::clicked, this, [this] { BtnResetClick(); });
  connect(BtnCopyResult, &QPushButton::clicked, this, [this] { BtnCopyResultClick(); });
  connect(CheckBoxLockPreview, &QCheckBox::toggled, this, [this] { CheckBoxLockPreviewClick(); });
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
  // Ctrl+Tab and Ctrl+Shift+Tab turn the pages from whatever control has the keyboard: a list box
  // would otherwise take the Tab as a letter to search for, and the tab widget never sees it.
  auto turnPage = [this](int step) {
    const int count = PageControl1->count();
    // Wraps around in both directions: with 3 pages, current 0 and step -1, (0 - 1 + 3) % 3 = 2.
    // With one page or none there is nothing to turn to.
    if (count > 1) PageControl1->setCurrentIndex((PageControl1->currentIndex() + step + count) % count);
  };
  connect(new QShortcut(QKeySequence::NextChild, this), &QShortcut::activated, this, [turnPage] { turnPage(1); });
  connect(new QShortcut(QKeySequence::PreviousChild, this), &QShortcut::activated, this, [turnPage] { turnPage(-1); });
  // The renderer's results come back through this connection and are shown by showResult.
  connect(m_renderer.get(), &TPreviewRenderer::rendered, this,
          [this](std::shared_ptr<TIEBitmap> result) { showResult(std::move(result)); });
  // A non-forced reduction skips the work when the pane's size gives the same copy size as before.
  connect(m_resizeTimer, &QTimer::timeout, this, [this] { reduceToPane(false); });
  connect(m_workingTimer, &QTimer::timeout, this, [this] { showWorking(); });
}

// Defined here, where TPreviewRenderer's definition is included, so m_renderer can delete it.
TFormPreviews::~TFormPreviews() = default;

QWidget* TFormPreviews::addPage(const char* tabName) {
  auto* tab = named(new QWidget(this), tabName);
  auto* grid = new QGridLayout(tab);
  // Column 1 holds the sliders and takes the free width; the caption and spin box columns keep
  // their size.
  grid->setColumnStretch(1, 1);
  return tab;
}

void TFormPreviews::addSlider(QWidget* tab, int row, const char* caption, const char* name, int min, int max, int start,
                              QSlider*& slider, QSpinBox*& edit) {
  // The three widgets are named from one stem: "Contrast" gives LabelContrast, TrackBarContrast
  // and EditContrast.
  auto* label = named(new QLabel(QString::fromLatin1(caption), tab), (std::string("Label") + name).c_str());
  slider = named(new QSlider(Qt::Horizontal, tab), (std::string("TrackBar") + name).c_str());
  edit = named(new QSpinBox(tab), (std::string("Edit") + name).c_str());
  slider->setRange(min, max);
  edit->setRange(min, max);
  slider->setValue(start);
  edit->setValue(start);
  // A page step is a twentieth of the range, at least 1: 200 / 20 = 10 for contrast, 49 / 20 = 2
  // for sharpen amplitude, 63 / 20 = 3 for the window sizes.
  slider->setPageStep(std::max(1, (max - min) / 20));
  edit->setAlignment(Qt::AlignRight);
  label->setBuddy(edit);
  auto* grid = static_cast<QGridLayout*>(tab->layout());
  grid->addWidget(label, row, 0);
  grid->addWidget(slider, row, 1);
  grid->addWidget(edit, row, 2);
  QSlider* s = slider;
  QSpinBox* e = edit;
  // Only the slider reports changes. A spin box edit moves the slider, and the slider's signal
  // writes the same value back to the spin box, which does not signal again. controlChange
  // therefore runs once per change.
  connect(s, &QSlider::valueChanged, this, [this, e](int v) {
    e->setValue(v);
    controlChange();
  });
  connect(e, &QSpinBox::valueChanged, this, [s](int v) { s->setValue(v); });
}

void TFormPreviews::syncViews() {
  // Scrolling one pane scrolls the other to the same place (matchingScroll).
  auto follow = [this](QScrollBar* from, QScrollBar* to) {
    connect(from, &QScrollBar::valueChanged, this, [this, from, to](int v) {
      // Each pair of bars is linked both ways. The flag stops the follower's own change from
      // scrolling the leader back.
      if (m_syncing) return;
      m_syncing = true;
      to->setValue(matchingScroll(from, to, v));
      m_syncing = false;
    });
  };
  follow(ImageViewSource->horizontalScrollBar(), ImageViewResult->horizontalScrollBar());
  follow(ImageViewResult->horizontalScrollBar(), ImageViewSource->horizontalScrollBar());
  follow(ImageViewSource->verticalScrollBar(), ImageViewResult->verticalScrollBar());
  follow(ImageViewResult->verticalScrollBar(), ImageViewSource->verticalScrollBar());
  // A zoom by the mouse in one pane (made before the view reports it) is taken over by the other.
  auto zoomed = [this](TImageView* from, TImageView* to) {
    // The flag is held for the whole takeover, so the scroll bars set here do not set off the
    // follow links.
    auto take = [this, from, to] {
      m_syncing = true;
      to->SetZoom(from->Zoom());
      for (auto bar : {&QAbstractScrollArea::horizontalScrollBar, &QAbstractScrollArea::verticalScrollBar})
        (to->*bar)()->setValue(matchingScroll((from->*bar)(), (to->*bar)(), (from->*bar)()->value()));
      m_syncing = false;
    };
    connect(from, &TImageView::ZoomIn, this, take);
    connect(from, &TImageView::ZoomOut, this, take);
  };
  zoomed(ImageViewSource, ImageViewResult);
  zoomed(ImageViewResult, ImageViewSource);
}

void TFormPreviews::setSource(TIEBitmap source) {
  // m_original stays untouched for Reset, while m_source is the copy that "<<" changes.
  m_original = std::move(source);
  m_source = m_original.copy();
  sourceChanged();
  // Setting the controls resets every page and, through m_writing, starts no render.
  writeValues(m_startValues);
  showHSVColors();
  // Both panes start with the whole picture in view.
  ImageViewSource->Fit();
  ImageViewResult->Fit();
}

void TFormPreviews::sourceChanged() {
  // The start values depend on the picture: the contrast mean and the distortion start both come
  // from m_source. They must be set before any writeValues(m_startValues) call.
  IESetContrastMean(m_startValues, m_source);
  IESetDistortStart(m_startValues, m_source.Width(), m_source.Height());
  // The equalize page gets the picture itself, while the FFT page gets the address of m_source.
  PageEqualize->setSource(m_source);
  PageFFT->setSource(&m_source);
  // Cleared before the forced reduction, so reduceToPane shows the new copy without asking for a
  // result of the old one.
  m_showsResult = false;
  reduceToPane(true);
}

QSize TFormPreviews::reducedSize() const {
  const int w = m_source.Width(), h = m_source.Height();
  // An empty source gives an empty size.
  if (w <= 0 || h <= 0) return {};
  // The pane's inside in device pixels; a fitted image needs no scroll bars.
  const QSize pane = ImageViewResult->contentsRect().size() * ImageViewResult->devicePixelRatioF();
  // The scale never goes above 1, so a small picture is never enlarged. Example: a 4000 x 3000
  // source in a 600 x 400 pane gives min(1, 0.15, 0.1333) = 0.1333, which is 533 x 400.
  const double scale = std::min({1.0, double(std::max(1, pane.width())) / w, double(std::max(1, pane.height())) / h});
  return {std::max(1, int(std::lround(w * scale))), std::max(1, int(std::lround(h * scale)))};
}

void TFormPreviews::reduceToPane(bool force) {
  // Without a source there is nothing to reduce.
  if (m_source.empty()) return;
  const QSize size = reducedSize();
  // An unforced call with an unchanged size keeps the current copy and any result shown.
  if (!force && m_reduced && QSize(m_reduced->Width(), m_reduced->Height()) == size) return;
  // A render still running on the old copy is cancelled, and its working indicator goes with it.
  m_renderer->cancel();
  hideWorking();
  // When the pane holds the whole picture, a plain copy avoids resampling.
  if (size == QSize(m_source.Width(), m_source.Height()))
    m_reduced = std::make_shared<const TIEBitmap>(m_source.copy());
  else
    m_reduced = std::make_shared<const TIEBitmap>(IEReduceForView(m_source, size.width(), size.height()));
  // Both panes show the new copy, so the result pane shows the unchanged picture until a result
  // arrives.
  ImageViewSource->AssignBitmap(*m_reduced);
  ImageViewResult->AssignBitmap(*m_reduced);
  ImageViewSource->Fit();
  ImageViewResult->Fit();
  // A result computed on the old copy is computed again on the new one.
  if (m_showsResult) BtnPreviewClick();
  // Stays false until showResult delivers the new result, even when one was just requested.
  m_showsResult = false;
}

double TFormPreviews::previewScale() const {
  // Before any copy exists, values pass through unscaled.
  if (!m_reduced || m_source.empty()) return 1.0;
  // Along the longer side, where the rounding weighs least.
  return m_source.Width() >= m_source.Height() ? double(m_reduced->Width()) / m_source.Width()
                                               : double(m_reduced->Height()) / m_source.Height();
}

void TFormPreviews::resizeEvent(QResizeEvent* event) {
  TEditDialog::resizeEvent(event);
  // The timer is restarted only while the dialog is visible; the copy made when it is shown covers
  // earlier resizes.
  if (isVisible()) m_resizeTimer->start();
}

void TFormPreviews::showEvent(QShowEvent* event) {
  TEditDialog::showEvent(event);
  // Laid out now: the copy takes the pane's real size.
  reduceToPane(false);
}

void TFormPreviews::showWorking() {
  // The delay ran out after the computation ended, so nothing needs showing.
  if (!m_renderer->busy()) {
    hideWorking();
    return;
  }
  // The bar shows the renderer's progress at this moment.
  ProgressPreview->setValue(m_renderer->percent());
  LabelWorking->show();
  ProgressPreview->show();
  // While it shows, the bar follows the computation.
  m_workingTimer->start(100);
}

void TFormPreviews::hideWorking() {
  m_workingTimer->stop();
  // The interval goes back to the first delay, because showWorking switched the timer to 100 ms
  // polling.
  m_workingTimer->setInterval(kWorkingDelayMs);
  LabelWorking->hide();
  ProgressPreview->hide();
}

TPreviewEffect TFormPreviews::currentPage() const {
  const int index = PageControl1->currentIndex();
  // With no tab, or an index outside m_pages, the page is peAll.
  return index >= 0 && index < int(m_pages.size()) ? m_pages[index].page : peAll;
}

TPreviewValues TFormPreviews::values() const {
  // Starting from the start values keeps the fields that no control holds, such as the means and
  // the rotation background.
  TPreviewValues v = m_startValues;
  v.contrast = TrackBarContrast->value();
  v.brightness = TrackBarBrightness->value();
  v.hsvHue = TrackBarHSVHue->value();
  v.hsvSaturation = TrackBarHSVSat->value();
  v.hsvValue = TrackBarHSVVal->value();
  v.hslHue = TrackBarHSLHue->value();
  v.hslSaturation = TrackBarHSLSat->value();
  v.hslLuminosity = TrackBarHSLLum->value();
  v.red = TrackBarRed->value();
  v.green = TrackBarGreen->value();
  v.blue = TrackBarBlue->value();
  v.gammaPosition = TrackBarGamma->value();
  v.gammaRed = CheckBoxGammaRed->isChecked();
  v.gammaGreen = CheckBoxGammaGreen->isChecked();
  v.gammaBlue = CheckBoxGammaBlue->isChecked();
  v.sharpenAmplitude = TrackBarSharpenAmplitude->value();
  v.sharpenWindow = TrackBarSharpenWindow->value();
  // The composite pages fill in their own fields of the same structure.
  PageFFT->readValues(v);
  v.rotate = PageRotate->choice();
  v.userFilter = PageUserFilter->filter();
  v.morphFilter = ComboBoxMorphFilter->currentIndex();
  v.morphWindow = TrackBarMorphWindow->value();
  TabBumpMap->read(v);
  TabLens->read(v);
  TabWave->read(v);
  PageEqualize->readValues(v);
  return v;
}

void TFormPreviews::writeValues(const TPreviewValues& v) {
  // While the flag is set, each control's change signal reaches controlChange and returns at once,
  // so writing every control starts no render.
  m_writing = true;
  TrackBarContrast->setValue(v.contrast);
  TrackBarBrightness->setValue(v.brightness);
  TrackBarHSVHue->setValue(v.hsvHue);
  TrackBarHSVSat->setValue(v.hsvSaturation);
  TrackBarHSVVal->setValue(v.hsvValue);
  TrackBarHSLHue->setValue(v.hslHue);
  TrackBarHSLSat->setValue(v.hslSaturation);
  TrackBarHSLLum->setValue(v.hslLuminosity);
  TrackBarRed->setValue(v.red);
  TrackBarGreen->setValue(v.green);
  TrackBarBlue->setValue(v.blue);
  TrackBarGamma->setValue(v.gammaPosition);
  CheckBoxGammaRed->setChecked(v.gammaRed);
  CheckBoxGammaGreen->setChecked(v.gammaGreen);
  CheckBoxGammaBlue->setChecked(v.gammaBlue);
  TrackBarSharpenAmplitude->setValue(v.sharpenAmplitude);
  TrackBarSharpenWindow->setValue(v.sharpenWindow);
  PageFFT->writeValues(v);
  PageRotate->setChoice(v.rotate);
  PageUserFilter->setFilter(v.userFilter);
  ComboBoxMorphFilter->setCurrentIndex(v.morphFilter);
  TrackBarMorphWindow->setValue(v.morphWindow);
  TabBumpMap->write(v);
  TabLens->write(v);
  TabWave->write(v);
  PageEqualize->writeValues(v);
  m_writing = false;
}

TIEBitmap TFormPreviews::fullResult() const {
  // Works on the whole m_source, not the pane copy, on the calling thread, with the current tab
  // and values.
  TIEBitmap result = m_source.copy();
  IEApplyPreviewPage(currentPage(), values(), result);
  return result;
}

bool TFormPreviews::previewPending() const { return m_renderer->busy(); }

// Stored in the start values, which values() starts from, so the rotation page uses it from now
// on.
void TFormPreviews::setBackground(TRGB color) { m_startValues.rotateBackground = color; }

void TFormPreviews::showHSVColors() {
  // One pixel holding the source's mean colour. The base swatch shows it as it is, and the new
  // swatch shows it after the HSV page with the current values.
  TIEBitmap pixel(1, 1, ie24RGB);
  std::uint8_t* p = pixel.Scanline(0);
  p[0] = std::uint8_t(m_startValues.meanB), p[1] = std::uint8_t(m_startValues.meanG),
  p[2] = std::uint8_t(m_startValues.meanR);
  showColor(ShapeHSVBase, TRGB{p[0], p[1], p[2]});
  IEApplyPreviewPage(peHSV, values(), pixel);
  showColor(ShapeHSVNew, TRGB{p[0], p[1], p[2]});
}

void TFormPreviews::controlChange() {
  // Changes made by writeValues are ignored; the caller redraws the swatches itself.
  if (m_writing) return;
  showHSVColors();
  if (CheckBoxLockPreview->isChecked()) BtnPreviewClick();
}

void TFormPreviews::BtnPreviewClick() {
  // Nothing is requested before a pane copy exists.
  if (!m_reduced || m_reduced->empty()) return;
  // Renders the reduced copy, with the values scaled to its size by previewScale. The full-size
  // result is made only by "<<".
  m_renderer->request(m_reduced, currentPage(), IEPreviewValuesAtScale(values(), previewScale()));
  // The pane has waited since the first of a run of requests: the delay is not restarted.
  if (!m_workingTimer->isActive() && !LabelWorking->isVisible()) m_workingTimer->start(kWorkingDelayMs);
}

// Back to the image the dialog opened with and every page's start values.
void TFormPreviews::BtnResetClick() {
  // Reset works from m_original, so it also undoes every "<<".
  m_source = m_original.copy();
  sourceChanged();
  writeValues(m_startValues);
  showHSVColors();
}

void TFormPreviews::BtnCopyResultClick() {
  if (m_source.empty()) return;
  // When m_fullApply is set, it computes the full result. An empty answer leaves the source and
  // the controls as they were.
  if (m_fullApply) {
    std::optional<TIEBitmap> result = m_fullApply(currentPage(), values(), m_source.copy());
    if (!result) return;
    m_source = std::move(*result);
  } else {
    m_source = fullResult();
  }
  // The result becomes the new source: its start values are derived again, a new pane copy is made
  // and every control goes back to its start.
  sourceChanged();
  writeValues(m_startValues);
  showHSVColors();
}

void TFormPreviews::CheckBoxLockPreviewClick() {
  if (CheckBoxLockPreview->isChecked()) BtnPreviewClick();
}

void TFormPreviews::PageControl1Change() {
  if (CheckBoxLockPreview->isChecked()) BtnPreviewClick();
}

void TFormPreviews::showResult(std::shared_ptr<TIEBitmap> result) {
  // The indicator goes when any answer arrives; a null result changes nothing else.
  hideWorking();
  if (!result) return;
  m_showsResult = true;
  // The size is compared with the bitmap shown before the swap, so a turned result is noticed.
  const bool resized =
      result->Width() != ImageViewResult->Bitmap().Width() || result->Height() != ImageViewResult->Bitmap().Height();
  // Zoom and scroll are saved and set back, so replacing the bitmap does not make the pane jump.
  const double zoom = ImageViewResult->Zoom();
  const int x = ImageViewResult->horizontalScrollBar()->value();
  const int y = ImageViewResult->verticalScrollBar()->value();
  *ImageViewResult->IEBitmap() = std::move(*result);
  ImageViewResult->Update();
  ImageViewResult->SetZoom(zoom);
  ImageViewResult->horizontalScrollBar()->setValue(x);
  ImageViewResult->verticalScrollBar()->setValue(y);
  if (resized) refitPanes();
  // Emitted only after the pane shows the new result.
  emit resultShown();
}

void TFormPreviews::refitPanes() {
  // While the source shows whole, both pictures are kept whole: the panes zoom out together
  // for a larger result, and back when it has the source's size again. A zoom the user chose
  // stays; the result's centre then lies where the source's is.
  TImageView* source = ImageViewSource;
  TImageView* result = ImageViewResult;
  // Held while both panes are changed, so the follow links do not pull the panes against each
  // other.
  m_syncing = true;
  // A source zoom at or below its ideal zoom means it shows whole. Both panes then take the
  // smaller of the two ideal zooms, so the larger picture still fits.
  if (source->Zoom() <= source->GetIdealZoom()) {
    const double fit = std::min(source->GetIdealZoom(), result->GetIdealZoom());
    source->SetZoom(fit);
    result->SetZoom(fit);
  } else {
    result->SetZoom(source->Zoom());
  }
  // The result is scrolled to match the source, centred on the same point when the sizes differ.
  for (auto bar : {&QAbstractScrollArea::horizontalScrollBar, &QAbstractScrollArea::verticalScrollBar})
    (result->*bar)()->setValue(matchingScroll((source->*bar)(), (result->*bar)(), (source->*bar)()->value()));
  m_syncing = false;
}

}  // namespace pictaro
