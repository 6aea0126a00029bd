/*
 * Shows a move or copy as it goes: the command builds the dialog with the file count, the byte
 * total and its cancel flag, then calls showProgress as the work moves on. Cancel, or Esc through
 * reject, only raises the shared flag and disables itself, so the dialog stays until its owner
 * destroys it. Texts built at run time pass through tr2.
 */
#include "files/FormTransferProgress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/TextFormat.h"
#include "shell/LangChanger.h"

namespace pictaro {

namespace {

// The bar counts in thousandths, so that files of any size fit its int range.
constexpr int kBarSteps = 1000;

QString sizeText(std::int64_t bytes) { return QString::fromStdString(FormatFileSize(bytes)); }

}  // namespace

TFormTransferProgress::TFormTransferProgress(bool move, int fileCount, std::int64_t totalBytes,
                                             std::atomic<bool>& cancel, QWidget* parent, const TLangChanger* lang)
    : QDialog(parent), m_move(move), m_fileCount(fileCount), m_totalBytes(totalBytes), m_cancel(cancel), m_lang(lang) {
  setObjectName(QStringLiteral("FormTransferProgress"));
  setWindowTitle(move ? QStringLiteral("Moving files") : QStringLiteral("Copying files"));
  setWindowModality(Qt::ApplicationModal);
  // No close button of its own: Cancel is the one way out, and it only asks the command to stop.
  setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint &
                 ~Qt::WindowContextHelpButtonHint);

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setMinimumWidth(420);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setRange(0, kBarSteps);
  ProgressBar1->setValue(0);
  Label2 = new QLabel(this);
  Label2->setObjectName(QStringLiteral("Label2"));
  BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  connect(BtnCancel, &QPushButton::clicked, this, &TFormTransferProgress::BtnCancelClick);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(ProgressBar1);
  layout->addWidget(Label2);
  layout->addLayout(buttons);
  // Sized by its contents, whatever language they are in.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Fills the figures at once with an empty file name, so the dialog opens on "0 of N files"
  // before the first report arrives.
  showProgress(QString(), 0, 0);
}

QString TFormTransferProgress::tr2(const char* english) const {
  const QString text = QString::fromLatin1(english);
  // Without a language the English text is shown as given.
  return m_lang ? m_lang->translate(TLangChanger::contextOf(this), text) : text;
}

void TFormTransferProgress::showProgress(const QString& fileName, int filesDone, std::int64_t bytesDone) {
  // Once a stop has been asked for, the stop message stays in place of the file name; an empty
  // name also leaves the label as it was.
  if (!m_cancel.load() && !fileName.isEmpty())
    Label1->setText(tr2(m_move ? "Moving" : "Copying") + QLatin1Char(' ') + fileName);
  // For example 12 MB done of 40 MB gives 0.3, so the bar stands at 300 of 1000; a zero total
  // keeps it at 0, and the clamp holds it at 1000 should the bytes done pass the total.
  const double part = m_totalBytes > 0 ? static_cast<double>(bytesDone) / static_cast<double>(m_totalBytes) : 0.0;
  ProgressBar1->setValue(std::clamp(static_cast<int>(part * kBarSteps), 0, kBarSteps));
  Label2->setText(QStringLiteral("%1 %2 %3 %4, %5 %6 %7")
                      .arg(filesDone)
                      .arg(tr2("of"))
                      .arg(m_fileCount)
                      .arg(tr2("files"))
                      .arg(sizeText(bytesDone))
                      .arg(tr2("of"))
                      .arg(sizeText(m_totalBytes)));
}

void TFormTransferProgress::BtnCancelClick() {
  m_cancel = true;
  BtnCancel->setEnabled(false);
  Label1->setText(tr2("Stopping after the file in hand ..."));
}

// Esc asks for Cancel; the dialog closes when the command ends.
void TFormTransferProgress::reject() {
  // Esc after Cancel does nothing more, and since QDialog::reject is never called here the dialog
  // does not close itself.
  if (BtnCancel->isEnabled()) BtnCancelClick();
}

}  // namespace pictaro
