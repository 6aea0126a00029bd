/*
 * Builds the three bending and lighting pages of the preview dialog (bump map, lens and wave) from
 * labelled spin boxes on a grid, each widget named after its member. Each constructor connects
 * every control to the page's changed signal, read() copies the controls into TPreviewValues and
 * write() does the reverse. The bump page keeps the light colour in m_color, taking a new value
 * from the text field only once it holds a full #rrggbb. The lens page filters presses on a source
 * pane, turns the click into source pixels through IEPanePointToSource and sets Left and Top with
 * a single changed.
 */
#include "editing/PreviewPageDistort.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <cmath>
#include <string>

#include "shell/LangChanger.h"
#include "widgets/ImageView.h"

namespace pictaro {

namespace {

// The upper bound for the position, size, refraction, amplitude and wave length fields.
constexpr int kFieldMax = 32767;

// Sets the object name and hands the widget back, so a widget can be created, named and stored in
// one expression.
template <class T>
T* named(T* widget, const std::string& name) {
  widget->setObjectName(QString::fromStdString(name));
  return widget;
}

// The grid of a page: label, field, label, field, then room to spare; rows 0 .. 3 hold the
// controls (the dialog lets row 4 take the height left).
QGridLayout* pageGrid(QWidget* page) {
  // Made with the page as parent, the grid becomes the page's layout, which field() and
  // sliderField() then fetch through page->layout(); so pageGrid must run before them.
  auto* grid = new QGridLayout(page);
  grid->setColumnStretch(4, 1);
  return grid;
}

// A labelled number field 0 .. max at `row`, in the left (column 0) or right (column 1) pair.
QSpinBox* field(QWidget* page, int row, int column, const char* caption, const std::string& name, int max, int step,
                QLabel*& label) {
  // The names are built from `name`, e.g. "BumpLeft" gives LabelBumpLeft and EditBumpLeft.
  label = named(new QLabel(QString::fromLatin1(caption), page), "Label" + name);
  auto* edit = named(new QSpinBox(page), "Edit" + name);
  edit->setRange(0, max);
  edit->setSingleStep(step);
  edit->setAlignment(Qt::AlignRight);
  label->setBuddy(edit);
  // The cast relies on pageGrid having installed a QGridLayout on this page.
  auto* grid = static_cast<QGridLayout*>(page->layout());
  // The left pair takes grid columns 0 and 1, the right pair columns 2 and 3.
  grid->addWidget(label, row, 2 * column);
  grid->addWidget(edit, row, 2 * column + 1);
  return edit;
}

// A labelled number field 0 .. max with a track bar beside it, kept equal.
QSpinBox* sliderField(QWidget* page, int row, const char* caption, const std::string& name, int max, int step,
                      QLabel*& label, QSlider*& slider) {
  QSpinBox* edit = field(page, row, 0, caption, name, max, step, label);
  // The slider spans columns 2 to 4 of its row, where a right pair would otherwise sit, so a
  // slider row holds only its left field.
  slider = named(new QSlider(Qt::Horizontal, page), "TrackBar" + name);
  slider->setRange(0, max);
  slider->setSingleStep(step);
  slider->setPageStep(step);
  static_cast<QGridLayout*>(page->layout())->addWidget(slider, row, 2, 1, 3);
  // The two connections keep the slider and the field equal without looping: setValue with an
  // unchanged value emits nothing, so slider 40 sets the field to 40, whose echo back to the
  // slider stops there.
  QObject::connect(slider, &QSlider::valueChanged, edit, &QSpinBox::setValue);
  QObject::connect(edit, &QSpinBox::valueChanged, slider, &QSlider::setValue);
  return edit;
}

template <class Page>
void reportChanges(Page* page, std::initializer_list<QSpinBox*> edits) {
  // Only the spin boxes report; a slider drag reaches changed through the field it sets.
  for (QSpinBox* edit : edits) QObject::connect(edit, &QSpinBox::valueChanged, page, &Page::changed);
}

}  // namespace

std::optional<QPoint> IEPanePointToSource(const TViewGeometry& pane, int viewX, int viewY, int sourceWidth,
                                          int sourceHeight) {
  // A pane with no image maps nothing, which also keeps the divisions below from dividing by zero.
  if (pane.imageWidth <= 0 || pane.imageHeight <= 0) return std::nullopt;
  // The centre of the view pixel, in the reduced copy's pixels, then in the source's.
  const double x = pane.viewToImageX(viewX + 0.5) * sourceWidth / pane.imageWidth;
  const double y = pane.viewToImageY(viewY + 0.5) * sourceHeight / pane.imageHeight;
  // The bounds are tested before truncating: int(-0.5) would be 0 and wrongly put a point left of
  // the image on column 0.
  if (x < 0 || y < 0 || x >= sourceWidth || y >= sourceHeight) return std::nullopt;
  return QPoint(int(x), int(y));
}

// ---- Bump map ------------------------------------------------------------------------------------

TPreviewPageBumpMap::TPreviewPageBumpMap(QWidget* parent, const TLangChanger* lang) : QWidget(parent), m_lang(lang) {
  pageGrid(this);
  EditBumpLeft = field(this, 0, 0, "Left:", "BumpLeft", kFieldMax, 10, LabelBumpLeft);
  EditBumpTop = field(this, 0, 1, "Top:", "BumpTop", kFieldMax, 10, LabelBumpTop);
  EditBumpWidth = field(this, 1, 0, "Width:", "BumpWidth", kFieldMax, 10, LabelBumpWidth);
  EditBumpHeight = field(this, 1, 1, "Height:", "BumpHeight", kFieldMax, 10, LabelBumpHeight);

  LabelBumpColor = named(new QLabel(QStringLiteral("Light color:"), this), "LabelBumpColor");
  EditBumpColor = named(new QLineEdit(this), "EditBumpColor");
  // Only "#" plus six hex digits is acceptable, so text still being typed leaves
  // hasAcceptableInput() false.
  EditBumpColor->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("#[0-9A-Fa-f]{6}")), EditBumpColor));
  // The field starts with m_color's own name, so the colorEdited() below finds the colour equal
  // and paints the swatch without emitting changed.
  EditBumpColor->setText(m_color.name());
  EditBumpColor->setMaxLength(7);
  // Wide enough for "#DDDDDD " plus 16 pixels of margin.
  EditBumpColor->setMaximumWidth(EditBumpColor->fontMetrics().horizontalAdvance(QStringLiteral("#DDDDDD ")) + 16);
  LabelBumpColor->setBuddy(EditBumpColor);
  BtnBumpColor = named(new QPushButton(QStringLiteral("Choose ..."), this), "BtnBumpColor");
  // Keeps the button from becoming the default button that Enter presses.
  BtnBumpColor->setAutoDefault(false);
  auto* grid = static_cast<QGridLayout*>(layout());
  grid->addWidget(LabelBumpColor, 2, 0);
  grid->addWidget(EditBumpColor, 2, 1);
  grid->addWidget(BtnBumpColor, 2, 2, 1, 2, Qt::AlignLeft);
  colorEdited();

  // Row 3: a percentage 0 .. 100, stepped by 10, with a slider.
  EditBumpQuantity = sliderField(this, 3, "Source image quantity (%):", "BumpQuantity", 100, 10, LabelBumpQuantity,
                                 TrackBarBumpQuantity);

  // The colour is not in this list; its changes reach changed through colorEdited().
  reportChanges(this, {EditBumpLeft, EditBumpTop, EditBumpWidth, EditBumpHeight, EditBumpQuantity});
  connect(EditBumpColor, &QLineEdit::textChanged, this, [this] { colorEdited(); });
  connect(BtnBumpColor, &QPushButton::clicked, this, [this] { BtnBumpColorClick(); });
}

