/*
 * Builds a maximised modal preview window that holds its own TImageView, with three zoom buttons
 * laid over the view's viewport corner. runFullScreen creates the window on the stack, translates
 * it, copies the source view into it and runs it modally. On a show the program itself triggers,
 * the image is fitted and m_keepFitting set, so every later resize refits. A button click or a
 * mouse zoom clears the flag through userZoomed, and from then on the user's zoom stays.
 */
#include "browse/FormFullScr.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "browse/Zoom.h"
#include "shell/LangChanger.h"
#include "shell/Messages.h"
#include "widgets/ImageView.h"

namespace pictaro {

namespace {

constexpr int kButtonSize = 32;
constexpr int kGlyphSize = 22;

// The icon drawn by hand where the icon theme has none, so a button is never blank.
QIcon glyphIcon(const QString& glyph, const QColor& color) {
  // The pixmap is painted at 44 by 44 pixels and declared as ratio 2, so it lays out as 22 by 22.
  const qreal dpr = 2.0;  // sharp on high-density screens, scaled down elsewhere
  QPixmap pixmap(QSize(kGlyphSize, kGlyphSize) * dpr);
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(0, 0, kGlyphSize, kGlyphSize);
  // "+" and "-" are drawn as round-capped strokes; any other glyph, such as "1:1", is drawn as
  // bold 11-pixel text.
  if (glyph == QLatin1String("+") || glyph == QLatin1String("-")) {
    QPen pen(color, 3.0, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    // With a 22-pixel box, c is 11 and r is 7.04, so a stroke runs from 3.96 to 18.04.
    const qreal c = kGlyphSize / 2.0, r = kGlyphSize * 0.32;
    painter.drawLine(QPointF(c - r, c), QPointF(c + r, c));
    if (glyph == QLatin1String("+")) painter.drawLine(QPointF(c, c - r), QPointF(c, c + r));
  } else {
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, glyph);
  }
  painter.end();
  return QIcon(pixmap);
}

}  // namespace

TFormFullScr::TFormFullScr(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FormFullScr"));
  setWindowTitle(QStringLiteral("Full Screen Preview"));
  setModal(true);

  ImageView1 = new TImageView(this);
  ImageView1->setObjectName(QStringLiteral("ImageView1"));
  ImageView1->setFrameShape(QFrame::NoFrame);
  ImageView1->SetMouseZoom(true);
  ImageView1->SetMouseScroll(true);
  // Zooming with the mouse wheel stops the refit on resize, just as the buttons do.
  connect(ImageView1, &TImageView::ZoomIn, this, [this] { userZoomed(); });
  connect(ImageView1, &TImageView::ZoomOut, this, [this] { userZoomed(); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ImageView1);

  RxSpeedButton1 = makeButton("RxSpeedButton1", QStringLiteral("Zoom In"), "zoom-in", QStringLiteral("+"));
  RxSpeedButton2 = makeButton("RxSpeedButton2", QStringLiteral("Zoom Out"), "zoom-out", QStringLiteral("-"));
  RxSpeedButton3 =
      makeButton("RxSpeedButton3", QStringLiteral("Zoom Original"), "zoom-original", QStringLiteral("1:1"));
  connect(RxSpeedButton1, &QToolButton::clicked, this, &TFormFullScr::RxSpeedButton1Click);
  connect(RxSpeedButton2, &QToolButton::clicked, this, &TFormFullScr::RxSpeedButton2Click);
  connect(RxSpeedButton3, &QToolButton::clicked, this, &TFormFullScr::RxSpeedButton3Click);

  // The whole screen even where no window manager maximises windows.
  if (const QScreen* where = screen()) setGeometry(where->availableGeometry());
  // Takes effect when the window is shown, whether by exec(), open() or show().
  setWindowState(windowState() | Qt::WindowMaximized);
  ImageView1->setFocus();
}

QToolButton* TFormFullScr::makeButton(const char* name, const QString& text, const char* iconName,
                                      const QString& glyph) {
  // On the viewport, so the buttons sit in the image area's corner and do not scroll with it.
  auto* button = new QToolButton(ImageView1->viewport());
  button->setObjectName(QString::fromLatin1(name));
  button->setText(text);
  button->setToolTip(text);
  QIcon icon = QIcon::fromTheme(QString::fromLatin1(iconName));
  if (icon.isNull()) icon = glyphIcon(glyph, button->palette().color(QPalette::ButtonText));
  button->setIcon(icon);
  button->setIconSize(QSize(kGlyphSize, kGlyphSize));
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // Keyboard focus stays with the view, so Esc and the arrow keys act on the window.
  button->setFocusPolicy(Qt::NoFocus);
  // Counted after the button has been added, so it is the last child; with no other children on
  // the viewport, the three buttons land at x = 0, 32 and 64.
  const int index = static_cast<int>(ImageView1->viewport()->children().size()) - 1;
  button->setGeometry(index * kButtonSize, 0, kButtonSize, kButtonSize);
  return button;
}

void TFormFullScr::assignFrom(const TImageView& source) { ImageView1->Assign(source); }

void TFormFullScr::runFullScreen(QWidget* parent, TLangChanger& lang, const QString& languageFilePath,
                                 const TImageView& source) {
  TFormFullScr form(parent);
  // The language file is chosen first, so TranslateForm works with it.
  lang.SetLangFile(languageFilePath);
  lang.TranslateForm(&form);
  form.assignFrom(source);
  form.exec();
  modalClosed();
}

// The flag is cleared so that a later resize keeps the zoom the user picked.
void TFormFullScr::RxSpeedButton1Click() {
  userZoomed();
  ImageView1->SetZoom(zoomIn(ImageView1->Zoom()));
}

void TFormFullScr::RxSpeedButton2Click() {
  userZoomed();
  ImageView1->SetZoom(zoomOut(ImageView1->Zoom()));
}

void TFormFullScr::RxSpeedButton3Click() {
  userZoomed();
  ImageView1->SetZoom(kZoomOriginal);
}

void TFormFullScr::FormShow() {
  ImageView1->Fit();
  m_keepFitting = true;
}

void TFormFullScr::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for instance when the window is restored;
  // only the show the program triggers refits and turns refitting back on.
  if (!event->spontaneous()) FormShow();
}

void TFormFullScr::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The layout has already given the view its new size.
  if (m_keepFitting) ImageView1->Fit();
}

}  // namespace pictaro
