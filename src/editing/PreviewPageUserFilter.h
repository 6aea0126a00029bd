#pragma once
// The preview dialog's "User filter" page: a 3 x 3 kernel of whole numbers, its divisor, a list
// of presets that fill both, and Load / Save of filter files (the format is FilterFile.h's).
// The presets list shows the preset the fields equal, and nothing once they equal none.
// A file that cannot be read is reported through the message seam and leaves the fields as they
// were; so does a failed save leave the file.
//
// Interface thread only.

#include <QString>
#include <QWidget>
#include <string>

#include "editing/FilterFile.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace pictaro {

class TLangChanger;

class TPreviewPageUserFilter : public QWidget {
  Q_OBJECT

 public:
  // `lang` translates the presets, the file dialogs and the messages; it may be null. The page's
  // labels and buttons are left to the dialog's own translation.
  explicit TPreviewPageUserFilter(QWidget* parent, const TLangChanger* lang = nullptr);

  TUserFilter filter() const;
  // Fills the fields without raising `changed`.
  void setFilter(const TUserFilter& filter);

  // The file chosen in the dialogs; false (after the message) when it cannot be read or written.
  bool loadFrom(const QString& file);
  bool saveTo(const QString& file);

  void ComboBoxPresetsChange(int index);
  void BtnLoadFilterClick();
  void BtnSaveFilterClick();

  QLabel* LabelKernel;  // "Kernel:"
  // EditKernel[i][k] weighs the pixel k - 1 columns right and i - 1 rows below.
  QSpinBox* EditKernel[3][3];
  QLabel* LabelDivisor;  // "Divisor:"
  QSpinBox* EditDivisor;
  QLabel* LabelPresets;  // "Presets:"
  QComboBox* ComboBoxPresets;
  QPushButton* BtnLoadFilter;  // "&Load"
  QPushButton* BtnSaveFilter;  // "&Save"

 signals:
  // A field changed by the user, a preset or a loaded file.
  void changed();

 private:
  QString translated(const char* english) const;
  QString message(const char* english) const;
  // The file chosen in Qt's own dialog (typed names work the same everywhere); empty when none.
  QString chooseFile(bool saving);
  void fieldChanged();
  void showPreset();

  const TLangChanger* m_lang;
  QString m_folder;
  bool m_setting = false;
};

}  // namespace pictaro
