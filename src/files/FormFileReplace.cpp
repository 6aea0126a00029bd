/*
 * Shows a modal dialog asking what to do when a file already exists at the destination. The two
 * pictures are shown side by side, each with its folder, its size and the shared file name.
 * `askFileReplace` builds the dialog, translates it, fills it from a `TReplaceQuestion` and runs
 * it. Each button stores a `TReplaceChoice` through `closeWith`, and `answer` reads that choice
 * afterwards. The Rename to field is only passed on for `RenameTo`. The pictures are fitted and
 * the dialog centred only once the layout has given the views their size, in `showEvent`.
 */
#include "files/FormFileReplace.h"

#include <QFile>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>
#include <exception>

#include "base/TextFormat.h"
#include "files/FileOps.h"
#include "imaging/io/ImageIO.h"
#include "shell/LangChanger.h"
#include "shell/Messages.h"
#include "widgets/ImageView.h"

namespace pictaro {

namespace {

// `kTextWidth` is 16 pixels narrower than `kGroupWidth`, so each fixed-width label and the picture
// view fit inside their fixed-size group box.
constexpr int kGroupWidth = 273;
constexpr int kGroupHeight = 353;
constexpr int kTextWidth = 257;
constexpr int kViewHeight = 241;
// Folder lines are shortened to this many pixels, eliding in the middle so that both the
// volume and the last folders stay readable.
constexpr int kPathWidth = 250;

// Creates an empty framed label of fixed width. Its text is set later by `fill`.
QLabel* sunkenText(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFixedWidth(kTextWidth);
  label->setAlignment(Qt::AlignCenter);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return label;
}

// `autoDefault` is off, so a focused button never becomes the default. Enter keeps going to OK,
// even from the Rename to field.
QPushButton* button(QWidget* parent, const char* name, const char* text, const char* hint) {
  auto* b = new QPushButton(QString::fromLatin1(text), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(QString::fromLatin1(hint));
  b->setAutoDefault(false);
  return b;
}

TImageView* pictureView(QWidget* parent, const char* name) {
  auto* view = new TImageView(parent);
  view->setObjectName(QString::fromLatin1(name));
  view->setFixedSize(kTextWidth, kViewHeight);
  // The Dark palette colour marks the picture area, so a view left empty by an unreadable file
  // still shows where the picture would be.
  view->SetBackground(parent->palette().color(QPalette::Dark));
  view->SetMouseZoom(true);
  view->SetMouseScroll(true);
  return view;
}

// Turns file-name bytes into text with Qt's local file-name decoding. `answer` turns the rename
// text back with the matching `encodeName`.
QString decoded(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

// "WxH, size" for a picture that could be read; the file size alone for one that could not.
QString sizeText(bool read, const TIOParams& params, const std::string& path) {
  // The file size is asked for whether or not the picture could be read, so an unreadable file
  // still shows its size. For a readable 4000 by 3000 picture the text is "4000x3000, " followed
  // by what `FormatFileSize` returns.
  const QString bytes = QString::fromStdString(FormatFileSize(fileSizeOf(path)));
  if (!read) return bytes;
  return QStringLiteral("%1x%2, %3").arg(params.Width).arg(params.Height).arg(bytes);
}

// Loads `path` into `view`, upright; an unreadable file leaves the view empty. True when read.
bool showPicture(TImageView& view, const std::string& path, TIOParams& params) {
  TImageIO io;
  // Orientation adjustment must be set before the load so that the bitmap arrives already turned
  // upright.
  io.Params.EnableAdjustOrientation = true;
  // The view is cleared first, so a failed load never leaves the previous picture behind.
  view.Clear();
  try {
    io.LoadFromFile(path, *view.IEBitmap());
  } catch (const std::exception&) {
    // Cleared again because the load may have written part of a picture into the bitmap before
    // throwing. Only `std::exception` is caught here.
    view.Clear();
    return false;
  }
  // `params` is only written on success. On failure the caller's value stays as it was, and
  // `sizeText` does not read it when `read` is false.
  params = io.Params;
  view.Update();
  return true;
}

QGroupBox* group(QWidget* parent, const char* name, const char* caption, QLabel* path, TImageView* view, QLabel* size,
                 QLabel* fileName) {
  auto* box = new QGroupBox(QString::fromLatin1(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setFixedSize(kGroupWidth, kGroupHeight);
  auto* layout = new QVBoxLayout(box);
  for (QWidget* w : {static_cast<QWidget*>(path), static_cast<QWidget*>(view), static_cast<QWidget*>(size),
                     static_cast<QWidget*>(fileName)}) {
    // Each widget is moved into the box, so the box owns it and deletes it.
    w->setParent(box);
    layout->addWidget(w, 0, Qt::AlignHCenter);
  }
  // The stretch keeps the four widgets packed at the top of the fixed-height box.
  layout->addStretch();
  return box;
}

}  // namespace

TFormFileReplace::TFormFileReplace(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("FormFileReplace"));
  setWindowTitle(QStringLiteral("Confirm File Replace"));

  // The destination side (the "New" widgets, `GroupBox2`) is built first and placed on the left.
  // The incoming side (the "Old" widgets, `GroupBox1`) is placed on the right.
  PathNew = sunkenText(this, "PathNew");
  ImageView2 = pictureView(this, "ImageView2");
  SizeNew = sunkenText(this, "SizeNew");
  FileNameNew = sunkenText(this, "FileNameNew");
  GroupBox2 = group(this, "GroupBox2", "Replace file : ", PathNew, ImageView2, SizeNew, FileNameNew);

  PathOld = sunkenText(this, "PathOld");
  ImageView1 = pictureView(this, "ImageView1");
  SizeOld = sunkenText(this, "SizeOld");
  FileNameOld = sunkenText(this, "FileNameOld");
  GroupBox1 = group(this, "GroupBox1", "With file : ", PathOld, ImageView1, SizeOld, FileNameOld);

  BitBtn1 =
      button(this, "BitBtn1", "Rename to", "Allows you to rename the file to avoid overwriting the clashing file");
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  BitBtn2 = button(this, "BitBtn2", "OK", "Overwrite the file");
  BitBtn2->setDefault(true);
  BitBtn3 = button(this, "BitBtn3", "&All", "Overwrite all file");
  BitBtn4 = button(this, "BitBtn4", "&Skip", "Do not move/copy this file but continue processing other selected files");
  BitBtn5 = button(this, "BitBtn5", "Cancel", "Cancel the move/copy of the selected files");

  auto* groups = new QHBoxLayout;
  groups->addWidget(GroupBox2);
  groups->addWidget(GroupBox1);

  auto* renameRow = new QHBoxLayout;
  renameRow->addWidget(BitBtn1);
  renameRow->addWidget(Edit1, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {BitBtn2, BitBtn3, BitBtn4, BitBtn5}) buttons->addWidget(b);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(groups);
  layout->addLayout(renameRow);
  layout->addLayout(buttons);
  // `SetFixedSize` pins the dialog to the layout's size hint, so it cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Every button ends the dialog through `closeWith`, which records the choice before closing.
  connect(BitBtn1, &QPushButton::clicked, this, [this] { closeWith(TReplaceChoice::RenameTo); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { closeWith(TReplaceChoice::Overwrite); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { closeWith(TReplaceChoice::All); });
  connect(BitBtn4, &QPushButton::clicked, this, [this] { closeWith(TReplaceChoice::Skip); });
  connect(BitBtn5, &QPushButton::clicked, this, [this] { closeWith(TReplaceChoice::Cancel); });
}

void TFormFileReplace::fill(const TReplaceQuestion& question) {
  // One set of font metrics serves both folder lines, because both labels are made by `sunkenText`
  // in the same way.
  const QFontMetrics metrics(PathOld->font());
  PathOld->setText(metrics.elidedText(decoded(question.sourceFolder), Qt::ElideMiddle, kPathWidth));
  PathNew->setText(metrics.elidedText(decoded(question.destinationFolder), Qt::ElideMiddle, kPathWidth));
  // The tooltips carry the full folder, since the label may show only its middle-elided form.
  PathOld->setToolTip(decoded(question.sourceFolder));
  PathNew->setToolTip(decoded(question.destinationFolder));

  TIOParams incoming, present;
  // `ImageView1` (the right side) shows the source file, and `ImageView2` shows the file already
  // at the destination.
  const bool incomingRead = showPicture(*ImageView1, question.sourcePath, incoming);
  const bool presentRead = showPicture(*ImageView2, question.destinationPath, present);
  SizeOld->setText(sizeText(incomingRead, incoming, question.sourcePath));
  SizeNew->setText(sizeText(presentRead, present, question.destinationPath));

  const QString name = decoded(question.fileName);
  FileNameOld->setText(name);
  FileNameNew->setText(name);
  // The rename field starts from the clashing name, so the user only edits it.
  Edit1->setText(name);
}

TReplaceAnswer TFormFileReplace::answer() const {
  TReplaceAnswer result;
  result.choice = m_choice;
  // `renameTo` is filled only for `RenameTo`. For any other choice it keeps its default value.
  if (m_choice == TReplaceChoice::RenameTo) result.renameTo = QFile::encodeName(Edit1->text()).toStdString();
  return result;
}

void TFormFileReplace::closeWith(TReplaceChoice choice) {
  m_choice = choice;
  // Cancel makes `exec` return Rejected and every other choice Accepted. Esc also reaches `reject`
  // without passing here, so `m_choice` keeps its Cancel default.
  if (choice == TReplaceChoice::Cancel)
    reject();
  else
    accept();
}

void TFormFileReplace::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous shows come from the window system, for example a restore. Only the show started by
  // the program centres the dialog and refits the pictures.
  if (event->spontaneous()) return;
  // Moving by the difference of the two centres puts the dialog's centre on the screen's. With an
  // available area centred at (960,520) and a 600x450 dialog whose rect centre is (299,224), the
  // top-left goes to (661,296).
  if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
  // The views know their size only now.
  ImageView1->Fit();
  ImageView2->Fit();
}

TReplaceAnswer askFileReplace(QWidget* parent, const TLangChanger* lang, const TReplaceQuestion& question) {
  TFormFileReplace dialog(parent);
  // Translation runs before `fill`, so the texts `fill` sets are the last ones written.
  if (lang) lang->TranslateForm(&dialog);
  dialog.fill(question);
  dialog.exec();
  modalClosed();
  // The answer is copied out before the stack dialog is destroyed on return.
  return dialog.answer();
}

}  // namespace pictaro
