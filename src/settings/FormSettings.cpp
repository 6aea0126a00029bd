/*
 * Builds the settings dialog in code and moves values between its widgets and a Settings record.
 * runSettings creates the dialog, selects the language file and translates the dialog, stores the
 * current preview size and runs it modally. Each non-spontaneous show fixes the dialog's size,
 * centres it and then calls FormShow to load the record into the widgets. OK copies every widget
 * back into the record and accepts. Cancel rejects without touching the record. Every widget gets
 * an object name equal to its member name.
 */
#include "settings/FormSettings.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

#include "shell/HelpLauncher.h"
#include "shell/LangChanger.h"

namespace pictaro {

namespace {

// The client area the dialog was designed at; a longer translation may make it wider.
constexpr QSize kDesignSize(488, 439);

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <class T>
T* named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QLabel* label(QWidget* parent, const char* name, const char* text) {
  // The caption is read as UTF-8, and the parent takes ownership of the label.
  return named(new QLabel(QString::fromUtf8(text), parent), name);
}

// As wide as its box and caption: a click in the empty space beside them must not look as if it
// could change the setting.
QCheckBox* checkBox(QWidget* parent, const char* name, const char* text) {
  auto* box = named(new QCheckBox(QString::fromUtf8(text), parent), name);
  // The Maximum horizontal policy keeps the box no wider than its text needs.
  box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  return box;
}

// The settings take any whole number, so the fields do too; they are sized for the numbers a
// person types, not for the widest the range allows.
QSpinBox* spin(QWidget* parent, const char* name) {
  auto* box = named(new QSpinBox(parent), name);
  // The full int range means setValue never clamps a stored value, so FormShow shows it unchanged
  // and OK writes it back unchanged.
  box->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  box->setAccelerated(true);
  // The box is as wide as seven '0' digits plus 24 pixels for frame and arrows; with 8-pixel
  // digits that is 56 + 24 = 80. Setting the maximum to the same value makes the width fixed.
  box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 24);
  box->setMaximumWidth(box->minimumWidth());
  return box;
}

QPushButton* button(QWidget* parent, const char* name, const char* text) {
  auto* b = named(new QPushButton(QString::fromLatin1(text), parent), name);
  // An auto-default button would take Enter while it has the focus, so only OK, made default
  // below, answers Enter.
  b->setAutoDefault(false);
  return b;
}

// encodeName and decodeName convert between QString and the local 8-bit file-name encoding, so a
// path survives the trip through the record's std::string.
std::string toPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString fromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace

// The flags ask for a title, a system menu and a close button only, plus a fixed-size hint. `lang`
// may be null.
TFormSettings::TFormSettings(QWidget* parent, pictaro::Settings& settings, const TLangChanger* lang)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowSystemMenuHint),
      m_settings(settings),
      m_lang(lang) {
  setObjectName(QStringLiteral("FormSettings"));
  setWindowTitle(QStringLiteral("Settings"));

  // --- default starting folder -------------------------------------------------------------------
  GroupBoxFolder = named(new QGroupBox(QStringLiteral("Default starting folder"), this), "GroupBoxFolder");
  DirectoryEdit1 = named(new QLineEdit(GroupBoxFolder), "DirectoryEdit1");
  ButtonBrowse = named(new QToolButton(GroupBoxFolder), "ButtonBrowse");
  ButtonBrowse->setText(QStringLiteral("..."));
  ButtonBrowse->setToolTip(QStringLiteral("Choose the folder:"));
  auto* folderRow = new QHBoxLayout(GroupBoxFolder);
  // The stretch factor gives the spare width to the text field, not the browse button.
  folderRow->addWidget(DirectoryEdit1, 1);
  folderRow->addWidget(ButtonBrowse);

  // --- preview area --------------------------------------------------------------------------------
  GroupBoxPreview = named(new QGroupBox(QStringLiteral("Preview Area"), this), "GroupBoxPreview");
  BoxPreviewDef = checkBox(GroupBoxPreview, "BoxPreviewDef", "Use Default values");
  LabelWidth1 = label(GroupBoxPreview, "LabelWidth1", "Width");
  EditWidth1 = spin(GroupBoxPreview, "EditWidth1");
  LabelHeight1 = label(GroupBoxPreview, "LabelHeight1", "Height");
  EditHeight1 = spin(GroupBoxPreview, "EditHeight1");
  LabelCurrent = label(GroupBoxPreview, "LabelCurrent", "Current");
  QFont underlined = LabelCurrent->font();
  underlined.setUnderline(true);
  LabelCurrent->setFont(underlined);
  LabelWidth2 = label(GroupBoxPreview, "LabelWidth2", "Width");
  EditWidth2 = spin(GroupBoxPreview, "EditWidth2");
  LabelHeight2 = label(GroupBoxPreview, "LabelHeight2", "Height");
  EditHeight2 = spin(GroupBoxPreview, "EditHeight2");
  // They show the preview as it is; there is nothing to set there.
  for (QSpinBox* current : {EditWidth2, EditHeight2}) {
    current->setReadOnly(true);
    current->setEnabled(false);
    current->setButtonSymbols(QAbstractSpinBox::NoButtons);
  }
  BoxZoomFit = checkBox(GroupBoxPreview, "BoxZoomFit", "Zoom Fit");
  auto* preview = new QGridLayout(GroupBoxPreview);
  preview->addWidget(BoxPreviewDef, 0, 0, 1, 2);
  preview->addWidget(LabelCurrent, 0, 3, 1, 2);
  preview->addWidget(LabelWidth1, 1, 0);
  preview->addWidget(EditWidth1, 1, 1);
  preview->addWidget(LabelWidth2, 1, 3);
  preview->addWidget(EditWidth2, 1, 4);
  preview->addWidget(LabelHeight1, 2, 0);
  preview->addWidget(EditHeight1, 2, 1);
  preview->addWidget(LabelHeight2, 2, 3);
  preview->addWidget(EditHeight2, 2, 4);
  preview->addWidget(BoxZoomFit, 3, 0, 1, 5);
  // Column 2 is an empty gap of at least 12 pixels between the set and current pairs. Column 5
  // takes the extra width, so the fields stay packed to the left.
  preview->setColumnMinimumWidth(2, 12);
  preview->setColumnStretch(5, 1);

  // --- thumbnails and captions -------------------------------------------------------------------
  GroupBoxThumbnails = named(new QGroupBox(QStringLiteral("Thumbnails (Small size)"), this), "GroupBoxThumbnails");
  LabelWidth3 = label(GroupBoxThumbnails, "LabelWidth3", "Width");
  EditWidth3 = spin(GroupBoxThumbnails, "EditWidth3");
  LabelHeight3 = label(GroupBoxThumbnails, "LabelHeight3", "Height");
  EditHeight3 = spin(GroupBoxThumbnails, "EditHeight3");
  auto* thumbs = new QGridLayout(GroupBoxThumbnails);
  thumbs->addWidget(LabelWidth3, 0, 0);
  thumbs->addWidget(EditWidth3, 0, 1);
  thumbs->addWidget(LabelHeight3, 1, 0);
  thumbs->addWidget(EditHeight3, 1, 1);
  thumbs->setColumnStretch(2, 1);

  GroupBoxShow = named(new QGroupBox(QStringLiteral("Show"), this), "GroupBoxShow");
  BoxShowIN = checkBox(GroupBoxShow, "BoxShowIN", "Image Number");
  BoxShowFN = checkBox(GroupBoxShow, "BoxShowFN", "File Name");
  auto* show = new QVBoxLayout(GroupBoxShow);
  show->addWidget(BoxShowIN);
  show->addWidget(BoxShowFN);

  // --- fast editing with its crop frame -----------------------------------------------------------
  GroupBoxFastEditing = named(new QGroupBox(QStringLiteral("Fast editing"), this), "GroupBoxFastEditing");
  LabelIncr = label(GroupBoxFastEditing, "LabelIncr", "[+] Increase, %");
  EditIncr = spin(GroupBoxFastEditing, "EditIncr");
  LabelDecr = label(GroupBoxFastEditing, "LabelDecr", "[-] Decrease, %");
  EditDecr = spin(GroupBoxFastEditing, "EditDecr");

  // The crop frame box is a child of the fast-editing box and sits in that box's grid below the
  // two percentage rows.
  GroupBoxCropFrame = named(new QGroupBox(QStringLiteral("Crop Frame"), GroupBoxFastEditing), "GroupBoxCropFrame");
  LabelCropSize = label(GroupBoxCropFrame, "LabelCropSize", "Size (width x height)");
  EditCropWidth = spin(GroupBoxCropFrame, "EditCropWidth");
  EditCropWidth->setToolTip(QStringLiteral("Width"));
  LabelCropX = label(GroupBoxCropFrame, "LabelCropX", "X");
  EditCropHeight = spin(GroupBoxCropFrame, "EditCropHeight");
  EditCropHeight->setToolTip(QStringLiteral("Height"));
  LabelCropStep = label(GroupBoxCropFrame, "LabelCropStep", "Step of moving (pixels)");
  EditCropStep = spin(GroupBoxCropFrame, "EditCropStep");
  EditCropStep->setToolTip(QStringLiteral("Width"));
  BoxCropPersist = checkBox(GroupBoxCropFrame, "BoxCropPersist", "Persistent");
  LabelCropGrid = label(GroupBoxCropFrame, "LabelCropGrid", "Grid size");
  EditCropGrid = spin(GroupBoxCropFrame, "EditCropGrid");
  EditCropGrid->setToolTip(QStringLiteral("Width"));
  // The layout has no parent yet; addLayout below makes the crop grid its owner.
  auto* cropSize = new QHBoxLayout;
  cropSize->addWidget(EditCropWidth);
  cropSize->addWidget(LabelCropX);
  cropSize->addWidget(EditCropHeight);
  cropSize->addStretch();
  auto* crop = new QGridLayout(GroupBoxCropFrame);
  crop->addWidget(LabelCropSize, 0, 0, 1, 2);
  crop->addLayout(cropSize, 1, 0, 1, 2);
  crop->addWidget(LabelCropStep, 2, 0);
  crop->addWidget(EditCropStep, 2, 1);
  crop->addWidget(LabelCropGrid, 3, 0);
  crop->addWidget(EditCropGrid, 3, 1);
  crop->addWidget(BoxCropPersist, 4, 0, 1, 2);
  // The label column takes the extra width, which pushes the fields to the right edge of the box.
  crop->setColumnStretch(0, 1);

  auto* fast = new QGridLayout(GroupBoxFastEditing);
  fast->addWidget(LabelIncr, 0, 0);
  fast->addWidget(EditIncr, 0, 1);
  fast->addWidget(LabelDecr, 1, 0);
  fast->addWidget(EditDecr, 1, 1);
  fast->addWidget(GroupBoxCropFrame, 2, 0, 1, 2);
  fast->setColumnStretch(0, 1);

  BoxAdjustOrientation = checkBox(this, "BoxAdjustOrientation", "Auto Adjust Orientation");
  BoxMoveToTrash = checkBox(this, "BoxMoveToTrash", "Move deleted files to the trash");

  ButtonOK = button(this, "ButtonOK", "OK");
  ButtonOK->setDefault(true);
  ButtonCancel = button(this, "ButtonCancel", "Cancel");
  ButtonHelp = button(this, "ButtonHelp", "Help");
  connect(ButtonOK, &QPushButton::clicked, this, &TFormSettings::ButtonOKClick);
  // Cancel only closes the dialog; nothing is written to the record.
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ButtonHelp, &QPushButton::clicked, this, &TFormSettings::ButtonHelpClick);
  connect(ButtonBrowse, &QToolButton::clicked, this, &TFormSettings::ButtonBrowseClick);

  // Two columns under the folder: what is shown on the left, fast editing and the two file
  // switches on the right; the buttons at the foot.
  auto* left = new QVBoxLayout;
  left->addWidget(GroupBoxPreview);
  left->addWidget(GroupBoxThumbnails);
  left->addWidget(GroupBoxShow);
  auto* right = new QVBoxLayout;
  right->addWidget(GroupBoxFastEditing);
  // The stretch pushes the two file switches to the bottom of the right column.
  right->addStretch();
  right->addWidget(BoxAdjustOrientation);
  right->addWidget(BoxMoveToTrash);
  auto* columns = new QHBoxLayout;
  // Equal stretch factors split the width evenly between the two columns.
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  buttons->addWidget(ButtonHelp);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBoxFolder);
  // The columns take any extra height, so the folder row stays at the top and the buttons at the
  // foot.
  layout->addLayout(columns, 1);
  layout->addLayout(buttons);
}

