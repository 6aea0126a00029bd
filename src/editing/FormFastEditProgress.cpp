#include "editing/FormFastEditProgress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace pictaro {

TFormFastEditProgress::TFormFastEditProgress(int fileCount, std::atomic<bool>& cancel, QWidget* parent)
    : QDialog(parent), m_cancel(cancel) {
  setObjectName(QStringLiteral("FormFastEditProgress"));
  setWindowTitle(QStringLiteral("Saving the changes"));
  setWindowModality(Qt::ApplicationModal);
  // No close button of its own: Cancel is the one way out, and it only asks the batch to stop.
  setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint &
                 ~Qt::WindowContextHelpButtonHint);

  Label1 = new QLabel(QStringLiteral("Writing the changes into the selected files ..."), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setMinimumWidth(420);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setRange(0, fileCount);
  ProgressBar1->setValue(0);
  BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  connect(BtnCancel, &QPushButton::clicked, this, &TFormFastEditProgress::BtnCancelClick);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(ProgressBar1);
  layout->addLayout(buttons);
  // Sized by its contents, whatever language they are in.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  m_stoppingText = QStringLiteral("Stopping after the file being written ...");
}

void TFormFastEditProgress::fileDone(const QString& fileName, const QString& savedWord) {
  ProgressBar1->setValue(ProgressBar1->value() + 1);
  if (!m_cancel.load()) Label1->setText(savedWord + QStringLiteral(" ") + fileName);
}

void TFormFastEditProgress::BtnCancelClick() {
  m_cancel = true;
  BtnCancel->setEnabled(false);
  Label1->setText(m_stoppingText);
}

// Esc and the window manager's close ask for Cancel; the dialog closes when the batch ends.
void TFormFastEditProgress::reject() {
  if (BtnCancel->isEnabled()) BtnCancelClick();
}

}  // namespace pictaro
