#pragma once
// The information dialog: eight captions with their values (name, location, type, dimensions,
// resolution, colours, file size, file date), read-only, an ampersand shown as it stands.
// Interface thread only.

#include <QDialog>
#include <QStringList>
#include <array>

class QGroupBox;
class QLabel;
class QPushButton;

namespace pictaro {

class TLangChanger;

class TFormInfo : public QDialog {
  Q_OBJECT

 public:
  // `lang` translates the help button's failure messages; may be null.
  explicit TFormInfo(QWidget* parent = nullptr, const TLangChanger* lang = nullptr);

  // The eight values in the order of the captions.
  void setValues(const QStringList& values);

  void BtnHelpClick();

  QGroupBox* GroupBox1;
  QLabel* TextImageName;
  QLabel* TextLocation;
  QLabel* TextType;
  QLabel* TextImageSize;
  QLabel* TextDPI;
  QLabel* TextNoColors;
  QLabel* TextFileSize;
  QLabel* TextFileDate;
  QLabel* TextImageName1;
  QLabel* TextLocation1;
  QLabel* TextType1;
  QLabel* TextImageSize1;
  QLabel* TextDPI1;
  QLabel* TextNoColors1;
  QLabel* TextFileSize1;
  QLabel* TextFileDate1;
  QPushButton* BtnOk;
  QPushButton* BtnCancel;
  QPushButton* BtnHelp;

  // The value texts in the order of the captions.
  std::array<QLabel*, 8> valueTexts() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const TLangChanger* m_lang;
};

}  // namespace pictaro