void TPreviewPageBumpMap::read(TPreviewValues& v) const {
  v.bumpLeft = EditBumpLeft->value();
  v.bumpTop = EditBumpTop->value();
  v.bumpWidth = EditBumpWidth->value();
  v.bumpHeight = EditBumpHeight->value();
  // Positional initialisation fills TRGB's members in declaration order with blue first, then
  // green, then red.
  v.bumpColor = TRGB{std::uint8_t(m_color.blue()), std::uint8_t(m_color.green()), std::uint8_t(m_color.red())};
  v.bumpQuantity = EditBumpQuantity->value();
}

void TPreviewPageBumpMap::write(const TPreviewValues& v) {
  EditBumpLeft->setValue(v.bumpLeft);
  EditBumpTop->setValue(v.bumpTop);
  EditBumpWidth->setValue(v.bumpWidth);
  EditBumpHeight->setValue(v.bumpHeight);
  // The colour goes through the text field, whose textChanged connection lets colorEdited() update
  // m_color and the swatch.
  EditBumpColor->setText(QColor(v.bumpColor.r, v.bumpColor.g, v.bumpColor.b).name());
  EditBumpQuantity->setValue(v.bumpQuantity);
}

void TPreviewPageBumpMap::BtnBumpColorClick() {
  const QString title = QStringLiteral("Light color");
  const QColor chosen =
      QColorDialog::getColor(m_color, this, m_lang ? m_lang->translate(QStringLiteral("TFormPreviews"), title) : title);
  // An invalid colour means the user cancelled the dialog, and the text is left alone.
  if (chosen.isValid()) EditBumpColor->setText(chosen.name());
}