void TFormSettings::setCurrentPreviewSize(QSize size) {
  EditWidth2->setValue(size.width());
  EditHeight2->setValue(size.height());
}

void TFormSettings::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show, such as un-minimising the window, is skipped so that typed but unsaved
  // values are not reloaded from the record.
  if (event->spontaneous()) return;
  // The thumbnail fields line up under the preview's, whatever width the translated captions take.
  layout()->activate();
  static_cast<QGridLayout*>(GroupBoxThumbnails->layout())->setColumnMinimumWidth(0, LabelWidth1->width());
  layout()->activate();
  // A fixed frame at the designed size, or wider when a translation needs it; centred on screen.
  setFixedSize(sizeHint().expandedTo(kDesignSize));
  // screen() can be null, in which case the dialog keeps its position.
  if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
  // The widgets are filled only after the layout and size are settled.
  FormShow();
}

// Each widget is loaded straight from its field, with no checks or conversions apart from the
// folder's path decoding.
void TFormSettings::FormShow() {
  const pictaro::Settings& s = m_settings;
  DirectoryEdit1->setText(fromPath(s.FolderStart));
  BoxPreviewDef->setChecked(s.PreviewDef);
  EditWidth1->setValue(s.PreviewWidth);
  EditHeight1->setValue(s.PreviewHeight);
  BoxZoomFit->setChecked(s.ZoomFit);
  EditWidth3->setValue(s.ThumbWidth);
  EditHeight3->setValue(s.ThumbHeight);
  BoxShowIN->setChecked(s.ShowIN);
  BoxShowFN->setChecked(s.ShowFN);
  EditIncr->setValue(s.Incr);
  EditDecr->setValue(s.Decr);
  EditCropWidth->setValue(s.CropWidth);
  EditCropHeight->setValue(s.CropHeight);
  EditCropStep->setValue(s.CropStep);
  BoxCropPersist->setChecked(s.CropPersist);
  EditCropGrid->setValue(s.CropGrid);
  BoxAdjustOrientation->setChecked(s.AdjustOrientation);
  BoxMoveToTrash->setChecked(s.MoveToTrash);
}

