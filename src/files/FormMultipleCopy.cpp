/*
 * Provides the Multiple Copy/Rename dialog: copy count, separator, optional name tags, series
 * numbering and the output folder, which may be a fixed folder, the input folder or a child of it.
 * Each program-started show sizes and centres the dialog and then reloads every control from
 * `m_settings` through `FormShow`. Copy and Copy and Exit collect the controls into
 * `TMultipleCopyValues`, store them, and pass them to the `onRun` callback. During that run
 * `fileDone` moves the progress bar, keeps events flowing and reports whether to go on. While a
 * run is active, Cancel, Esc and the close box turn into a stop request instead of closing.
 */
#include "files/FormMultipleCopy.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <initializer_list>

#include "files/MultipleCopySettings.h"
#include "shell/HelpLauncher.h"
#include "shell/LangChanger.h"

namespace pictaro {

namespace {

// The design size of the client area; a longer translation makes it wider, never narrower.
constexpr int kClientWidth = 352;
constexpr int kClientHeight = 399;
// The upper limit of the copy spin box, whose range starts at 0.
constexpr int kMaxCopies = 9999;

template <class T>
T* named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// The corner that joins "Child folder" to the check box above it: an etched line down and across.
class TCorner : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The line is drawn dark and then light, one pixel further right and down, which gives the
    // etched look. At the fixed 10x12 size, y is 6: the dark line runs down x=1 to row 6 and
    // across to x=9, and the light line follows at x=2 and row 7.
    const int x = 1, y = height() / 2;
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(x, 0, x, y);
    painter.drawLine(x, y, width() - 1, y);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(x + 1, 0, x + 1, y - 1);
    painter.drawLine(x + 1, y + 1, width() - 1, y + 1);
  }
};

// These two are the decoding and encoding pair used between the settings' byte strings and the
// text fields.
QString fromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string toPath(const QString& text) { return QFile::encodeName(text).toStdString(); }

}  // namespace

