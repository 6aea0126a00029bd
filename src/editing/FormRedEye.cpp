/*
 * Builds the red-eye dialog from a tool bar of six commands above an image view that draws
 * circular selections, with ImageProc1 attached to that view. Remove works on the view's image
 * through ImageProc1, which also keeps the undo steps. The Undo button is enabled only after a
 * step that ImageProc1 reports it can undo, and setImage clears both the picture and the undo
 * steps. Help text passes through the optional language changer, and Exit closes the dialog with
 * accept().
 */
#include "editing/FormRedEye.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include "imaging/ops/RedEye.h"
#include "shell/Icons.h"
#include "shell/LangChanger.h"
#include "shell/Messages.h"
#include "widgets/ImageView.h"

namespace pictaro {

namespace {

constexpr int kWidth = 696;
constexpr int kHeight = 480;
constexpr int kUndoLimit = 5;
// The zoom is multiplied or divided by this each step, so for example 100 becomes 141.4 and then
// 200.
constexpr double kZoomStep = 1.4142135623730951;  // sqrt 2: two steps double the size

// Adds an action with its icon and English text to `bar`, and gives the action and its tool button
// the same object name.
QAction* toolAction(QToolBar* bar, const char* name, const char* text, const char* icon) {
  QAction* action = bar->addAction(commandIcon(QString::fromLatin1(icon)), QString::fromLatin1(text));
  action->setObjectName(QString::fromLatin1(name));
  // Without a tool tip of its own the hint is the (translated) text.
  // The button goes by the item's name too, so that it can be found like any other control.
  bar->widgetForAction(action)->setObjectName(QString::fromLatin1(name));
  return action;
}

}  // namespace

TFormRedEye::TFormRedEye(QWidget* parent, const TLangChanger* lang)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint),
      m_lang(lang) {
  setObjectName(QStringLiteral("FormRedEye"));
  setWindowTitle(QStringLiteral("Remove Red Eye"));
  resize(kWidth, kHeight);

  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  TBUndo = toolAction(ToolBar1, "TBUndo", "Undo", "edit-undo");
  TBRemove = toolAction(ToolBar1, "TBRemove", "Remove", "pictaro-red-eye");
  TBZoomIn = toolAction(ToolBar1, "TBZoomIn", "Zoom In", "zoom-in");
  TBZoomOut = toolAction(ToolBar1, "TBZoomOut", "Zoom Out", "zoom-out");
  TBHelp = toolAction(ToolBar1, "TBHelp", "Help", "help-contents");
  TBExit = toolAction(ToolBar1, "TBExit", "Exit", "application-exit");

  ImageView1 = new TImageView(this);
  ImageView1->setObjectName(QStringLiteral("ImageView1"));
  // Circles are the selection shape that RemoveRedEyes works inside.
  ImageView1->SetSelectionMode(TImageView::smCircle);
  ImageView1->SetBackground(QApplication::palette().color(QPalette::Button));
  // Attaching the view lets the processor act on the view's own bitmap and selection, and keep at
  // most kUndoLimit steps.
  ImageProc1.AttachedView = ImageView1;
  ImageProc1.UndoLimit = kUndoLimit;

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ToolBar1);
  // The stretch factor 1 gives the view all the height the tool bar does not use.
  layout->addWidget(ImageView1, 1);

  connect(TBUndo, &QAction::triggered, this, [this] { TBUndoClick(); });
  connect(TBRemove, &QAction::triggered, this, [this] { TBRemoveClick(); });
  connect(TBZoomIn, &QAction::triggered, this, [this] { TBZoomInClick(); });
  connect(TBZoomOut, &QAction::triggered, this, [this] { TBZoomOutClick(); });
  connect(TBHelp, &QAction::triggered, this, [this] { TBHelpClick(); });
  connect(TBExit, &QAction::triggered, this, [this] { TBExitClick(); });
  // Nothing can be undone before the first removal.
  TBUndo->setEnabled(false);
}

// The view is cleared before the copy is assigned, so no selection is left over from an earlier
// image, and the undo steps of that image are dropped with it.
void TFormRedEye::setImage(const TIEBitmap& image) {
  ImageView1->Clear();
  ImageView1->AssignBitmap(image);
  ImageProc1.ClearAllUndo();
  TBUndo->setEnabled(false);
}

const TIEBitmap& TFormRedEye::image() const { return ImageView1->Bitmap(); }

void TFormRedEye::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show comes from the window system, for example a restore after minimizing, and
  // must not move a dialog the user may have placed.
  if (event->spontaneous()) return;
  if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

void TFormRedEye::TBRemoveClick() {
  RemoveRedEyes(ImageProc1);
  // The button follows CanUndo rather than being switched on, so a removal that stored no undo
  // step leaves it disabled.
  TBUndo->setEnabled(ImageProc1.CanUndo());
}

void TFormRedEye::TBUndoClick() {
  // Both tests must hold, because an undo count of zero means nothing is left to restore.
  if (ImageProc1.CanUndo() && ImageProc1.UndoCount() != 0) {
    ImageProc1.Undo(false);
    // After the step is undone the stored undo steps are cleared, and the button is set from
    // CanUndo again.
    ImageProc1.ClearUndo();
    TBUndo->setEnabled(ImageProc1.CanUndo());
  } else {
    // Reaching here means nothing can be undone, so the button is disabled to match.
    TBUndo->setEnabled(false);
  }
}

void TFormRedEye::TBZoomInClick() { ImageView1->SetZoom(ImageView1->Zoom() * kZoomStep); }

void TFormRedEye::TBZoomOutClick() { ImageView1->SetZoom(ImageView1->Zoom() / kZoomStep); }

// Without a language changer the English text is returned as it is.
QString TFormRedEye::tr(const QString& english) const { return m_lang ? m_lang->TranslateMessage(english) : english; }

void TFormRedEye::TBHelpClick() {
  // The sentences are joined by a full stop and a line break. A blank line comes before the last
  // sentence, which has its own full stop.
  const QString stop = QStringLiteral(".\n");
  messages().information(
      this, tr(QStringLiteral("Select Red Eye: click and move mouse to select the region")) + stop +
                tr(QStringLiteral("SHIFT key allows selection of multiple regions")) + stop +
                tr(QStringLiteral("Simultaneously pressing ALT causes the selection to maintain its aspect ratio")) +
                stop + tr(QStringLiteral("You can move the selection")) + QStringLiteral(".\n\n") +
                tr(QStringLiteral("Press the Remove button after selection is complete.")));
}

void TFormRedEye::TBExitClick() { accept(); }

}  // namespace pictaro