void TFormSettings::ButtonOKClick() {
  // A number still being typed counts as typed, as when the field had lost the focus.
  for (QSpinBox* box : findChildren<QSpinBox*>())
    if (!box->isReadOnly()) box->interpretText();
  pictaro::Settings& s = m_settings;
  // The folder is stored as typed, without checking that it exists.
  s.FolderStart = toPath(DirectoryEdit1->text());
  s.PreviewDef = BoxPreviewDef->isChecked();
  s.PreviewWidth = EditWidth1->value();
  s.PreviewHeight = EditHeight1->value();
  s.ZoomFit = BoxZoomFit->isChecked();
  s.ThumbWidth = EditWidth3->value();
  s.ThumbHeight = EditHeight3->value();
  s.ShowIN = BoxShowIN->isChecked();
  s.ShowFN = BoxShowFN->isChecked();
  s.Incr = EditIncr->value();
  s.Decr = EditDecr->value();
  s.CropWidth = EditCropWidth->value();
  s.CropHeight = EditCropHeight->value();
  s.CropStep = EditCropStep->value();
  s.CropPersist = BoxCropPersist->isChecked();
  s.CropGrid = EditCropGrid->value();
  s.AdjustOrientation = BoxAdjustOrientation->isChecked();
  s.MoveToTrash = BoxMoveToTrash->isChecked();
  // accept is called only after every field is written, so exec returning Accepted means the
  // record is complete.
  accept();
}

