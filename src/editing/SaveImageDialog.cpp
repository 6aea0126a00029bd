/*
 * Builds the Save As dialog and turns its answer into a file path. The type combo lists
 * writableFileTypes() in order, so a combo index is an index into m_types. Picking a type sets the
 * file list's name filters and, through m_typeIndex, swaps the old type's extension in the name.
 * Callers set the folder, the proposed name and type, and a preview. Save then resolves the typed
 * name against the folder field, appends the type's extension, confirms replacing an existing
 * file, stores the path in m_chosen and accepts.
 */
#include "editing/SaveImageDialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/Messages.h"

namespace pictaro {

namespace {

// The preview label's side; setPreview scales images to fit 196 x 196 inside it.
constexpr int kPreviewSide = 200;

// Sets the widget's object name and returns the widget, so each one is created, named and stored
// in a single statement.
template <class W>
W* named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// Converts through Qt's encoding for file names, so paths pass between the dialog and the
// std::string functions of SaveFileTypes.
QString fromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string toPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

TSaveImageDialog::TSaveImageDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint),
      m_types(writableFileTypes()) {
  setObjectName(QStringLiteral("SaveDialog2"));
  setWindowTitle(QStringLiteral("Save As"));

  LabelFolder = named(new QLabel(QStringLiteral("Folder:"), this), "LabelFolder");
  EditFolder = named(new QLineEdit(this), "EditFolder");
  ButtonUp = named(new QPushButton(QStringLiteral("Up"), this), "ButtonUp");
  ButtonUp->setAutoDefault(false);

  m_model = new QFileSystemModel(this);
  // Folders, including "..", stay listed whatever the name filters. Files that don't match the
  // type's patterns are hidden rather than greyed out.
  m_model->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDot);
  m_model->setNameFilterDisables(false);
  ListFiles = named(new QListView(this), "ListFiles");
  ListFiles->setModel(m_model);
  ListFiles->setMinimumSize(360, 260);

  ImagePreview = named(new QLabel(this), "ImagePreview");
  ImagePreview->setFixedSize(kPreviewSide, kPreviewSide);
  ImagePreview->setAlignment(Qt::AlignCenter);
  ImagePreview->setFrameShape(QFrame::StyledPanel);

  LabelFileName = named(new QLabel(QStringLiteral("File name:"), this), "LabelFileName");
  EditFileName = named(new QLineEdit(this), "EditFileName");
  LabelFileType = named(new QLabel(QStringLiteral("Save as type:"), this), "LabelFileType");
  ComboFileType = named(new QComboBox(this), "ComboFileType");
  // Items are added in m_types order, so the combo's index is an index into m_types. The change
  // signal is connected only later, so filling the combo calls nothing.
  for (const TSaveFileType& type : m_types) ComboFileType->addItem(QString::fromStdString(type.Filter));

  ButtonAdvanced = named(new QPushButton(QStringLiteral("Advanced"), this), "ButtonAdvanced");
  ButtonAdvanced->setAutoDefault(false);
  ButtonSave = named(new QPushButton(QStringLiteral("Save"), this), "ButtonSave");
  // Save is the default button, so Enter in the name field saves. The other buttons turn
  // autoDefault off so that having focus doesn't make them the default.
  ButtonSave->setDefault(true);
  ButtonCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "ButtonCancel");
  ButtonCancel->setAutoDefault(false);

  auto* top = new QHBoxLayout;
  top->addWidget(LabelFolder);
  top->addWidget(EditFolder, 1);
  top->addWidget(ButtonUp);
  auto* middle = new QHBoxLayout;
  middle->addWidget(ListFiles, 1);
  middle->addWidget(ImagePreview, 0, Qt::AlignTop);
  auto* bottom = new QGridLayout;
  bottom->addWidget(LabelFileName, 0, 0);
  bottom->addWidget(EditFileName, 0, 1);
  bottom->addWidget(ButtonSave, 0, 2);
  bottom->addWidget(LabelFileType, 1, 0);
  bottom->addWidget(ComboFileType, 1, 1);
  bottom->addWidget(ButtonCancel, 1, 2);
  bottom->addWidget(ButtonAdvanced, 2, 2);
  bottom->setColumnStretch(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(middle, 1);
  layout->addLayout(bottom);
  resize(640, 440);

  connect(ButtonSave, &QPushButton::clicked, this, [this] { ButtonSaveClick(); });
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ButtonAdvanced, &QPushButton::clicked, this, [this] { ButtonAdvancedClick(); });
  connect(ButtonUp, &QPushButton::clicked, this, [this] {
    QDir dir(folder());
    // cdUp() fails at the root, which leaves the folder as it is.
    if (dir.cdUp()) setFolder(dir.absolutePath());
  });
  connect(ComboFileType, &QComboBox::currentIndexChanged, this, [this](int index) { ComboFileTypeChange(index); });
  connect(ListFiles, &QListView::activated, this, [this](const QModelIndex& index) { ListFilesActivated(index); });
  // A single click copies a file's name into the name field; folders are left to activation.
  connect(ListFiles, &QListView::clicked, this, [this](const QModelIndex& index) {
    if (!m_model->isDir(index)) EditFileName->setText(m_model->fileName(index));
  });
  EditFolder->installEventFilter(this);
}

