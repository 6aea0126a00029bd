/*
 * The modal dialog for a typed or picked zoom, plus the static command that runs it. runCustomZoom
 * selects and applies the language file, then fills the box with the truncated current zoom and
 * waits for the dialog. The box's raw text is parsed with parseZoomText. A failed parse shows a
 * translated error message. A valid whole number goes to the caller's callback.
 */
#include "browse/ZoomLevel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "browse/Zoom.h"
#include "shell/LangChanger.h"
#include "shell/Messages.h"

namespace pictaro {

// Widgets are parented to the dialog or the group box, so Qt deletes them with the dialog.
TZoomLevel::TZoomLevel(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowSystemMenuHint) {
  setObjectName(QStringLiteral("ZoomLevel"));
  setWindowTitle(QStringLiteral("Zoom Level"));

  GroupBox1 = new QGroupBox(QStringLiteral("Zoom, % "), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  ZoomBox1 = new QComboBox(GroupBox1);
  ZoomBox1->setObjectName(QStringLiteral("ZoomBox1"));
  ZoomBox1->setEditable(true);
  // Enter confirms the dialog; it must not grow the list with whatever was typed.
  ZoomBox1->setInsertPolicy(QComboBox::NoInsert);
  // No completion: typing "3" would turn into "300", and the first Enter would only accept the
  // completion instead of closing the dialog.
  ZoomBox1->setCompleter(nullptr);
  for (const std::string& choice : customZoomChoices()) ZoomBox1->addItem(QString::fromStdString(choice));
  // The box is made wide enough for eight zero digits, plus a 40-pixel margin.
  ZoomBox1->setMinimumWidth(ZoomBox1->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 40);
  auto* boxLayout = new QVBoxLayout(GroupBox1);
  boxLayout->addWidget(ZoomBox1);

  BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  // As the default button, OK receives Enter pressed in the box's line edit.
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox1);
  layout->addLayout(buttons);
  // A fixed frame: the dialog keeps the size its contents ask for, whatever language they are in.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  ZoomBox1->setFocus();
}

// Selecting all the text lets the first keystroke replace the shown zoom.
void TZoomLevel::setZoomText(const QString& text) {
  ZoomBox1->setEditText(text);
  ZoomBox1->lineEdit()->selectAll();
}

QString TZoomLevel::zoomText() const { return ZoomBox1->currentText(); }

bool TZoomLevel::runCustomZoom(QWidget* parent, TLangChanger& lang, const QString& languageFilePath, double currentZoom,
                               const std::function<void(int)>& apply) {
  TZoomLevel dialog(parent);
  // The language file must be set before TranslateForm, which translates the already built
  // widgets.
  lang.SetLangFile(languageFilePath);
  lang.TranslateForm(&dialog);
  dialog.setZoomText(QString::fromStdString(customZoomText(currentZoom)));
  const int result = dialog.exec();
  // Runs on every close, OK or Cancel, before the result is looked at.
  modalClosed();
  if (result != QDialog::Accepted) return false;

  const QString text = dialog.zoomText();
  const TZoomEntry entry = parseZoomText(text.toStdString());
  if (!entry.value) {
    // The message is built from the translated template with "%s" replaced by the box's text as
    // typed. The error text that parseZoomText returned is not used.
    messages().error(
        parent,
        lang.TranslateMessage(QStringLiteral("'%s' is not a valid integer value")).replace(QStringLiteral("%s"), text));
    return false;
  }
  // An empty `apply` is skipped.
  if (apply) apply(*entry.value);
  return true;
}

}  // namespace pictaro
