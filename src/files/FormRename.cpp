/*
 * Builds the rename dialog and carries one name through it: setFileName fills the read-only old
 * name and the editable new name with the same text, and newName reads the edited field back once
 * the dialog is accepted. OK accepts and Cancel rejects through QDialog, while Help opens a page
 * and leaves the dialog where it is.
 */
#include "files/FormRename.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "files/FileDialogKit.h"
#include "shell/HelpLauncher.h"

namespace pictaro {

TFormRename::TFormRename(QWidget* parent, const TLangChanger* lang)
    : QDialog(parent, fixedDialogFlags()), m_lang(lang) {
  setObjectName(QStringLiteral("FormRename"));
  setWindowTitle(QStringLiteral("Rename File"));

  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  Label1 = new QLabel(QStringLiteral("Old Filename :"), GroupBox1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label2 = new QLabel(QStringLiteral("New Filename :"), GroupBox1);
  Label2->setObjectName(QStringLiteral("Label2"));
  EditOldName = new QLineEdit(GroupBox1);
  EditOldName->setObjectName(QStringLiteral("EditOldName"));
  EditOldName->setReadOnly(true);
  // Out of the Tab order, yet a click still lets the user select and copy the old name.
  EditOldName->setFocusPolicy(Qt::ClickFocus);
  // The read-only field takes the button colour as its background, so it reads as not editable.
  QPalette palette = EditOldName->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Button));
  EditOldName->setPalette(palette);
  EditNewName = new QLineEdit(GroupBox1);
  EditNewName->setObjectName(QStringLiteral("EditNewName"));

  auto* fields = new QVBoxLayout(GroupBox1);
  fields->addWidget(Label1);
  fields->addWidget(EditOldName);
  fields->addSpacing(8);
  fields->addWidget(Label2);
  fields->addWidget(EditNewName);
  fields->addStretch();

  BitBtn3 = dialogButton(this, "BitBtn3", "OK");
  BitBtn3->setDefault(true);
  BitBtn2 = dialogButton(this, "BitBtn2", "Cancel");
  BitBtn1 = dialogButton(this, "BitBtn1", "Help");
  connect(BitBtn3, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox1);
  layout->addLayout(buttonRow(BitBtn3, BitBtn2, BitBtn1));
  setFixedSize(378, 232);
}

// Both fields start equal, so accepting without an edit gives back the old name unchanged.
void TFormRename::setFileName(const QString& name) {
  EditOldName->setText(name);
  EditNewName->setText(name);
}

QString TFormRename::newName() const { return EditNewName->text(); }

void TFormRename::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only a show the program asks for recentres the dialog and preselects the new name; a
  // spontaneous one, sent by the window system, leaves the user's position and selection alone.
  if (event->spontaneous()) return;
  centreOnScreen(this);
  EditNewName->setFocus();
  EditNewName->selectAll();
}

// The dialog stays open beside the page.
void TFormRename::BitBtn1Click() { ShowHelpTopic(QStringLiteral("rename.htm"), this, m_lang); }

}  // namespace pictaro
