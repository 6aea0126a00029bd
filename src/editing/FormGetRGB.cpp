/*
 * Builds the channel dialog: three headed views side by side, each with its save button, and Save
 * ALL and Close below. Each view's zoom signals and scroll bar changes call followView, which
 * copies that view's zoom and scroll position to the other two. m_following keeps those copies
 * from echoing back. Every save goes through askName, which uses the test hook m_ask or a
 * translated TSaveImageDialog opened in m_folder. It then goes through write, which saves the
 * files in order and reports the first exception in the error box. setSource must be called first
 * to set the proposed names and the starting folder.
 */
#include "editing/FormGetRGB.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>
#include <exception>

#include "editing/ChannelFiles.h"
#include "editing/SaveFileTypes.h"
#include "editing/SaveImageDialog.h"
#include "imaging/io/ImageIO.h"
#include "shell/LangChanger.h"
#include "shell/Messages.h"
#include "widgets/ImageView.h"
#include "widgets/QImageBridge.h"

namespace pictaro {

namespace {

// The side of each square channel view in pixels; the three views fix the dialog's width.
constexpr int kViewSide = 240;

QPushButton* button(QWidget* parent, const char* name, const char* text) {
  auto* b = new QPushButton(QString::fromLatin1(text), parent);
  b->setObjectName(QString::fromLatin1(name));
  // With auto-default off, Enter does not press whichever save button has the focus.
  b->setAutoDefault(false);
  return b;
}

QLabel* heading(QWidget* parent, const char* name, const char* text) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignCenter);
  return label;
}

TImageView* channelView(QWidget* parent, const char* name) {
  auto* view = new TImageView(parent);
  view->setObjectName(QString::fromLatin1(name));
  // Every view is the same fixed size, so the fixed-size layout keeps the dialog at one size.
  // Smooth zoom is on, and the mouse both zooms and scrolls.
  view->setFixedSize(kViewSide, kViewSide);
  view->SetMouseZoom(true);
  view->SetMouseScroll(true);
  view->SetSmoothZoom(true);
  return view;
}

// Paths are held as std::string in the local file-name encoding; these two helpers convert them to
// and from QString through QFile.
QString decoded(const std::string& name) { return QFile::decodeName(QByteArray::fromStdString(name)); }
std::string encoded(const QString& name) { return QFile::encodeName(name).toStdString(); }

}  // namespace