bool TSaveImageDialog::eventFilter(QObject* watched, QEvent* event) {
  // Enter in the folder box changes the folder; it must not also confirm the dialog.
  if (watched == EditFolder && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      setFolder(EditFolder->text());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TSaveImageDialog::setFolder(const QString& folder) {
  const QString path = QDir(folder).absolutePath();
  // A path that is not an existing folder leaves the list where it was.
  if (!QFileInfo(path).isDir()) return;
  EditFolder->setText(path);
  ListFiles->setRootIndex(m_model->setRootPath(path));
}

// Returns the field's text as it stands, so Up and Save resolve against whatever was typed there,
// even if Enter has not confirmed it yet.
QString TSaveImageDialog::folder() const { return EditFolder->text(); }

void TSaveImageDialog::setProposal(const QString& name, int typeIndex) {
  EditFileName->setText(name);
  const int index = typeIndex >= 0 && typeIndex < ComboFileType->count() ? typeIndex : 0;
  // Selecting the index that is already current emits no change, so a direct call sets up the
  // type's filters and the Advanced button.
  if (ComboFileType->currentIndex() == index)
    ComboFileTypeChange(index);
  else
    ComboFileType->setCurrentIndex(index);
  EditFileName->setFocus();
  EditFileName->selectAll();
}

void TSaveImageDialog::setPreview(const QImage& image) {
  m_preview = image.isNull()
                  ? QImage()
                  : image.scaled(kPreviewSide - 4, kPreviewSide - 4, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  ImagePreview->setPixmap(QPixmap::fromImage(m_preview));
}

const TSaveFileType* TSaveImageDialog::selectedType() const {
  const int i = ComboFileType->currentIndex();
  // Null when the combo is empty or has no current item, as when no format is writable.
  return i >= 0 && i < static_cast<int>(m_types.size()) ? &m_types[i] : nullptr;
}

void TSaveImageDialog::ComboFileTypeChange(int index) {
  const TSaveFileType* type = selectedType();
  ButtonAdvanced->setEnabled(type != nullptr);
  if (!type) return;
  QStringList patterns;
  for (const std::string& ext : type->Extensions) patterns << QStringLiteral("*.") + QString::fromStdString(ext);
  m_model->setNameFilters(patterns);
  // A name that carries the extension of the type left behind takes the new type's.
  const std::string name = toPath(EditFileName->text());
  // The extension is swapped only when the previous type is known, the new one differs and the
  // name's extension belongs to the previous type. "photo.png", leaving PNG for JPEG, becomes
  // "photo.jpg"; a name with another format's extension is kept as it is.
  if (m_typeIndex >= 0 && m_typeIndex != index && fileTypeIndexOf(m_types, name) == m_typeIndex) {
    const std::size_t dot = name.find_last_of('.');
    EditFileName->setText(fromPath(name.substr(0, dot + 1) + type->Extensions.front()));
  }
  m_typeIndex = index;
}

void TSaveImageDialog::ListFilesActivated(const QModelIndex& index) {
  // Activating a file saves under whatever the name field holds at that moment.
  if (m_model->isDir(index))
    setFolder(m_model->filePath(index));
  else
    ButtonSaveClick();
}

void TSaveImageDialog::ButtonAdvancedClick() {
  // Does nothing without a type or without the m_advanced callback; the callback gets the type's
  // format id.
  if (const TSaveFileType* type = selectedType(); type && m_advanced) m_advanced(type->FormatId);
}

void TSaveImageDialog::ButtonSaveClick() {
  const QString typed = EditFileName->text().trimmed();
  const TSaveFileType* type = selectedType();
  if (typed.isEmpty() || !type) return;
  // A relative name is joined to the folder field; an absolute one is used as it is.
  const QString path = QDir(folder()).absoluteFilePath(typed);
  if (QFileInfo(path).isDir()) {  // a folder typed as the name is entered, as in any save dialog
    setFolder(path);
    EditFileName->clear();
    return;
  }
  // The extension is added only after the folder check, so "photo" with a jpg type becomes
  // photo.jpg, and that is the name the existence test below checks.
  const QString file = fromPath(withTypeExtension(toPath(path), *type));
  if (QFileInfo::exists(file)) {
    const auto tr = [this](const QString& s) { return m_translate ? m_translate(s) : s; };
    const QString question =
        QStringLiteral("%1 %2\n%3")
            .arg(file, tr(QStringLiteral("already exists.")), tr(QStringLiteral("Do you want to replace it?")));
    // Declining keeps the dialog open with the name as typed.
    if (!messages().confirm(this, question)) return;
  }
  // Holds the full path, extension included.
  m_chosen = file;
  accept();
}

}  // namespace pictaro
