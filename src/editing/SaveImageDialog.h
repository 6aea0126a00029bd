#pragma once
// The save-as dialog: a folder with its files, a file name, the file types the registry can
// write (built anew for every dialog), a preview of the image to be written and the "Advanced"
// button for the chosen type's save options. It only chooses a name; the caller writes the file.
// Interface thread only.

#include <QDialog>
#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "editing/SaveFileTypes.h"

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace pictaro {

class TSaveImageDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TSaveImageDialog(QWidget* parent = nullptr);

  void setFolder(const QString& folder);
  QString folder() const;
  // The proposed name (no folder) and the type selected first (an index into fileTypes(); the
  // first type when out of range).
  void setProposal(const QString& name, int typeIndex);
  void setPreview(const QImage& image);
  // Called with the selected type's format id when "Advanced" is pressed.
  void setAdvancedHandler(std::function<void(int formatId)> handler) { m_advanced = std::move(handler); }
  // Translates the question asked before an existing file is replaced.
  void setMessageTranslator(std::function<QString(const QString&)> translate) { m_translate = std::move(translate); }

  const std::vector<TSaveFileType>& fileTypes() const { return m_types; }
  // The confirmed file: full path, the selected type's extension appended when the name had none.
  const QString& chosenFile() const { return m_chosen; }

  QLabel* LabelFolder;
  QLineEdit* EditFolder;
  QPushButton* ButtonUp;
  QListView* ListFiles;
  QLabel* ImagePreview;
  QLabel* LabelFileName;
  QLineEdit* EditFileName;
  QLabel* LabelFileType;
  QComboBox* ComboFileType;
  QPushButton* ButtonAdvanced;
  QPushButton* ButtonSave;
  QPushButton* ButtonCancel;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ButtonSaveClick();
  void ButtonAdvancedClick();
  void ComboFileTypeChange(int index);
  void ListFilesActivated(const QModelIndex& index);
  const TSaveFileType* selectedType() const;

  std::vector<TSaveFileType> m_types;
  QFileSystemModel* m_model;
  QImage m_preview;
  QString m_chosen;
  int m_typeIndex = -1;
  std::function<void(int)> m_advanced;
  std::function<QString(const QString&)> m_translate;
};

}  // namespace pictaro
