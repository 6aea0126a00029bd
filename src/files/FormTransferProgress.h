#pragma once
// The progress of a move or copy of many files or many bytes: the file in hand, a bar of the
// bytes done, the files and bytes done in figures, and Cancel, which stops the command once the
// file in hand has arrived whole. Modal for the whole program while shown. Interface thread
// only.

#include <QDialog>
#include <QString>
#include <atomic>
#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

namespace pictaro {

class TLangChanger;

class TFormTransferProgress : public QDialog {
  Q_OBJECT

 public:
  // `cancel` is raised by Cancel (or Esc, or closing the dialog) and must outlive the dialog.
  // `lang` translates the texts the dialog builds as it goes; may be null.
  TFormTransferProgress(bool move, int fileCount, std::int64_t totalBytes, std::atomic<bool>& cancel,
                        QWidget* parent = nullptr, const TLangChanger* lang = nullptr);

  // The file now in hand (its name as it stands) and what is done so far.
  void showProgress(const QString& fileName, int filesDone, std::int64_t bytesDone);

  QLabel* Label1;  // "Copying photo.jpg"
  QProgressBar* ProgressBar1;
  QLabel* Label2;  // "3 of 12 files, 12.00 MB of 40.00 MB"
  QPushButton* BtnCancel;

 protected:
  void reject() override;

 private:
  void BtnCancelClick();
  QString tr2(const char* english) const;

  bool m_move;
  int m_fileCount;
  std::int64_t m_totalBytes;
  std::atomic<bool>& m_cancel;
  const TLangChanger* m_lang;
};

}  // namespace pictaro