// A text that is a whole colour becomes the light's colour; one still being typed changes nothing.
void TPreviewPageBumpMap::colorEdited() {
  // Incomplete text such as "#12ab" returns here, keeping the last whole colour.
  if (!EditBumpColor->hasAcceptableInput()) return;
  const QColor color(EditBumpColor->text());
  QPixmap swatch(32, 16);
  swatch.fill(color);
  // The frame's rect is shrunk by one pixel on the right and bottom so the outline stays inside
  // the 32 x 16 swatch.
  QPainter(&swatch).drawRect(swatch.rect().adjusted(0, 0, -1, -1));
  BtnBumpColor->setIcon(swatch);
  BtnBumpColor->setIconSize(swatch.size());
  // The swatch is repainted every time, but changed is raised only for a colour that differs from
  // m_color.
  if (color == m_color) return;
  m_color = color;
  emit changed();
}

// ---- Lens ----------------------------------------------------------------------------------------

TPreviewPageLens::TPreviewPageLens(QWidget* parent) : QWidget(parent) {
  pageGrid(this);
  EditLensLeft = field(this, 0, 0, "Left:", "LensLeft", kFieldMax, 10, LabelLensLeft);
  EditLensTop = field(this, 0, 1, "Top:", "LensTop", kFieldMax, 10, LabelLensTop);
  EditLensWidth = field(this, 1, 0, "Width:", "LensWidth", kFieldMax, 10, LabelLensWidth);
  EditLensHeight = field(this, 1, 1, "Height:", "LensHeight", kFieldMax, 10, LabelLensHeight);
  // Refraction steps by 1, while the position and size fields step by 10.
  EditLensRefraction = field(this, 2, 0, "Refraction:", "LensRefraction", kFieldMax, 1, LabelLensRefraction);
  LabelLensHint =
      named(new QLabel(QStringLiteral("A click on the source image puts the lens there."), this), "LabelLensHint");
  // The hint spans all five grid columns of row 3.
  static_cast<QGridLayout*>(layout())->addWidget(LabelLensHint, 3, 0, 1, 5);
  reportChanges(this, {EditLensLeft, EditLensTop, EditLensWidth, EditLensHeight, EditLensRefraction});
}

void TPreviewPageLens::read(TPreviewValues& v) const {
  v.lensLeft = EditLensLeft->value();
  v.lensTop = EditLensTop->value();
  v.lensWidth = EditLensWidth->value();
  v.lensHeight = EditLensHeight->value();
  v.lensRefraction = EditLensRefraction->value();
}

