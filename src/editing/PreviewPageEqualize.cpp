/*
 * Builds the Equalization page: the source's histogram, two rulers under it each with per-channel
 * limit numbers, the channel check boxes and a toggle button for automatic equalisation. The page
 * holds four TRGB limits, m_down and m_up for the threshold, m_low and m_high for equalisation.
 * Moving a ruler hands its grips before and after the move, with the checked channels, to
 * IEApplyGripMove to update the matching pair; showLimits() then refreshes the numbers and the
 * histogram's ranges, and changed is raised. writeValues() loads the limits and sets the grips
 * from the first checked channel, while readValues() copies the limits and the button's state
 * back.
 */
#include "editing/PreviewPageEqualize.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "editing/EqualizeHistogram.h"
#include "editing/EqualizeRuler.h"

namespace pictaro {

namespace {

// Sets the object name and returns the widget, so creation and naming fit in one assignment.
template <class T>
T* named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// A number beside a ruler, in the colour of its channel, named by its tool tip.
QLabel* limitLabel(QWidget* parent, const char* name, const char* channel, QColor color) {
  // The channel's name is the label's tool tip and its colour the label's text colour.
  auto* label = named(new QLabel(parent), name);
  label->setToolTip(QString::fromLatin1(channel));
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
  // The minimum width fits the widest text "255 - 255", so the label keeps its width as the
  // numbers change.
  label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("255 - 255")) + 4);
  return label;
}

// Example: limits(0, 255) is "0 - 255".
QString limits(int low, int high) { return QStringLiteral("%1 - %2").arg(low).arg(high); }

// The grips of a ruler at a channel's limits: the first channel the list sets.
TIEGripPair gripsAt(TRGB low, TRGB high, TIEEqualizeChannels channels) {
  // Red or Gray checked gives the red limits; otherwise Green, then Blue. E.g. Green and Blue
  // checked gives the green ones, and nothing checked falls back to red.
  if (!channels.red && !channels.gray && channels.green) return {double(low.g), double(high.g)};
  if (!channels.red && !channels.gray && !channels.green && channels.blue) return {double(low.b), double(high.b)};
  return {double(low.r), double(high.r)};
}

}  // namespace

TPreviewPageEqualize::TPreviewPageEqualize(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TabEqualize"));
  HistogramEqualize = named(new TEqualizeHistogram(this), "HistogramEqualize");
  LabelThreshold = named(new QLabel(QStringLiteral("Threshold:"), this), "LabelThreshold");
  RulerThreshold = named(new TEqualizeRuler(this), "RulerThreshold");
  RulerThreshold->setToolTip(QStringLiteral("At or below the left grip black, above the right grip white"));
  LabelEqualize = named(new QLabel(QStringLiteral("Equalization:"), this), "LabelEqualize");
  RulerEqualize = named(new TEqualizeRuler(this), "RulerEqualize");
  RulerEqualize->setToolTip(QStringLiteral("The left grip becomes black, the right grip white"));
  const QColor red(200, 0, 0), green(0, 140, 0), blue(0, 0, 220);
  LabelThresholdRed = limitLabel(this, "LabelThresholdRed", "Red", red);
  LabelThresholdGreen = limitLabel(this, "LabelThresholdGreen", "Green", green);
  LabelThresholdBlue = limitLabel(this, "LabelThresholdBlue", "Blue", blue);
  LabelEqualizeRed = limitLabel(this, "LabelEqualizeRed", "Red", red);
  LabelEqualizeGreen = limitLabel(this, "LabelEqualizeGreen", "Green", green);
  LabelEqualizeBlue = limitLabel(this, "LabelEqualizeBlue", "Blue", blue);

  GroupEqualizeChannels = named(new QGroupBox(QStringLiteral("Channels"), this), "GroupEqualizeChannels");
  CheckBoxEqualizeRed = named(new QCheckBox(QStringLiteral("Red"), GroupEqualizeChannels), "CheckBoxEqualizeRed");
  CheckBoxEqualizeGreen = named(new QCheckBox(QStringLiteral("Green"), GroupEqualizeChannels), "CheckBoxEqualizeGreen");
  CheckBoxEqualizeBlue = named(new QCheckBox(QStringLiteral("Blue"), GroupEqualizeChannels), "CheckBoxEqualizeBlue");
  CheckBoxEqualizeGray = named(new QCheckBox(QStringLiteral("Gray"), GroupEqualizeChannels), "CheckBoxEqualizeGray");
  // A default-constructed TIEEqualizeChannels gives the boxes their starting states.
  const TIEEqualizeChannels start;
  CheckBoxEqualizeRed->setChecked(start.red);
  CheckBoxEqualizeGreen->setChecked(start.green);
  CheckBoxEqualizeBlue->setChecked(start.blue);
  CheckBoxEqualizeGray->setChecked(start.gray);
  auto* channelGrid = new QGridLayout(GroupEqualizeChannels);
  channelGrid->addWidget(CheckBoxEqualizeRed, 0, 0);
  channelGrid->addWidget(CheckBoxEqualizeGreen, 0, 1);
  channelGrid->addWidget(CheckBoxEqualizeBlue, 1, 0);
  channelGrid->addWidget(CheckBoxEqualizeGray, 1, 1);
  BtnEqualize = named(new QPushButton(QStringLiteral("Equalize"), this), "BtnEqualize");
  // Checkable, the button stays down until clicked again; not auto-default, Enter does not press
  // it.
  BtnEqualize->setCheckable(true);
  BtnEqualize->setAutoDefault(false);
  BtnEqualize->setToolTip(QStringLiteral("Equalizes the histogram after the two ranges"));

  // The dialog adds a stretch below the last row; the rulers sit right under the histogram, level
  // for level.
  auto* grid = new QGridLayout(this);
  // Column 1, holding the histogram and both rulers, takes the spare width.
  grid->setColumnStretch(1, 1);
  grid->setVerticalSpacing(2);
  grid->addWidget(HistogramEqualize, 0, 1);
  auto* side = new QVBoxLayout;
  side->addWidget(GroupEqualizeChannels);
  side->addWidget(BtnEqualize);
  side->addStretch();
  // The channel box and button stack beside the histogram over columns 2 to 4, above the limit
  // numbers.
  grid->addLayout(side, 0, 2, 1, 3);
  grid->addWidget(LabelThreshold, 1, 0);
  grid->addWidget(RulerThreshold, 1, 1);
  grid->addWidget(LabelThresholdRed, 1, 2);
  grid->addWidget(LabelThresholdGreen, 1, 3);
  grid->addWidget(LabelThresholdBlue, 1, 4);
  grid->addWidget(LabelEqualize, 2, 0);
  grid->addWidget(RulerEqualize, 2, 1);
  grid->addWidget(LabelEqualizeRed, 2, 2);
  grid->addWidget(LabelEqualizeGreen, 2, 3);
  grid->addWidget(LabelEqualizeBlue, 2, 4);
  LabelThreshold->setBuddy(RulerThreshold);
  LabelEqualize->setBuddy(RulerEqualize);

  // Each ruler passes its grips as they stood before the move, which the handlers compare with the
  // current ones.
  connect(RulerThreshold, &TEqualizeRuler::moved, this, [this](TIEGripPair before) { RulerThresholdMoved(before); });
  connect(RulerEqualize, &TEqualizeRuler::moved, this, [this](TIEGripPair before) { RulerEqualizeMoved(before); });
  // A toggle raises no changed: it alters no value readValues() passes, only which channels the
  // histogram shows and the next grip move sets.
  for (QCheckBox* box : {CheckBoxEqualizeRed, CheckBoxEqualizeGreen, CheckBoxEqualizeBlue, CheckBoxEqualizeGray})
    connect(box, &QCheckBox::toggled, this, [this] { CheckBoxEqualizeClick(); });
  // The button's toggle goes straight to changed; writeValues() blocks it while setting the
  // button.
  connect(BtnEqualize, &QPushButton::toggled, this, [this] { emit changed(); });
  // Shows the starting channels and limits before any values are written.
  HistogramEqualize->setChannels(channels());
  showLimits();
}

