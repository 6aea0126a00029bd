#pragma once
// The custom zoom dialog: any whole number typed or picked from a list of common zooms.

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QGroupBox;
class QPushButton;

namespace pictaro {

class TLangChanger;

class TZoomLevel : public QDialog {
  Q_OBJECT

 public:
  explicit TZoomLevel(QWidget* parent = nullptr);

  // The box's text, exactly as typed: reading it as a number is the caller's business, so a
  // wrong entry can be reported with the text the user sees.
  void setZoomText(const QString& text);
  QString zoomText() const;

  // The whole custom zoom command: select the language file and translate the dialog, open it
  // with `currentZoom` truncated, and on OK hand the number typed to `apply` (0 and negative
  // numbers included; the view ignores them). A text that is no whole number is reported
  // through the message seam and `apply` is not called. Returns whether `apply` was called.
  static bool runCustomZoom(QWidget* parent, TLangChanger& lang, const QString& languageFilePath, double currentZoom,
                            const std::function<void(int)>& apply);

  QGroupBox* GroupBox1;
  QComboBox* ZoomBox1;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;
};

}  // namespace pictaro
