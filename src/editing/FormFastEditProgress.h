#pragma once
// The progress of a fast-edit batch over more than a few files: the file being written, a bar of
// the files done and Cancel, which stops the batch after the file or files being written. Modal
// for the whole program while it is shown. Interface thread only.

#include <QDialog>
#include <QString>
#include <atomic>

class QLabel;
class QProgressBar;
class QPushButton;

namespace pictaro {

class TFormFastEditProgress : public QDialog {
  Q_OBJECT

 public:
  // `cancel` is raised by Cancel (or by closing the dialog) and read by the batch; it must
  // outlive the dialog.
  TFormFastEditProgress(int fileCount, std::atomic<bool>& cancel, QWidget* parent = nullptr);

  // One more file written; `fileName` is shown as it stands, the word before it translated.
  void fileDone(const QString& fileName, const QString& savedWord);
  // The texts after translation of the form, for the state after Cancel.
  void setStoppingText(const QString& text) { m_stoppingText = text; }

  QLabel* Label1;
  QProgressBar* ProgressBar1;
  QPushButton* BtnCancel;

 protected:
  void reject() override;

 private:
  void BtnCancelClick();

  std::atomic<bool>& m_cancel;
  QString m_stoppingText;
};

}  // namespace pictaro
