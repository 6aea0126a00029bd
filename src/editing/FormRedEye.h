#pragma once
// The red-eye dialog: a copy of the preview image in a view of its own, on which the mouse draws
// circles around the red pupils (SHIFT adds another, a circle can be moved and sized). Remove
// darkens the red inside them; the dialog keeps its own five removals to undo. Exit closes it
// with OK, the title bar with Cancel; what the caller takes from it is image() while
// ImageProc1.CanUndo() holds.

#include <QDialog>

#include "imaging/ImageProc.h"

class QAction;
class QToolBar;

namespace pictaro {

class TIEBitmap;
class TImageView;
class TLangChanger;

class TFormRedEye : public QDialog {
  Q_OBJECT

 public:
  // `lang` translates the help text; may be null.
  explicit TFormRedEye(QWidget* parent = nullptr, const TLangChanger* lang = nullptr);

  // Shows a copy of `image`, without a selection and with nothing to undo.
  void setImage(const TIEBitmap& image);
  const TIEBitmap& image() const;

  void TBUndoClick();
  void TBRemoveClick();
  void TBZoomInClick();
  void TBZoomOutClick();
  void TBHelpClick();
  void TBExitClick();

  QToolBar* ToolBar1;
  QAction* TBUndo;
  QAction* TBRemove;
  QAction* TBZoomIn;
  QAction* TBZoomOut;
  QAction* TBHelp;
  QAction* TBExit;
  TImageView* ImageView1;
  TImageProc ImageProc1;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QString tr(const QString& english) const;

  const TLangChanger* m_lang;
};

}  // namespace pictaro