// The window keeps a title, close button and system menu, and is marked fixed in size.
TFormGetRGB::TFormGetRGB(QWidget* parent, const TLangChanger* lang)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_lang(lang) {
  setObjectName(QStringLiteral("FormGetRGB"));
  setWindowTitle(QStringLiteral("Get RGB Channels"));

  LabelRed = heading(this, "LabelRed", "RED channel");
  LabelGreen = heading(this, "LabelGreen", "GREEN channel");
  LabelBlue = heading(this, "LabelBlue", "BLUE channel");
  ImageViewRed = channelView(this, "ImageViewRed");
  ImageViewGreen = channelView(this, "ImageViewGreen");
  ImageViewBlue = channelView(this, "ImageViewBlue");
  BitBtnSaveRed = button(this, "BitBtnSaveRed", "Save RED");
  BitBtnSaveGreen = button(this, "BitBtnSaveGreen", "Save GREEN");
  BitBtnSaveBlue = button(this, "BitBtnSaveBlue", "Save BLUE");
  BitBtn1 = button(this, "BitBtn1", "Save ALL");
  BitBtnClose = button(this, "BitBtnClose", "Close");

  auto* grid = new QGridLayout;
  QLabel* labels[] = {LabelRed, LabelGreen, LabelBlue};
  TImageView* views[] = {ImageViewRed, ImageViewGreen, ImageViewBlue};
  QPushButton* saves[] = {BitBtnSaveRed, BitBtnSaveGreen, BitBtnSaveBlue};
  for (int i = 0; i < 3; ++i) {
    grid->addWidget(labels[i], 0, i);
    grid->addWidget(views[i], 1, i);
    grid->addWidget(saves[i], 2, i);
  }
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(BitBtn1);
  bottom->addWidget(BitBtnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(bottom);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  for (TImageView* view : views) {
    // The lambda captures the view as the leader, so whichever view the user zooms or scrolls is
    // the one the others copy.
    const auto follow = [this, view] { followView(view); };
    connect(view, &TImageView::ZoomIn, this, follow);
    connect(view, &TImageView::ZoomOut, this, follow);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, follow);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, follow);
  }
  connect(BitBtnSaveRed, &QPushButton::clicked, this, [this] { BitBtnSaveRedClick(); });
  connect(BitBtnSaveGreen, &QPushButton::clicked, this, [this] { BitBtnSaveGreenClick(); });
  connect(BitBtnSaveBlue, &QPushButton::clicked, this, [this] { BitBtnSaveBlueClick(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  // Close simply rejects the dialog; nothing is saved.
  connect(BitBtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormGetRGB::setSource(const std::string& file) {
  const QFileInfo info(decoded(file));
  // Only the name is kept for proposals. An empty path leaves m_folder as it was, so the last
  // folder stays in use.
  m_sourceName = encoded(info.fileName());
  if (!file.empty()) m_folder = encoded(info.absolutePath());
}

void TFormGetRGB::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events, such as the window being restored by the system, are left alone. Only
  // a show made by the program centres the dialog on its screen's free area and refits the views.
  if (event->spontaneous()) return;
  if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
  FormShow();
}

void TFormGetRGB::FormShow() {
  for (TImageView* view : {ImageViewRed, ImageViewGreen, ImageViewBlue}) {
    view->Update();
    // Each view is refreshed and then fitted, so every channel shows whole when the dialog opens.
    view->Fit();
  }
}

void TFormGetRGB::followView(const TImageView* source) {
  // The followers' own scroll changes must not lead back while they are being moved.
  if (m_following) return;
  m_following = true;
  for (TImageView* view : {ImageViewRed, ImageViewGreen, ImageViewBlue}) {
    if (view == source) continue;
    // The zoom is matched before the scroll values, so they are set against the scroll ranges of
    // the new zoom.
    if (view->Zoom() != source->Zoom()) view->SetZoom(source->Zoom());
    view->horizontalScrollBar()->setValue(source->horizontalScrollBar()->value());
    view->verticalScrollBar()->setValue(source->verticalScrollBar()->value());
  }
  m_following = false;
}

void TFormGetRGB::BitBtnSaveRedClick() { saveChannel(*ImageViewRed, "_Red"); }
void TFormGetRGB::BitBtnSaveGreenClick() { saveChannel(*ImageViewGreen, "_Green"); }
void TFormGetRGB::BitBtnSaveBlueClick() { saveChannel(*ImageViewBlue, "_Blue"); }

void TFormGetRGB::saveChannel(const TImageView& view, const char* suffix) {
  // The proposal is built by IEChannelFileName from the source name and the channel's suffix. The
  // save dialog previews this channel's own bitmap.
  const std::optional<std::string> chosen =
      askName(IEChannelFileName(m_sourceName, suffix, m_sourceName), view.Bitmap());
  if (chosen) write({{*chosen, &view}});
}

void TFormGetRGB::BitBtn1Click() {
  // Asks once, proposing the plain source name and previewing the red channel. Each channel's file
  // is then derived from the chosen path plus its suffix.
  const std::optional<std::string> chosen = askName(m_sourceName, ImageViewRed->Bitmap());
  if (!chosen) return;
  write({{IEChannelFileName(*chosen, "_Red", m_sourceName), ImageViewRed},
         {IEChannelFileName(*chosen, "_Green", m_sourceName), ImageViewGreen},
         {IEChannelFileName(*chosen, "_Blue", m_sourceName), ImageViewBlue}});
}

void TFormGetRGB::write(const std::vector<std::pair<std::string, const TImageView*>>& files) {
  // A single try around the loop means the first failing file stops the rest. Files written before
  // it stay written.
  try {
    for (const auto& [file, view] : files) {
      // Each file gets a fresh TImageIO.
      TImageIO io;
      io.SaveToFile(file, view->Bitmap());
    }
  } catch (const std::exception& e) {
    messages().error(this, QString::fromStdString(e.what()));
  }
}

std::optional<std::string> TFormGetRGB::askName(const std::string& name, const TIEBitmap& image) {
  // When a test hook is set, it answers instead of the dialog.
  if (m_ask) return m_ask(name, image);

  TSaveImageDialog dialog(this);
  // Both the form's texts and the dialog's messages are translated only when a translator exists;
  // otherwise they stay in English.
  if (m_lang) m_lang->TranslateForm(&dialog);
  dialog.setMessageTranslator(
      [this](const QString& english) { return m_lang ? m_lang->TranslateMessage(english) : english; });
  if (!m_folder.empty()) dialog.setFolder(decoded(m_folder));
  // The proposed name also picks the starting file type, through fileTypeIndexOf on the dialog's
  // list.
  dialog.setProposal(decoded(name), fileTypeIndexOf(dialog.fileTypes(), name));
  dialog.setPreview(IEBitmapToQImage(image));
  const int result = dialog.exec();
  // Called once exec has returned, whether or not the user accepted.
  modalClosed();
  if (result != QDialog::Accepted) return std::nullopt;
  const std::string chosen = encoded(dialog.chosenFile());
  // The chosen file's folder becomes the next starting folder, so Save ALL after Save RED opens
  // where RED went.
  m_folder = encoded(QFileInfo(dialog.chosenFile()).absolutePath());
  return chosen;
}

}  // namespace pictaro