void TPreviewPageLens::write(const TPreviewValues& v) {
  EditLensLeft->setValue(v.lensLeft);
  EditLensTop->setValue(v.lensTop);
  EditLensWidth->setValue(v.lensWidth);
  EditLensHeight->setValue(v.lensHeight);
  EditLensRefraction->setValue(v.lensRefraction);
}

void TPreviewPageLens::watchSourcePane(TImageView* pane, const TIEBitmap* source) {
  m_pane = pane;
  m_source = source;
  // Presses on the pane's viewport now pass through eventFilter() first; m_pane and m_source are
  // kept for mapping the click.
  pane->viewport()->installEventFilter(this);
}

void TPreviewPageLens::placeLens(QPoint sourcePoint) {
  {
    // One change for the pair, so the preview is computed once.
    const QSignalBlocker left(EditLensLeft), top(EditLensTop);
    // Both setValue calls would otherwise each emit valueChanged and so changed.
    EditLensLeft->setValue(sourcePoint.x());
    EditLensTop->setValue(sourcePoint.y());
  }
  // The blockers are lifted at the closing brace above, so this is the one changed for both
  // fields.
  emit changed();
}

bool TPreviewPageLens::eventFilter(QObject* watched, QEvent* event) {
  const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
  // Presses from other objects, other buttons and clicks while another tab hides this page fall
  // through to the pane untouched.
  if (!press || !m_pane || watched != m_pane->viewport() || !isVisible()) return false;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton) return false;
  const QPoint at = mouse->position().toPoint();
  // A click beside the image yields no point and moves nothing.
  if (auto point = IEPanePointToSource(m_pane->viewGeometry(), at.x(), at.y(), m_source->Width(), m_source->Height()))
    placeLens(*point);
  // Taken also beside the image: a left click on this page never zooms.
  return true;
}

// ---- Wave ----------------------------------------------------------------------------------------

TPreviewPageWave::TPreviewPageWave(QWidget* parent) : QWidget(parent) {
  pageGrid(this);
  EditWaveAmplitude = field(this, 0, 0, "Amplitude:", "WaveAmplitude", kFieldMax, 1, LabelWaveAmplitude);
  EditWaveLength = field(this, 0, 1, "Wave length:", "WaveLength", kFieldMax, 1, LabelWaveLength);
  // Phase runs 0 .. 359 degrees with a slider.
  EditWavePhase = sliderField(this, 1, "Phase (degrees):", "WavePhase", 359, 1, LabelWavePhase, TrackBarWavePhase);
  // Set after sliderField, which had set the page step to the single step of 1.
  TrackBarWavePhase->setPageStep(15);
  CheckBoxWaveReflective = named(new QCheckBox(QStringLiteral("Reflective"), this), "CheckBoxWaveReflective");
  static_cast<QGridLayout*>(layout())->addWidget(CheckBoxWaveReflective, 2, 0, 1, 2);
  reportChanges(this, {EditWaveAmplitude, EditWaveLength, EditWavePhase});
  // The check box needs no spin box, so its toggle goes straight to changed.
  connect(CheckBoxWaveReflective, &QCheckBox::toggled, this, &TPreviewPageWave::changed);
}

void TPreviewPageWave::read(TPreviewValues& v) const {
  v.waveAmplitude = EditWaveAmplitude->value();
  v.waveLength = EditWaveLength->value();
  v.wavePhase = EditWavePhase->value();
  v.waveReflective = CheckBoxWaveReflective->isChecked();
}

void TPreviewPageWave::write(const TPreviewValues& v) {
  EditWaveAmplitude->setValue(v.waveAmplitude);
  EditWaveLength->setValue(v.waveLength);
  EditWavePhase->setValue(v.wavePhase);
  CheckBoxWaveReflective->setChecked(v.waveReflective);
}

}  // namespace pictaro
