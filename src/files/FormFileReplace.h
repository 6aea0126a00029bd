#pragma once
// The replace dialog: the file already at the destination and the incoming one side by side,
// with "Rename to", OK, "&All", "&Skip" and Cancel. Interface thread only.

#include <QDialog>

#include "files/ReplaceQuestion.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace pictaro {

class TImageView;
class TLangChanger;

class TFormFileReplace : public QDialog {
  Q_OBJECT

 public:
  explicit TFormFileReplace(QWidget* parent = nullptr);

  // Fills both sides from `question`: folder lines, pictures (turned upright by their EXIF
  // orientation and fitted), sizes and names, and the "Rename to" field. A picture that cannot
  // be read leaves its view empty.
  void fill(const TReplaceQuestion& question);
  // The button that closed the dialog, with the "Rename to" field as typed; Cancel when it was
  // closed any other way.
  TReplaceAnswer answer() const;

  QGroupBox* GroupBox2;  // "Replace file : " the file already there
  QLabel* PathNew;
  TImageView* ImageView2;
  QLabel* SizeNew;
  QLabel* FileNameNew;
  QGroupBox* GroupBox1;  // "With file : " the incoming file
  QLabel* PathOld;
  TImageView* ImageView1;
  QLabel* SizeOld;
  QLabel* FileNameOld;
  QPushButton* BitBtn1;  // "Rename to"
  QLineEdit* Edit1;
  QPushButton* BitBtn2;  // OK
  QPushButton* BitBtn3;  // "&All"
  QPushButton* BitBtn4;  // "&Skip"
  QPushButton* BitBtn5;  // Cancel

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void closeWith(TReplaceChoice choice);

  TReplaceChoice m_choice = TReplaceChoice::Cancel;
};

// Shows the dialog for `question` modally over `parent`, translated by `lang` when given, and
// returns the user's answer (closing it by its title bar is Cancel).
TReplaceAnswer askFileReplace(QWidget* parent, const TLangChanger* lang, const TReplaceQuestion& question);

}  // namespace pictaro
