#pragma once
// The black-and-white threshold dialog: a slider from 0 to 255 in steps of 5, starting at 255,
// the label above it reading "Threshold = " and the value, and OK. It has no Cancel: the command
// converts with the value shown however the dialog closes (OK, Enter, Esc). Arrow keys move the
// slider by one step, Page Up / Page Down by five.

#include <QDialog>

class QLabel;
class QPushButton;
class QSlider;

namespace pictaro {

class TLangChanger;

class TFormThreshold : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kStep = 5;
  static constexpr int kStart = 255;

  // `lang` translates the label's words as the value changes; may be null.
  explicit TFormThreshold(QWidget* parent = nullptr, const TLangChanger* lang = nullptr);

  int threshold() const;

  void RxSlider1Change();

  QLabel* Label1;
  QSlider* RxSlider1;
  QPushButton* BtnOk;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const TLangChanger* m_lang;
};

}  // namespace pictaro