TFormMultipleCopy::TFormMultipleCopy(QWidget* parent, const TLangChanger* lang, pictaro::Settings& settings)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_lang(lang),
      m_settings(settings) {
  setObjectName(QStringLiteral("FormMultipleCopy"));
  setWindowTitle(QStringLiteral("Multiple Copy/Rename"));

  LabelCopies = named(new QLabel(QStringLiteral("Copies"), this), "LabelCopies");
  SpinEditCopies = named(new QSpinBox(this), "SpinEditCopies");
  SpinEditCopies->setRange(0, kMaxCopies);
  SpinEditCopies->setMinimumWidth(80);
  LabelCopies->setBuddy(SpinEditCopies);

  RadioGroupSeparators = named(new QGroupBox(QStringLiteral("Separators"), this), "RadioGroupSeparators");
  RadioHyphen = named(new QRadioButton(QStringLiteral("Hyphen"), RadioGroupSeparators), "RadioHyphen");
  RadioUnderscore = named(new QRadioButton(QStringLiteral("Underscore"), RadioGroupSeparators), "RadioUnderscore");
  RadioNoSeparator = named(new QRadioButton(QStringLiteral("No Separator"), RadioGroupSeparators), "RadioNoSeparator");
  m_separators = new QButtonGroup(this);
  // The ids 0, 1 and 2 are the separator index read from and written back to the settings.
  m_separators->addButton(RadioHyphen, 0);
  m_separators->addButton(RadioUnderscore, 1);
  m_separators->addButton(RadioNoSeparator, 2);
  auto* separatorsLayout = new QHBoxLayout(RadioGroupSeparators);
  separatorsLayout->addWidget(RadioHyphen);
  separatorsLayout->addWidget(RadioUnderscore);
  separatorsLayout->addWidget(RadioNoSeparator);

  CheckBoxModify = named(new QCheckBox(QStringLiteral("Modify file name"), this), "CheckBoxModify");
  PanelNewFileName = named(new QFrame(this), "PanelNewFileName");
  PanelNewFileName->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  PanelNewFileName->setLineWidth(2);
  LabelOriginal = named(new QLabel(QStringLiteral("Original +"), PanelNewFileName), "LabelOriginal");
  LabelTag1 = named(new QLabel(QStringLiteral("Tag 1"), PanelNewFileName), "LabelTag1");
  EditTag1 = named(new QLineEdit(PanelNewFileName), "EditTag1");
  Label1 = named(new QLabel(QStringLiteral(" + "), PanelNewFileName), "Label1");
  LabelTag2 = named(new QLabel(QStringLiteral("Tag 2"), PanelNewFileName), "LabelTag2");
  EditTag2 = named(new QLineEdit(PanelNewFileName), "EditTag2");
  auto* pattern = new QGridLayout(PanelNewFileName);
  pattern->addWidget(LabelTag1, 0, 1);
  pattern->addWidget(LabelTag2, 0, 3);
  pattern->addWidget(LabelOriginal, 1, 0);
  pattern->addWidget(EditTag1, 1, 1);
  pattern->addWidget(Label1, 1, 2);
  pattern->addWidget(EditTag2, 1, 3);
  pattern->setColumnStretch(1, 1);
  pattern->setColumnStretch(3, 1);

  CheckBoxSeries =
      named(new QCheckBox(QStringLiteral("Series Numbering: 1 of N, 2 of N, 3 of N"), this), "CheckBoxSeries");

  LabelFolder = named(new QLabel(QStringLiteral("Output folder"), this), "LabelFolder");
  QFont underlined = LabelFolder->font();
  underlined.setUnderline(true);
  LabelFolder->setFont(underlined);
  DirectoryEdit1 = named(new QLineEdit(this), "DirectoryEdit1");
  DirectoryEdit1Browse = named(new QToolButton(this), "DirectoryEdit1Browse");
  DirectoryEdit1Browse->setText(QStringLiteral("..."));
  DirectoryEdit1Browse->setToolTip(QStringLiteral("Browse"));
  BoxSourceFolder = named(new QCheckBox(QStringLiteral("The same as input folder"), this), "BoxSourceFolder");
  BoxChildFolder = named(new QCheckBox(QStringLiteral("Child folder"), this), "BoxChildFolder");
  EditChildFolder = named(new QLineEdit(this), "EditChildFolder");

  ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setFixedHeight(9);
  // Hidden but keeping its place, so the buttons do not jump when a run shows it.
  QSizePolicy keepPlace = ProgressBar1->sizePolicy();
  keepPlace.setRetainSizeWhenHidden(true);
  ProgressBar1->setSizePolicy(keepPlace);
  // Hidden until `setRunning(true)` shows it.
  ProgressBar1->hide();

  Button1 = named(new QPushButton(QStringLiteral("Copy"), this), "Button1");
  ButtonOK = named(new QPushButton(QStringLiteral("Copy and Exit"), this), "ButtonOK");
  ButtonCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "ButtonCancel");
  BtnHelp = named(new QPushButton(QStringLiteral("Help"), this), "BtnHelp");
  // Only Copy and Exit stays a default button, so Enter runs and closes rather than triggering a
  // focused button.
  for (QPushButton* button : {Button1, ButtonCancel, BtnHelp}) button->setAutoDefault(false);
  ButtonOK->setDefault(true);

  auto* copiesRow = new QHBoxLayout;
  copiesRow->addWidget(LabelCopies);
  copiesRow->addWidget(SpinEditCopies);
  copiesRow->addStretch(1);

  auto* folderRow = new QHBoxLayout;
  folderRow->setSpacing(2);
  folderRow->addWidget(DirectoryEdit1, 1);
  folderRow->addWidget(DirectoryEdit1Browse);

  // "Child folder" sits under "The same as input folder", indented, with a corner joining them.
  auto* corner = named(new TCorner(this), "BevelChildCorner");
  corner->setFixedSize(10, 12);
  auto* childRow = new QHBoxLayout;
  childRow->setContentsMargins(8, 0, 0, 0);
  childRow->addWidget(corner, 0, Qt::AlignTop);
  childRow->addWidget(BoxChildFolder);
  childRow->addWidget(EditChildFolder, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnHelp);
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(copiesRow);
  layout->addWidget(RadioGroupSeparators);
  // Check boxes keep their own width: a click beside the text would not tick them.
  layout->addWidget(CheckBoxModify, 0, Qt::AlignLeft);
  layout->addWidget(PanelNewFileName);
  layout->addWidget(CheckBoxSeries, 0, Qt::AlignLeft);
  layout->addSpacing(6);
  layout->addWidget(LabelFolder);
  layout->addLayout(folderRow);
  layout->addWidget(BoxSourceFolder, 0, Qt::AlignLeft);
  layout->addLayout(childRow);
  layout->addStretch(1);
  layout->addWidget(ProgressBar1);
  layout->addLayout(buttons);

  connect(CheckBoxModify, &QCheckBox::clicked, this, [this] { CheckBoxModifyClick(); });
  connect(BoxSourceFolder, &QCheckBox::clicked, this, [this] { BoxSourceFolderClick(); });
  connect(BoxChildFolder, &QCheckBox::clicked, this, [this] { BoxChildFolderClick(); });
  connect(DirectoryEdit1Browse, &QToolButton::clicked, this, [this] { DirectoryEdit1BrowseClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
  connect(BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
}

void TFormMultipleCopy::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  // The size is fixed before centring, so the centring uses the final size. If the layout wants
  // more than 352x399 it gets more; it never gets less.
  setFixedSize(sizeHint().expandedTo(QSize(kClientWidth, kClientHeight)));
  if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
  // Values are reloaded on every program-started show, so anything changed and not stored is
  // dropped.
  FormShow();
}

void TFormMultipleCopy::FormShow() {
  const TMultipleCopyValues v = multipleCopyValues(m_settings, 1);
  // The copy count always starts at 1, whatever was stored.
  SpinEditCopies->setValue(1);
  // An index outside the three items checks none of them and is kept as it is.
  m_separators->setExclusive(false);
  for (QAbstractButton* button : m_separators->buttons()) button->setChecked(false);
  m_separators->setExclusive(true);
  if (QAbstractButton* button = m_separators->button(v.separator)) button->setChecked(true);
  CheckBoxModify->setChecked(v.modify);
  // Setting the check state by code emits no `clicked`, so the handlers are called by hand to
  // update which controls are enabled.
  CheckBoxModifyClick();
  // The tags are filled after `CheckBoxModifyClick` has cleared them, so stored tags show even
  // when the tag fields are disabled.
  EditTag1->setText(fromPath(v.tag1));
  EditTag2->setText(fromPath(v.tag2));
  CheckBoxSeries->setChecked(v.series);
  DirectoryEdit1->setText(fromPath(v.folder));
  EditChildFolder->setText(fromPath(v.childName));
  BoxChildFolder->setChecked(v.childFolder);
  BoxChildFolderClick();
  BoxSourceFolder->setChecked(v.sameFolder);
  // The source-folder handler runs last because it can override the child field's state set just
  // above.
  BoxSourceFolderClick();
}

void TFormMultipleCopy::CheckBoxModifyClick() {
  const bool modify = CheckBoxModify->isChecked();
  for (QWidget* part : std::initializer_list<QWidget*>{LabelOriginal, LabelTag1, LabelTag2, Label1, EditTag1, EditTag2})
    part->setEnabled(modify);
  // Unticking Modify by hand throws away the typed tags; they are not kept for a later re-tick.
  if (!modify) {
    EditTag1->clear();
    EditTag2->clear();
  }
}

void TFormMultipleCopy::BoxSourceFolderClick() {
  const bool same = BoxSourceFolder->isChecked();
  // With a fixed output folder the child box is disabled but keeps its tick. The child field then
  // follows the box only while the input folder is in use.
  BoxChildFolder->setEnabled(same);
  if (same)
    BoxChildFolderClick();
  else
    EditChildFolder->setEnabled(false);
  DirectoryEdit1->setEnabled(!same);
  DirectoryEdit1Browse->setEnabled(!same);
}

void TFormMultipleCopy::BoxChildFolderClick() { EditChildFolder->setEnabled(BoxChildFolder->isChecked()); }

TMultipleCopyValues TFormMultipleCopy::values() const {
  TMultipleCopyValues v;
  v.copies = SpinEditCopies->value();
  const int checked = m_separators->checkedId();
  // When no radio button is checked, `checkedId` is -1, and the stored separator is passed on
  // unchanged.
  v.separator = checked >= 0 ? checked : m_settings.MCopy_Separ;
  v.modify = CheckBoxModify->isChecked();
  v.tag1 = toPath(EditTag1->text());
  v.tag2 = toPath(EditTag2->text());
  v.series = CheckBoxSeries->isChecked();
  v.folder = toPath(DirectoryEdit1->text());
  v.sameFolder = BoxSourceFolder->isChecked();
  v.childFolder = BoxChildFolder->isChecked();
  v.childName = toPath(EditChildFolder->text());
  return v;
}

void TFormMultipleCopy::storeAndRun() {
  // Guards against starting a second run from inside the first, since `fileDone` processes events.
  if (m_running) return;
  const TMultipleCopyValues v = values();
  // Settings are stored before the callback, and stored even when there is no callback to run.
  storeMultipleCopyValues(m_settings, v);
  if (!onRun) return;
  setRunning(true);
  try {
    onRun(v);
  } catch (...) {
    setRunning(false);
    throw;
  }
  setRunning(false);
}

void TFormMultipleCopy::Button1Click() { storeAndRun(); }

void TFormMultipleCopy::ButtonOKClick() {
  storeAndRun();
  // Closes after the run whether it finished or was stopped.
  accept();
}

void TFormMultipleCopy::ButtonCancelClick() { reject(); }

void TFormMultipleCopy::reject() {
  // During a run Cancel and Esc stop it after the file in hand; the dialog stays open.
  if (m_running) {
    m_stopRequested = true;
    return;
  }
  QDialog::reject();
}

void TFormMultipleCopy::closeEvent(QCloseEvent* event) {
  if (m_running) {
    m_stopRequested = true;
    // Ignoring the event keeps the window open while the run winds down.
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TFormMultipleCopy::setRunning(bool running) {
  m_running = running;
  // The flag is cleared at both start and end, so a stop request never carries over into the next
  // run.
  m_stopRequested = false;
  Button1->setEnabled(!running);
  ButtonOK->setEnabled(!running);
  ProgressBar1->setValue(0);
  ProgressBar1->setVisible(running);
}

bool TFormMultipleCopy::fileDone(int done, int total) {
  // The product is taken in `long long` so a large `done` cannot overflow. For example, 3 of 7
  // gives 300/7 = 42. With `total` 0 or below, the bar is left alone.
  if (total > 0) ProgressBar1->setValue(static_cast<int>(static_cast<long long>(done) * 100 / total));
  // Processing events here is what lets Cancel, Esc and close clicks reach the dialog during a
  // run.
  QApplication::processEvents();
  return !m_stopRequested;
}

void TFormMultipleCopy::DirectoryEdit1BrowseClick() {
  const QString title =
      m_lang ? m_lang->translate(QStringLiteral("TFormMultipleCopy"), QStringLiteral("Choose the folder:"))
             : QStringLiteral("Choose the folder:");
  // The chooser starts at the folder in the field and uses Qt's own dialog rather than the
  // platform's.
  const QString folder = QFileDialog::getExistingDirectory(
      this, title, DirectoryEdit1->text(), QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  // An empty result means the chooser was cancelled, and the field is left as it was.
  if (!folder.isEmpty()) DirectoryEdit1->setText(folder);
}

void TFormMultipleCopy::BtnHelpClick() { ShowHelpTopic(QStringLiteral("multiplecopy.htm"), this, m_lang); }

}  // namespace pictaro
