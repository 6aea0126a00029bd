/*
 * Shows a fixed-size information dialog with eight caption labels and eight value labels laid out
 * in a grid, plus OK, Cancel and Help. `valueTexts` gives the value labels in caption order, and
 * both the constructor and `setValues` rely on that order. Callers fill the values through
 * `setValues` by position. The dialog is centred on its first programmatic show, and Help opens a
 * help topic with `m_lang` passed along.
 */
#include "files/FormInfo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "files/FileDialogKit.h"
#include "shell/HelpLauncher.h"

namespace pictaro {

namespace {

// A sunken static text. Plain text without a buddy: an ampersand in a file name is shown, not
// taken for an accelerator, and markup in a name stays text.
QLabel* staticText(QWidget* parent, const char* name, const char* text) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  // Captions and values share this helper, so the value labels are plain text as well.
  label->setTextFormat(Qt::PlainText);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return label;
}

}  // namespace

TFormInfo::TFormInfo(QWidget* parent, const TLangChanger* lang) : QDialog(parent, fixedDialogFlags()), m_lang(lang) {
  setObjectName(QStringLiteral("FormInfo"));
  setWindowTitle(QStringLiteral("Information"));

  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  TextImageName = staticText(GroupBox1, "TextImageName", " Image Name :");
  TextLocation = staticText(GroupBox1, "TextLocation", " Location :");
  TextType = staticText(GroupBox1, "TextType", " Type :");
  TextImageSize = staticText(GroupBox1, "TextImageSize", " Dimensions (WxH):");
  TextDPI = staticText(GroupBox1, "TextDPI", " DPI :");
  TextNoColors = staticText(GroupBox1, "TextNoColors", " No. of Colors :");
  TextFileSize = staticText(GroupBox1, "TextFileSize", " File Size :");
  TextFileDate = staticText(GroupBox1, "TextFileDate", " File Date :");
  TextImageName1 = staticText(GroupBox1, "TextImageName1", "");
  TextLocation1 = staticText(GroupBox1, "TextLocation1", "");
  TextType1 = staticText(GroupBox1, "TextType1", "");
  TextImageSize1 = staticText(GroupBox1, "TextImageSize1", "");
  TextDPI1 = staticText(GroupBox1, "TextDPI1", "");
  TextNoColors1 = staticText(GroupBox1, "TextNoColors1", "");
  TextFileSize1 = staticText(GroupBox1, "TextFileSize1", "");
  TextFileDate1 = staticText(GroupBox1, "TextFileDate1", "");

  // Must list the captions in the same order, and with the same count, as `valueTexts`. The loop
  // below uses the row number as the index into this array.
  QLabel* const captions[] = {TextImageName, TextLocation, TextType,     TextImageSize,
                              TextDPI,       TextNoColors, TextFileSize, TextFileDate};
  auto* grid = new QGridLayout(GroupBox1);
  // Together with the 22-pixel minimum height, this spacing sets the rows' spacing inside the
  // fixed 432x413 dialog.
  grid->setVerticalSpacing(14);
  int row = 0;
  for (QLabel* value : valueTexts()) {
    // The values take the width the captions leave (about 265 pixels); a long folder or type is
    // cut there rather than widening the dialog.
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    value->setMinimumHeight(22);
    captions[row]->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    captions[row]->setMinimumHeight(22);
    grid->addWidget(captions[row], row, 0);
    grid->addWidget(value, row, 1);
    ++row;
  }
  // Only the value column stretches, so the captions keep their preferred width.
  grid->setColumnStretch(1, 1);

  BtnOk = dialogButton(this, "BtnOk", "OK");
  BtnOk->setDefault(true);
  BtnCancel = dialogButton(this, "BtnCancel", "Cancel");
  BtnHelp = dialogButton(this, "BtnHelp", "Help");
  connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox1);
  layout->addLayout(buttonRow(BtnOk, BtnCancel, BtnHelp));
  // The dialog size is fixed by hand, so the grid has to fit inside 432x413 in every translation.
  setFixedSize(432, 413);
}

std::array<QLabel*, 8> TFormInfo::valueTexts() const {
  return {TextImageName1, TextLocation1, TextType1,     TextImageSize1,
          TextDPI1,       TextNoColors1, TextFileSize1, TextFileDate1};
}

void TFormInfo::setValues(const QStringList& values) {
  // Extra strings beyond eight are ignored. Missing ones clear their labels: three values fill
  // name, location and type, and blank the other five.
  const std::array<QLabel*, 8> texts = valueTexts();
  for (std::size_t i = 0; i < texts.size(); ++i)
    texts[i]->setText(i < static_cast<std::size_t>(values.size()) ? values[static_cast<int>(i)] : QString());
}

void TFormInfo::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centring happens only on program-started shows, so a window-system restore does not move the
  // dialog back.
  if (!event->spontaneous()) centreOnScreen(this);
}

void TFormInfo::BtnHelpClick() { ShowHelpTopic(QStringLiteral("info.htm"), this, m_lang); }

}  // namespace pictaro
