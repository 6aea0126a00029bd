/*
 * Edits a 3 x 3 convolution kernel and its divisor for the preview dialog. Every user edit goes
 * through fieldChanged, which reselects the matching preset and emits changed. setFilter fills all
 * ten fields with m_setting raised, so their signals do nothing, then reselects the preset once.
 * Choosing a preset and loading a file both go through setFilter and then emit changed once. Load
 * and Save share chooseFile, which remembers the last folder used.
 */
#include "editing/PreviewPageUserFilter.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cstring>

#include "shell/LangChanger.h"
#include "shell/Messages.h"

namespace pictaro {

namespace {

// Returns the same pointer, so creating and naming a widget fits in one expression.
template <class T>
T* named(T* widget, const QString& name) {
  widget->setObjectName(name);
  return widget;
}

QSpinBox* valueField(QWidget* parent, const QString& name, int start) {
  auto* edit = named(new QSpinBox(parent), name);
  // Kernel cells and the divisor share this range.
  edit->setRange(kFilterValueMin, kFilterValueMax);
  edit->setValue(start);
  edit->setAlignment(Qt::AlignRight);
  return edit;
}

// QFile::encodeName gives the local 8-bit form of the file name that the std::string file
// functions need.
std::string encoded(const QString& file) { return QFile::encodeName(file).toStdString(); }

}  // namespace

TPreviewPageUserFilter::TPreviewPageUserFilter(QWidget* parent, const TLangChanger* lang)
    : QWidget(parent), m_lang(lang), m_folder(QDir::homePath()) {
  setObjectName(QStringLiteral("PageUserFilter"));
  // A default-constructed TUserFilter supplies the fields' starting values.
  const TUserFilter start;

  LabelKernel = named(new QLabel(QStringLiteral("Kernel:"), this), QStringLiteral("LabelKernel"));
  auto* kernel = new QGridLayout;
  kernel->addWidget(LabelKernel, 0, 0, 1, 3);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) {
      // Names follow row then column, for example EditKernel01 for row 0, column 1.
      EditKernel[i][k] = valueField(this, QStringLiteral("EditKernel%1%2").arg(i).arg(k), start.matrix[i][k]);
      kernel->addWidget(EditKernel[i][k], i + 1, k);
    }
  LabelKernel->setBuddy(EditKernel[0][0]);

  LabelDivisor = named(new QLabel(QStringLiteral("Divisor:"), this), QStringLiteral("LabelDivisor"));
  EditDivisor = valueField(this, QStringLiteral("EditDivisor"), start.divisor);
  LabelDivisor->setBuddy(EditDivisor);
  LabelPresets = named(new QLabel(QStringLiteral("Presets:"), this), QStringLiteral("LabelPresets"));
  ComboBoxPresets = named(new QComboBox(this), QStringLiteral("ComboBoxPresets"));
  // Items are added in the order of IEUserFilterPresets, so a combo index is a preset index;
  // ComboBoxPresetsChange relies on that.
  for (const TUserFilterPreset& preset : IEUserFilterPresets()) ComboBoxPresets->addItem(translated(preset.name));
  LabelPresets->setBuddy(ComboBoxPresets);
  BtnLoadFilter = named(new QPushButton(QStringLiteral("&Load"), this), QStringLiteral("BtnLoadFilter"));
  BtnSaveFilter = named(new QPushButton(QStringLiteral("&Save"), this), QStringLiteral("BtnSaveFilter"));
  for (QPushButton* b : {BtnLoadFilter, BtnSaveFilter}) b->setAutoDefault(false);

  auto* settings = new QGridLayout;
  settings->addWidget(LabelDivisor, 0, 0);
  settings->addWidget(EditDivisor, 0, 1, Qt::AlignLeft);
  settings->addWidget(LabelPresets, 1, 0);
  settings->addWidget(ComboBoxPresets, 1, 1);
  auto* files = new QHBoxLayout;
  files->addWidget(BtnLoadFilter);
  files->addWidget(BtnSaveFilter);
  files->addStretch();
  settings->addLayout(files, 2, 0, 1, 2);
  settings->setRowStretch(3, 1);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(kernel);
  layout->addSpacing(24);
  layout->addLayout(settings);
  layout->addStretch();

  showPreset();
  // Connected after the fields get their start values, so construction raises no changed.
  for (auto& row : EditKernel)
    for (QSpinBox* edit : row) connect(edit, &QSpinBox::valueChanged, this, [this] { fieldChanged(); });
  connect(EditDivisor, &QSpinBox::valueChanged, this, [this] { fieldChanged(); });
  // activated, unlike currentIndexChanged, fires only on a user choice. showPreset's
  // setCurrentIndex therefore starts no loop.
  connect(ComboBoxPresets, &QComboBox::activated, this, [this](int index) { ComboBoxPresetsChange(index); });
  connect(BtnLoadFilter, &QPushButton::clicked, this, [this] { BtnLoadFilterClick(); });
  connect(BtnSaveFilter, &QPushButton::clicked, this, [this] { BtnSaveFilterClick(); });
}

