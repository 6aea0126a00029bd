#pragma once
// The full-screen preview: a maximised modal window with its own copy of the preview's image and
// three zoom buttons. Nothing done here reaches the main preview.

#include <QDialog>

class QToolButton;

namespace pictaro {

class TImageView;
class TLangChanger;

class TFormFullScr : public QDialog {
  Q_OBJECT

 public:
  explicit TFormFullScr(QWidget* parent = nullptr);

  // Copies the image (unsaved edits included), background colour and resolution of `source`.
  void assignFrom(const TImageView& source);

  // The whole full-screen command: select the language file and translate the window, copy
  // `source` into it, show it modally until the user closes it.
  static void runFullScreen(QWidget* parent, TLangChanger& lang, const QString& languageFilePath,
                            const TImageView& source);

  TImageView* ImageView1;
  QToolButton* RxSpeedButton1;
  QToolButton* RxSpeedButton2;
  QToolButton* RxSpeedButton3;

 public slots:
  void RxSpeedButton1Click();
  void RxSpeedButton2Click();
  void RxSpeedButton3Click();
  void FormShow();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QToolButton* makeButton(const char* name, const QString& text, const char* iconName, const QString& glyph);
  void userZoomed() { m_keepFitting = false; }

  // Until the user zooms, the image keeps fitting the window: the maximised size arrives from
  // the window system after the window is shown, and the first fit is made on the size before.
  bool m_keepFitting = false;
};

}  // namespace pictaro
