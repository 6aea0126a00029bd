#include "editing/FormThreshold.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/LangChanger.h"

namespace pictaro {

TFormThreshold::TFormThreshold(QWidget* parent, const TLangChanger* lang)
    // A fixed frame with a title and no title-bar buttons: the dialog closes through OK.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_lang(lang) {
  setObjectName(QStringLiteral("FormThreshold"));
  setWindowTitle(QStringLiteral("Converting to black & white using a thresholding algorithm"));

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  RxSlider1 = new QSlider(Qt::Horizontal, this);
  RxSlider1->setObjectName(QStringLiteral("RxSlider1"));
  RxSlider1->setRange(0, 255);
  RxSlider1->setSingleStep(kStep);
  RxSlider1->setPageStep(5 * kStep);
  RxSlider1->setTickInterval(5 * kStep);
  RxSlider1->setTickPosition(QSlider::TicksBelow);
  RxSlider1->setMinimumWidth(360);
  RxSlider1->setValue(kStart);
  BtnOk = new QPushButton(QStringLiteral("OK"), this);
  BtnOk->setObjectName(QStringLiteral("BtnOk"));
  BtnOk->setDefault(true);
  // The keyboard belongs to the slider; Enter still reaches the default button.
  BtnOk->setAutoDefault(false);
  BtnOk->setFocusPolicy(Qt::TabFocus);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOk);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(RxSlider1);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(RxSlider1, &QSlider::valueChanged, this, [this] { RxSlider1Change(); });
  connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
  RxSlider1Change();
  RxSlider1->setFocus();
}

int TFormThreshold::threshold() const { return RxSlider1->value(); }

void TFormThreshold::RxSlider1Change() {
  // A drag lands anywhere; the value stays on the slider's steps.
  const int value = RxSlider1->value();
  const int onStep = std::min(RxSlider1->maximum(), (value + kStep / 2) / kStep * kStep);
  if (onStep != value) {
    RxSlider1->setValue(onStep);  // comes back here with the value on its step
    return;
  }
  const QString words = QStringLiteral("Threshold = ");
  Label1->setText((m_lang ? m_lang->translate(TLangChanger::contextOf(this), words) : words) + QString::number(value));
}

void TFormThreshold::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

}  // namespace pictaro