void TFormSettings::ButtonBrowseClick() {
  // Without a translator the title stays in English.
  const QString title = m_lang ? m_lang->translate(TLangChanger::contextOf(this), QStringLiteral("Choose the folder:"))
                               : QStringLiteral("Choose the folder:");
  // Qt's folder dialog has its own button for a new folder.
  const QString folder = QFileDialog::getExistingDirectory(this, title, DirectoryEdit1->text());
  // An empty result means the chooser was cancelled, so the field keeps its text.
  if (!folder.isEmpty()) DirectoryEdit1->setText(folder);
}

// The dialog stays open beside the page.
void TFormSettings::ButtonHelpClick() { ShowHelpTopic(QStringLiteral("settings.htm"), this, m_lang); }

// The language file is set before TranslateForm, and the current size is stored before exec so
// that it is in place when the dialog shows. The dialog lives on the stack and is destroyed on
// return.
bool TFormSettings::runSettings(QWidget* parent, TLangChanger& lang, const QString& languageFilePath,
                                pictaro::Settings& settings, QSize currentPreview) {
  TFormSettings dialog(parent, settings, &lang);
  lang.SetLangFile(languageFilePath);
  lang.TranslateForm(&dialog);
  dialog.setCurrentPreviewSize(currentPreview);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace pictaro