QString TPreviewPageUserFilter::translated(const char* english) const {
  const QString text = QString::fromLatin1(english);
  // With no translator the English text is used unchanged.
  return m_lang ? m_lang->translate(QStringLiteral("TFormPreviews"), text) : text;
}

QString TPreviewPageUserFilter::message(const char* english) const {
  const QString text = QString::fromLatin1(english);
  return m_lang ? m_lang->TranslateMessage(text) : text;
}

TUserFilter TPreviewPageUserFilter::filter() const {
  TUserFilter f;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) f.matrix[i][k] = EditKernel[i][k]->value();
  f.divisor = EditDivisor->value();
  return f;
}

void TPreviewPageUserFilter::setFilter(const TUserFilter& f) {
  // A preset changes up to ten fields, each firing valueChanged. m_setting makes fieldChanged
  // ignore them all, and one showPreset follows.
  m_setting = true;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EditKernel[i][k]->setValue(f.matrix[i][k]);
  EditDivisor->setValue(f.divisor);
  m_setting = false;
  showPreset();
}

void TPreviewPageUserFilter::fieldChanged() {
  if (m_setting) return;
  showPreset();
  emit changed();
}

void TPreviewPageUserFilter::showPreset() { ComboBoxPresets->setCurrentIndex(IEUserFilterPresetOf(filter())); }

void TPreviewPageUserFilter::ComboBoxPresetsChange(int index) {
  const std::vector<TUserFilterPreset>& presets = IEUserFilterPresets();
  // An index outside the preset list, such as -1, is ignored.
  if (index < 0 || index >= int(presets.size())) return;
  setFilter(presets[std::size_t(index)].filter);
  emit changed();
}

QString TPreviewPageUserFilter::chooseFile(bool saving) {
  QFileDialog dialog(this, message(saving ? "Save filter to file ..." : "Load filter from file ..."));
  dialog.setObjectName(saving ? QStringLiteral("SaveDialogFilter") : QStringLiteral("OpenDialogFilter"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilter(translated("Filter") + QStringLiteral(" (*.flt)"));
  // A typed name without a suffix gets ".flt" added.
  dialog.setDefaultSuffix(QStringLiteral("flt"));
  dialog.setDirectory(m_folder);
  // A file counts as chosen only if the dialog was accepted and returned a non-empty selection.
  const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  modalClosed();
  if (!chosen) return {};
  const QString file = dialog.selectedFiles().constFirst();
  // The next Load or Save dialog opens in this file's folder.
  m_folder = QFileInfo(file).absolutePath();
  return file;
}

void TPreviewPageUserFilter::BtnLoadFilterClick() {
  const QString file = chooseFile(false);
  if (!file.isEmpty()) loadFrom(file);
}

void TPreviewPageUserFilter::BtnSaveFilterClick() {
  const QString file = chooseFile(true);
  if (!file.isEmpty()) saveTo(file);
}

bool TPreviewPageUserFilter::loadFrom(const QString& file) {
  // The reader works on a copy of the current filter. The fields change only through setFilter
  // after a successful read.
  TUserFilter loaded = filter();
  const TFilterReadResult read = IEReadFilterFile(encoded(file), loaded);
  if (!read.ok()) {
    QString text = message("The filter cannot be read from") + QLatin1Char(' ') + file + QStringLiteral(": ");
    // A line number is added only when the reader gives one above 0.
    if (read.line > 0) text += message("line") + QLatin1Char(' ') + QString::number(read.line) + QStringLiteral(": ");
    if (read.fault == TFilterFault::CannotRead) {
      // The reader's error number is turned into the system's text for it.
      text += QString::fromLocal8Bit(std::strerror(read.error));
    } else {
      text += message(IEFilterFaultText(read.fault));
      // The word at fault, cut short: a binary file may hold one of any length.
      QString token = QString::fromStdString(read.token);
      // A 30-character token becomes its first 24 characters followed by "...".
      if (token.size() > 24) token = token.left(24) + QStringLiteral("...");
      if (!token.isEmpty()) text += QStringLiteral(" (") + token + QLatin1Char(')');
    }
    messages().error(this, text);
    return false;
  }
  setFilter(loaded);
  emit changed();
  return true;
}

bool TPreviewPageUserFilter::saveTo(const QString& file) {
  // A non-zero return is an error number, reported through strerror; the fields stay as they are.
  if (const int error = IEWriteFilterFile(encoded(file), filter()); error != 0) {
    messages().error(this, message("The filter cannot be saved to") + QLatin1Char(' ') + file + QStringLiteral(": ") +
                               QString::fromLocal8Bit(std::strerror(error)));
    return false;
  }
  return true;
}

}  // namespace pictaro
