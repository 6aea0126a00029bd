#pragma once
// The channel dialog: the red, green and blue channels of the preview image as three gray
// pictures side by side, each fitted into its view when the dialog shows; zooming or scrolling
// one with the mouse moves the other two alike. "Save RED" / "Save GREEN" / "Save BLUE" ask for a name and write one
// channel; "Save ALL" asks once and writes all three beside the chosen name. A file that cannot be written ends the
// save in the error box (the channels after it are not written); the dialog stays open. Interface thread only.

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QPushButton;

namespace pictaro {

class TIEBitmap;
class TImageView;
class TLangChanger;

class TFormGetRGB : public QDialog {
  Q_OBJECT

 public:
  // Asks for the file to write (full path) proposing `name` (no folder); none when cancelled.
  using TAskName = std::function<std::optional<std::string>(const std::string& name, const TIEBitmap& image)>;

  // `lang` translates the save dialog; may be null.
  explicit TFormGetRGB(QWidget* parent = nullptr, const TLangChanger* lang = nullptr);

  // The file the channels come from: its name (without folder) proposes the saved names and its
  // extension chooses their format; its folder is where the save dialog opens first.
  void setSource(const std::string& file);
  const std::string& SourceName() const { return m_sourceName; }
  // Replaces the save dialog (tests).
  void setAskName(TAskName ask) { m_ask = std::move(ask); }

  void FormShow();
  void BitBtnSaveRedClick();
  void BitBtnSaveGreenClick();
  void BitBtnSaveBlueClick();
  void BitBtn1Click();

  QLabel* LabelRed;
  QLabel* LabelGreen;
  QLabel* LabelBlue;
  TImageView* ImageViewRed;
  TImageView* ImageViewGreen;
  TImageView* ImageViewBlue;
  QPushButton* BitBtnSaveRed;
  QPushButton* BitBtnSaveGreen;
  QPushButton* BitBtnSaveBlue;
  QPushButton* BitBtn1;  // "Save ALL"
  QPushButton* BitBtnClose;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The other two views take `source`'s zoom and scroll position.
  void followView(const TImageView* source);
  void saveChannel(const TImageView& view, const char* suffix);
  std::optional<std::string> askName(const std::string& name, const TIEBitmap& image);
  // Writes the images in order; the first failure ends in the error box and stops the rest.
  void write(const std::vector<std::pair<std::string, const TImageView*>>& files);

  const TLangChanger* m_lang;
  TAskName m_ask;
  std::string m_sourceName;
  std::string m_folder;  // where the save dialog opens: the source's folder, then the last one chosen
  bool m_following = false;
};

}  // namespace pictaro