TIEEqualizeChannels TPreviewPageEqualize::channels() const {
  // Aggregate order: red, green, blue, gray.
  return {CheckBoxEqualizeRed->isChecked(), CheckBoxEqualizeGreen->isChecked(), CheckBoxEqualizeBlue->isChecked(),
          CheckBoxEqualizeGray->isChecked()};
}

void TPreviewPageEqualize::readValues(TPreviewValues& v) const {
  v.equalizeDown = m_down;
  v.equalizeUp = m_up;
  v.equalizeLow = m_low;
  v.equalizeHigh = m_high;
  v.equalizeAuto = BtnEqualize->isChecked();
}

void TPreviewPageEqualize::writeValues(const TPreviewValues& v) {
  m_down = v.equalizeDown;
  m_up = v.equalizeUp;
  m_low = v.equalizeLow;
  m_high = v.equalizeHigh;
  // The grips follow the first checked channel's limits, as gripsAt picks them.
  RulerThreshold->setGrips(gripsAt(m_down, m_up, channels()));
  RulerEqualize->setGrips(gripsAt(m_low, m_high, channels()));
  // blockSignals returns the previous state, restored below so an outer block is not lifted; this
  // keeps writeValues() from raising changed through the button.
  const bool wasBlocked = BtnEqualize->blockSignals(true);
  BtnEqualize->setChecked(v.equalizeAuto);
  BtnEqualize->blockSignals(wasBlocked);
  showLimits();
}

void TPreviewPageEqualize::setSource(const TIEBitmap& source) {
  // The histogram is computed with the step IEHistogramStep picks for the source's width and
  // height.
  HistogramEqualize->setHistogram(IEChannelHistogram(source, IEHistogramStep(source.Width(), source.Height())));
}

void TPreviewPageEqualize::RulerThresholdMoved(TIEGripPair before) {
  // IEApplyGripMove updates m_down and m_up in place from the grip move.
  IEApplyGripMove(before, RulerThreshold->grips(), channels(), m_down, m_up);
  showLimits();
  emit changed();
}

void TPreviewPageEqualize::RulerEqualizeMoved(TIEGripPair before) {
  // The same as for the threshold ruler, applied to m_low and m_high.
  IEApplyGripMove(before, RulerEqualize->grips(), channels(), m_low, m_high);
  showLimits();
  emit changed();
}

// The list says which channels the next grip move sets and which the histogram shows; the
// limits stay as they are.
void TPreviewPageEqualize::CheckBoxEqualizeClick() { HistogramEqualize->setChannels(channels()); }

void TPreviewPageEqualize::showLimits() {
  LabelThresholdRed->setText(limits(m_down.r, m_up.r));
  LabelThresholdGreen->setText(limits(m_down.g, m_up.g));
  LabelThresholdBlue->setText(limits(m_down.b, m_up.b));
  LabelEqualizeRed->setText(limits(m_low.r, m_high.r));
  LabelEqualizeGreen->setText(limits(m_low.g, m_high.g));
  LabelEqualizeBlue->setText(limits(m_low.b, m_high.b));
  // The histogram marks the ranges of the rulers' grips, which show one channel's limits, not all
  // three numbers.
  HistogramEqualize->setRanges(RulerThreshold->grips(), RulerEqualize->grips());
}

}  // namespace pictaro
