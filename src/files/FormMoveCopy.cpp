/*
 * Builds the destination dialog used for moving or copying files. It has a Folder field above a
 * tab widget that offers either a drive combo with its directory tree, or a list of earlier
 * destinations. The field is the value callers read through `folderText`. Choosing in the tree
 * writes the tree's folder with a trailing '/', and clicking a history entry copies that entry as
 * it stands. `FormCreate` runs at the end of the constructor, after all connections exist, to load
 * the history and pick the opening folder. The history is only read.
 */
#include "files/FormMoveCopy.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "files/MoveCopyHistory.h"
#include "shell/HelpLauncher.h"
#include "widgets/DirectoryTreeView.h"
#include "widgets/DriveCombo.h"

namespace pictaro {

namespace {

// Sets the object name and hands the same widget back, so creation and naming fit on one line.
template <class W>
W* named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QPushButton* button(QWidget* parent, const char* name, const char* text) {
  auto* b = named(new QPushButton(QString::fromLatin1(text), parent), name);
  // With `autoDefault` off, Enter in the Folder field still reaches OK rather than a focused
  // button.
  b->setAutoDefault(false);
  return b;
}

// Turns history bytes into text with Qt's local file-name decoding.
QString decoded(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

}  // namespace

TFormMoveCopy::TFormMoveCopy(const TMoveCopyHistory& history, QWidget* parent, const TLangChanger* lang)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_history(history),
      m_lang(lang) {
  setObjectName(QStringLiteral("FormMoveCopy"));
  setWindowTitle(QStringLiteral("Move files"));

  Label1 = named(new QLabel(QStringLiteral("Where would you like to move the file, ... ?"), this), "Label1");
  Label1->setWordWrap(true);
  LabeledEdit1Label = named(new QLabel(QStringLiteral("Folder :"), this), "LabeledEdit1Label");
  LabeledEdit1 = named(new QLineEdit(this), "LabeledEdit1");
  LabeledEdit1Label->setBuddy(LabeledEdit1);

  PageControl1 = named(new QTabWidget(this), "PageControl1");
  // The tab pages are created without a parent; `addTab` gives them to the tab widget.
  TabSheet1 = named(new QWidget, "TabSheet1");
  JvDriveCombo1 = named(new TDriveCombo(TabSheet1), "JvDriveCombo1");
  DirectoryTreeView1 = named(new TDirectoryTreeView(TabSheet1), "DirectoryTreeView1");
  // The tree is linked to the drive combo, so both show the same volume.
  DirectoryTreeView1->SetDriveCombo(JvDriveCombo1);
  auto* folders = new QVBoxLayout(TabSheet1);
  folders->addWidget(JvDriveCombo1);
  folders->addWidget(DirectoryTreeView1, 1);
  PageControl1->addTab(TabSheet1, QStringLiteral("Folders"));

  TabSheet2 = named(new QWidget, "TabSheet2");
  ListBoxHistory = named(new QListWidget(TabSheet2), "ListBoxHistory");
  auto* historyLayout = new QVBoxLayout(TabSheet2);
  historyLayout->addWidget(ListBoxHistory);
  PageControl1->addTab(TabSheet2, QStringLiteral("History"));

  BtnOk = button(this, "BtnOk", "OK");
  BtnOk->setDefault(true);
  BitBtn2 = button(this, "BitBtn2", "Cancel");
  BitBtn1 = button(this, "BitBtn1", "Help");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOk);
  buttons->addWidget(BitBtn2);
  buttons->addWidget(BitBtn1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(LabeledEdit1Label);
  layout->addWidget(LabeledEdit1);
  layout->addWidget(PageControl1, 1);
  layout->addLayout(buttons);
  // The size is set by hand rather than taken from the layout, so longer translated texts must fit
  // within 332x423.
  setFixedSize(332, 423);

  connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(DirectoryTreeView1, &TDirectoryTreeView::Change, this, [this] { DirectoryTreeView1Change(); });
  connect(ListBoxHistory, &QListWidget::itemClicked, this, [this] { ListBoxHistoryClick(); });

  FormCreate();
}

void TFormMoveCopy::FormCreate() {
  // History entries appear in the order `entries()` returns them.
  for (const std::string& entry : m_history.entries()) ListBoxHistory->addItem(decoded(entry));
  const std::optional<std::string> newest = m_history.openingFolder();
  // Without a stored destination, the home folder goes through the same encode and decode path. If
  // `SetDirectory` refuses the folder, the home folder is set directly as a second try.
  if (!DirectoryTreeView1->SetDirectory(decoded(newest.value_or(QFile::encodeName(QDir::homePath()).toStdString()))))
    DirectoryTreeView1->SetDirectory(QDir::homePath());
  // The field names the folder the list shows, with the separator a destination ends in.
  const QString shown = DirectoryTreeView1->Directory();
  // For example "/home/u/Pictures" becomes "/home/u/Pictures/", while "/" stays as it is.
  LabeledEdit1->setText(shown.endsWith(QLatin1Char('/')) ? shown : shown + QLatin1Char('/'));
}

// Returned as typed, so it may still lack the trailing separator the tree adds.
QString TFormMoveCopy::folderText() const { return LabeledEdit1->text(); }

void TFormMoveCopy::DirectoryTreeView1Change() {
  const QString folder = DirectoryTreeView1->Directory();
  // Each change in the tree overwrites whatever was typed in the field.
  LabeledEdit1->setText(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

// Only the field follows the entry; the folder list stays where it is.
void TFormMoveCopy::ListBoxHistoryClick() {
  // Does nothing when no entry is current.
  if (const QListWidgetItem* item = ListBoxHistory->currentItem()) LabeledEdit1->setText(item->text());
}

// The dialog stays open beside the page.
void TFormMoveCopy::BitBtn1Click() { ShowHelpTopic(QStringLiteral("moveandcopy.htm"), this, m_lang); }

void TFormMoveCopy::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only program-started shows centre the dialog; restores from the window system leave it where
  // it is.
  if (event->spontaneous()) return;
  if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

}  // namespace pictaro
