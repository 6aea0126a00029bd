/*
 * Builds a plain-text snapshot of the main window and every other visible window, one escaped
 * key=value line per fact, so that a test script outside the process can read what the user would
 * see. testProbeSnapshot fills a single Writer in a fixed order: window basics, status bar,
 * thumbnail grid, preview, folder tree, fast-edit values, actions and toolbars, named controls,
 * open popups, and the other top-level windows. Most rectangles are mapped to global screen
 * coordinates and written as x,y,width,height. installTestProbe runs the snapshot from a timer and
 * rewrites the file named by an environment variable only when the text changes.
 */
#include "app/TestProbe.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QSet>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <algorithm>
#include <vector>

#include "app/FormBrowse.h"
#include "widgets/ImageView.h"
#include "widgets/ThumbGrid.h"

namespace pictaro {

namespace {

// Timer period used by installTestProbe. Each tick rebuilds the whole snapshot, walking the entire
// widget tree.
constexpr int kProbeIntervalMs = 50;
// Caps how many thumbnails writeGrid details. grid.count still reports the full number.
constexpr int kGridItems = 20;
// Caps the folder rows written. The walk also stops early at the first row below the viewport.
constexpr int kFolderRows = 80;

// Backslashes are doubled first, so the backslashes added for newlines are not doubled again. A
// real newline becomes the two characters \n, while a literal backslash-n in the text becomes \\n.
// Each value therefore stays on one line and the two cases remain distinguishable.
QString escaped(QString text) {
  text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
  text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
  text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
  return text;
}

// Example: QRect(10, 20, 30, 40) gives "10,20,30,40".
QString rectText(const QRect& r) {
  return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Only the top-left corner is mapped; the size is carried over unchanged.
QRect globalRect(const QWidget* widget, const QRect& local) {
  return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

// Booleans are written as "1" or "0".
QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// Menu titles and drop-downs often have no object name of their own: they go by their menu's
// name, and also by their caption, which a script may know before it knows the menu's name.
QStringList itemNames(const QAction* action) {
  // When the action has its own name, that name is the only one used and the caption is not added.
  if (!action->objectName().isEmpty()) return {action->objectName()};
  QStringList names;
  if (const QMenu* menu = QMenu::menuInAction(action); menu && !menu->objectName().isEmpty())
    names << menu->objectName();
  QString text = action->text();
  // Removes the mnemonic marker, so "&File" is reported as "text:File".
  text.remove(QLatin1Char('&'));
  names << QStringLiteral("text:") + text;
  return names;
}

// Names starting with qt_, which Qt gives its internal widgets, are treated like no name, so the
// caption is used instead.
QString buttonName(const QAbstractButton* button) {
  if (!button->objectName().isEmpty() && !button->objectName().startsWith(QLatin1String("qt_")))
    return button->objectName();
  QString text = button->text();
  text.remove(QLatin1Char('&'));
  return QStringLiteral("text:") + text;
}

// Accumulates the snapshot text. Each add appends one line in which the value is escaped but the
// key is not.
class Writer {
 public:
  void add(const QString& key, const QString& value) { m_text += key + QLatin1Char('=') + escaped(value) + '\n'; }
  void add(const QString& key, int value) { add(key, QString::number(value)); }
  void add(const QString& key, bool value) = delete;  // say flag() so a bool never turns into a count
  void addFlag(const QString& key, bool value) { add(key, flag(value)); }
  void addRect(const QString& key, const QRect& rect) { add(key, rectText(rect)); }
  // Copies another Writer's finished lines verbatim. writeControl uses this to place lines that
  // were built earlier after lines written later.
  void append(const Writer& other) { m_text += other.m_text; }
  QString text() const { return m_text; }

 private:
  QString m_text;
};

// A tree that defines a "directory" or "Directory" property wins. Otherwise the current item's
// file-system path is used, which is empty when there is no current item.
QString folderOf(const QTreeView* tree) {
  for (const char* property : {"directory", "Directory"}) {
    const QVariant value = tree->property(property);
    if (value.isValid()) return value.toString();
  }
  const QModelIndex index = tree->currentIndex();
  if (!index.isValid()) return {};
  return index.data(QFileSystemModel::FilePathRole).toString();
}

void writeFolderList(Writer& out, const QTreeView* tree) {
  out.add(QStringLiteral("folder"), folderOf(tree));
  const QWidget* viewport = tree->viewport();
  // The point (1,1) in viewport coordinates is the first row at least partly visible. Rows
  // scrolled above it are skipped, so row numbers count from the top of the view, not from the
  // model.
  QModelIndex index = tree->indexAt(QPoint(1, 1));
  for (int row = 0; index.isValid() && row < kFolderRows; ++row) {
    const QRect rect = tree->visualRect(index);
    // indexBelow walks rows in display order, expanded children included. Therefore the first row
    // starting at or past the viewport's bottom edge ends the walk.
    if (rect.top() >= viewport->height()) break;
    // A partly visible row is clipped to the viewport. A row with nothing visible writes no line
    // but still uses up its number.
    const QRect visible = rect.intersected(viewport->rect());
    if (!visible.isEmpty())
      out.add(QStringLiteral("folder.row.%1").arg(row), rectText(globalRect(viewport, visible)) + QLatin1Char(' ') +
                                                            index.data(QFileSystemModel::FilePathRole).toString());
    index = tree->indexBelow(index);
  }
}

// Writes the grid's counts and thumbnail size, then per-item rectangles. The item rectangles are
// treated as viewport coordinates when mapped to the screen.
void writeGrid(Writer& out, const TThumbGrid* grid) {
  out.add(QStringLiteral("grid.count"), grid->ImageCount());
  out.add(QStringLiteral("grid.index"), grid->ItemIndex());
  out.add(QStringLiteral("grid.selected"), grid->GetMultiSelectedImagesCount());
  out.add(QStringLiteral("grid.thumbWidth"), grid->ThumbWidth());
  out.add(QStringLiteral("grid.thumbHeight"), grid->ThumbHeight());
  out.add(QStringLiteral("grid.columns"), grid->GridWidth());
  const QWidget* viewport = grid->viewport();
  out.addRect(QStringLiteral("grid.viewport"), globalRect(viewport, viewport->rect()));
  // Always covers the first kGridItems images, whatever the scroll position.
  for (int i = 0; i < std::min(grid->ImageCount(), kGridItems); ++i) {
    out.addRect(QStringLiteral("grid.item.%1").arg(i), globalRect(viewport, grid->ItemRect(i)));
    const QString path = grid->GetImageFileName(i);
    // Keeps only the part after the last '/'. A path with no slash is kept whole, because
    // lastIndexOf returns -1 and mid(0) is the full string.
    out.add(QStringLiteral("grid.file.%1").arg(i), path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
    out.add(QStringLiteral("grid.top.%1").arg(i), grid->ImageTopText(i));
    out.add(QStringLiteral("grid.bottom.%1").arg(i), grid->ImageBottomText(i));
  }
}

// "WxH FORMAT HASH": the FNV-1a hash of the pixel rows; equal pictures give equal digests.
QString imageDigest(const TIEBitmap& bitmap) {
  // The fixed FNV-1a start value. Each byte below is XORed in and then multiplied by the FNV
  // prime, wrapping modulo 2^64.
  std::uint64_t hash = 1469598103934665603ull;
  // The pixels only: the padding at a row's end is not part of the picture.
  const std::size_t rowBytes = (std::size_t(bitmap.Width()) * IEBitsPerPixel(bitmap.PixelFormat()) + 7) / 8;
  // Example: a 5-pixel row at 24 bits per pixel hashes (120+7)/8 = 15 bytes. A 3-pixel row at 1
  // bit rounds up to 1 byte.
  for (int y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* row = bitmap.Scanline(y);
    for (std::size_t i = 0; i < rowBytes; ++i) hash = (hash ^ row[i]) * 1099511628211ull;
  }
  // The pixel format is written as its integer value. The hash is written as 16 zero-padded hex
  // digits.
  return QStringLiteral("%1x%2 %3 %4")
      .arg(bitmap.Width())
      .arg(bitmap.Height())
      .arg(int(bitmap.PixelFormat()))
      .arg(hash, 16, 16, QLatin1Char('0'));
}

// Zoom is written with 17 significant digits, so the double round-trips exactly and even tiny zoom
// changes alter the text.
void writeView(Writer& out, const QString& prefix, const TImageView* view) {
  out.add(prefix + QStringLiteral(".zoom"), QString::number(view->Zoom(), 'g', 17));
  out.add(prefix + QStringLiteral(".bitmap"),
          QStringLiteral("%1x%2").arg(view->Bitmap().Width()).arg(view->Bitmap().Height()));
  // The selection as the view reports it (right and bottom inclusive); empty when none.
  out.add(prefix + QStringLiteral(".selection"), view->Selected() ? QStringLiteral("%1,%2,%3,%4")
                                                                        .arg(view->GetSelX1())
                                                                        .arg(view->GetSelY1())
                                                                        .arg(view->GetSelX2())
                                                                        .arg(view->GetSelY2())
                                                                  : QString());
}

// Covers every named QAction anywhere under the window, menu items included. Unnamed actions are
// only reachable through the menu bar and toolbar sections below.
void writeActions(Writer& out, const QMainWindow* window) {
  for (const QAction* action : window->findChildren<QAction*>()) {
    if (action->objectName().isEmpty()) continue;
    const QString key = QStringLiteral("action.") + action->objectName();
    out.addFlag(key + QStringLiteral(".enabled"), action->isEnabled());
    out.addFlag(key + QStringLiteral(".checked"), action->isChecked());
  }
  for (const QMenu* menu : window->findChildren<QMenu*>()) {
    if (menu->objectName().isEmpty()) continue;
    // A menu counts as enabled only when both the menu and its menu action are enabled.
    out.addFlag(QStringLiteral("menu.") + menu->objectName() + QStringLiteral(".enabled"),
                menu->isEnabled() && menu->menuAction()->isEnabled());
  }
  // The menu bar is found by its object name. When it is missing or hidden, no menubar lines are
  // written.
  if (const auto* bar = window->findChild<QMenuBar*>(QStringLiteral("TBToolbar2")); bar && bar->isVisible()) {
    for (const QAction* action : bar->actions()) {
      // actionGeometry takes a non-const pointer, hence the const_cast. The action is only read.
      const QRect rect = bar->actionGeometry(const_cast<QAction*>(action));
      if (!action->isVisible() || rect.isEmpty()) continue;
      // The same rectangle is written once per name, so a script can find a title by its menu's
      // name or by its caption.
      for (const QString& name : itemNames(action)) {
        out.addRect(QStringLiteral("menubar.") + name, globalRect(bar, rect));
        // The title's own state: a menu handed to other items as their drop-down may report
        // another action as its menuAction().
        out.addFlag(QStringLiteral("menubar.") + name + QStringLiteral(".enabled"), action->isEnabled());
      }
    }
  }
  // For toolbar items the rectangle is that of the button widget Qt created for the action, not an
  // action geometry.
  if (const auto* toolbar = window->findChild<QToolBar*>(QStringLiteral("TBToolbar1"));
      toolbar && toolbar->isVisible()) {
    for (QAction* action : toolbar->actions()) {
      if (action->isSeparator()) continue;
      const QWidget* button = toolbar->widgetForAction(action);
      if (!button || !button->isVisible()) continue;
      for (const QString& name : itemNames(action))
        out.addRect(QStringLiteral("toolbar.") + name, globalRect(button, button->rect()));
    }
  }
}

// Open menus are top-level popups, whoever owns them (the menu bar, a toolbar drop-down, the
// grid's context menu).
void writeOpenMenus(Writer& out) {
  // Counts the visible menu popups. The total goes after their items as the "popups" line.
  int open = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* menu = qobject_cast<QMenu*>(widget);
    if (!menu || !menu->isVisible()) continue;
    ++open;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator() || !action->isVisible()) continue;
      const QRect rect = menu->actionGeometry(action);
      if (rect.isEmpty()) continue;
      for (const QString& name : itemNames(action))
        out.addRect(QStringLiteral("popup.") + name, globalRect(menu, rect));
    }
  }
  out.add(QStringLiteral("popups"), open);
}

// ---- Named controls -------------------------------------------------------------------------

bool isNamed(const QObject* object) {
  // The same naming rule as buttonName: empty names and qt_ names do not count.
  return !object->objectName().isEmpty() && !object->objectName().startsWith(QLatin1String("qt_"));
}

// Strips mnemonic markers only; the rest of the text is kept as is.
QString caption(QString text) {
  text.remove(QLatin1Char('&'));
  return text;
}

// Example: a 0..100 range gives "0,100".
QString rangeText(int minimum, int maximum) { return QStringLiteral("%1,%2").arg(minimum).arg(maximum); }

// An item's place as its rows from the view's root down: {2} in a list, {0, 3, 1} in a tree.
std::vector<int> rowsOf(const QAbstractItemView* view, QModelIndex index) {
  std::vector<int> rows;
  // Walks parents up to the view's root index, inserting at the front so the root-most row comes
  // first. An invalid index gives an empty list. A view rooted at a subtree numbers rows from that
  // root.
  for (; index.isValid() && index != view->rootIndex(); index = index.parent()) rows.insert(rows.begin(), index.row());
  return rows;
}

// Example: {0, 3, 1} gives "0/3/1", and an empty list gives an empty string.
QString rowPath(const std::vector<int>& rows) {
  QStringList parts;
  for (int row : rows) parts << QString::number(row);
  return parts.join(QLatin1Char('/'));
}

// value holds the comma-joined paths of the selected rows, and current holds the current row's
// path. item holds the current index's display text; an invalid index yields an empty QVariant, so
// the text is empty.
void writeItemView(Writer& out, const QString& key, const QAbstractItemView* view) {
  std::vector<std::vector<int>> selected;
  if (const QItemSelectionModel* selection = view->selectionModel()) {
    for (const QModelIndex& index : selection->selectedIndexes()) selected.push_back(rowsOf(view, index));
  }
  // In the order the rows are shown; a row selected in several columns counts once.
  std::sort(selected.begin(), selected.end());
  // Lexicographic vector order puts a parent before its children ({0} < {0,1} < {1}). Because
  // rowsOf ignores columns, cells of one row become equal vectors, and unique keeps one.
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
  QStringList paths;
  for (const std::vector<int>& rows : selected) paths << rowPath(rows);
  const QModelIndex current = view->currentIndex();
  out.add(key + QStringLiteral(".value"), paths.join(QLatin1Char(',')));
  out.add(key + QStringLiteral(".current"), current.isValid() ? rowPath(rowsOf(view, current)) : QString());
  out.add(key + QStringLiteral(".item"), current.data(Qt::DisplayRole).toString());
}

// Kind and value of one control; the most specific class is asked first (a check box is also a
// button, a tree also an item view). Returns the kind.
QString writeControlValue(Writer& out, const QString& key, QWidget* widget) {
  // Each branch writes at least the value line, except the item-view branch, which writes its own,
  // and the fallback, which writes one only when a "value" property exists.
  const QString value = key + QStringLiteral(".value");
  if (const auto* box = qobject_cast<QCheckBox*>(widget)) {
    const Qt::CheckState state = box->checkState();
    // Remapped so that 1 means checked and 2 means partial, unlike Qt's own enum numbering, where
    // PartiallyChecked is 1.
    out.add(value, state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0);
    out.add(key + QStringLiteral(".text"), caption(box->text()));
    return QStringLiteral("check");
  }
  if (const auto* radio = qobject_cast<QRadioButton*>(widget)) {
    out.addFlag(value, radio->isChecked());
    out.add(key + QStringLiteral(".text"), caption(radio->text()));
    return QStringLiteral("radio");
  }
  // Other buttons, such as push and tool buttons, report their caption as the value. A checked
  // flag is added only for checkable ones.
  if (const auto* button = qobject_cast<QAbstractButton*>(widget)) {
    out.add(value, caption(button->text()));
    if (button->isCheckable()) out.addFlag(key + QStringLiteral(".checked"), button->isChecked());
    return QStringLiteral("button");
  }
  // Also writes the current index (-1 when nothing is chosen) and the item count.
  if (const auto* combo = qobject_cast<QComboBox*>(widget)) {
    out.add(value, combo->currentText());
    out.add(key + QStringLiteral(".index"), combo->currentIndex());
    out.add(key + QStringLiteral(".count"), combo->count());
    return QStringLiteral("combo");
  }
  if (const auto* edit = qobject_cast<QLineEdit*>(widget)) {
    out.add(value, edit->text());
    return QStringLiteral("edit");
  }
  // Rich-text and plain-text edits both report the kind "textedit" with their plain text.
  if (const auto* text = qobject_cast<QTextEdit*>(widget)) {
    out.add(value, text->toPlainText());
    return QStringLiteral("textedit");
  }
  if (const auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
    out.add(value, text->toPlainText());
    return QStringLiteral("textedit");
  }
  if (const auto* spin = qobject_cast<QSpinBox*>(widget)) {
    out.add(value, spin->value());
    out.add(key + QStringLiteral(".range"), rangeText(spin->minimum(), spin->maximum()));
    return QStringLiteral("spin");
  }
  if (const auto* spin = qobject_cast<QDoubleSpinBox*>(widget)) {
    out.add(value, QString::number(spin->value(), 'f', spin->decimals()));  // as shown, with a point
    return QStringLiteral("spin");
  }
  // Any other spin box, such as a date or time edit, reports the text exactly as displayed.
  if (const auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
    out.add(value, spin->text());
    return QStringLiteral("spin");
  }
  // Covers sliders, dials and scroll bars. Only scroll bars get their own kind.
  if (const auto* slider = qobject_cast<QAbstractSlider*>(widget)) {
    out.add(value, slider->value());
    out.add(key + QStringLiteral(".range"), rangeText(slider->minimum(), slider->maximum()));
    return qobject_cast<QScrollBar*>(widget) ? QStringLiteral("scrollbar") : QStringLiteral("slider");
  }
  if (const auto* progress = qobject_cast<QProgressBar*>(widget)) {
    out.add(value, progress->value());
    out.add(key + QStringLiteral(".range"), rangeText(progress->minimum(), progress->maximum()));
    return QStringLiteral("progress");
  }
  // With no tabs the index is -1, and the title for -1 comes back empty.
  if (const auto* tabs = qobject_cast<QTabWidget*>(widget)) {
    out.add(value, tabs->currentIndex());
    out.add(key + QStringLiteral(".title"), caption(tabs->tabText(tabs->currentIndex())));
    out.add(key + QStringLiteral(".page"), tabs->currentWidget() ? tabs->currentWidget()->objectName() : QString());
    return QStringLiteral("tabs");
  }
  if (const auto* bar = qobject_cast<QTabBar*>(widget)) {
    out.add(value, bar->currentIndex());
    out.add(key + QStringLiteral(".title"), caption(bar->tabText(bar->currentIndex())));
    return QStringLiteral("tabs");
  }
  // The title comes from the current page's window title, and is empty when there is no page.
  if (const auto* stack = qobject_cast<QStackedWidget*>(widget)) {
    const QWidget* page = stack->currentWidget();
    out.add(value, stack->currentIndex());
    out.add(key + QStringLiteral(".title"), page ? page->windowTitle() : QString());
    out.add(key + QStringLiteral(".page"), page ? page->objectName() : QString());
    return QStringLiteral("pages");
  }
  // Trees and tables are told apart after the shared item-view lines. Any other item view, header
  // views included, is reported as "list".
  if (const auto* view = qobject_cast<QAbstractItemView*>(widget)) {
    writeItemView(out, key, view);
    if (qobject_cast<QTreeView*>(widget)) return QStringLiteral("tree");
    if (qobject_cast<QTableView*>(widget)) return QStringLiteral("table");
    return QStringLiteral("list");
  }
  // The label text is written unchanged: markup and mnemonics are not stripped.
  if (const auto* label = qobject_cast<QLabel*>(widget)) {
    out.add(value, label->text());
    return QStringLiteral("label");
  }
  if (const auto* group = qobject_cast<QGroupBox*>(widget)) {
    out.add(value, caption(group->title()));
    if (group->isCheckable()) out.addFlag(key + QStringLiteral(".checked"), group->isChecked());
    return QStringLiteral("group");
  }
  if (const auto* view = qobject_cast<TImageView*>(widget)) {
    // Size and a digest of the pixels, so that a script sees a picture change without its pixels.
    out.add(value, imageDigest(view->Bitmap()));
    return QStringLiteral("imageview");
  }
  // Fallback: unknown widgets report their class name so a script can still recognise them.
  out.add(key + QStringLiteral(".class"), QString::fromLatin1(widget->metaObject()->className()));
  // A widget of the program's own design says what it holds through a property "value".
  if (const QVariant held = widget->property("value"); held.isValid()) out.add(value, held.toString());
  return QStringLiteral("widget");
}

// Controls that hold widgets of their own design rather than of the program's: a combo box's or
// spin box's edit, a tab bar's scroll buttons, a view's editors. Their parts are not controls.
bool isComposite(const QWidget* widget) {
  // Group boxes, tab widgets, stacked widgets, labels and image views are not listed here, so the
  // controls on their pages are still walked.
  return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget) ||
         qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
         qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
         qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QProgressBar*>(widget) ||
         qobject_cast<const QTabBar*>(widget) || qobject_cast<const QAbstractItemView*>(widget);
}

void writeControl(Writer& out, const QString& key, QWidget* widget) {
  // The kind is known once the value is written, and a reader meets the kind first.
  Writer details;
  const QString kind = writeControlValue(details, key, widget);
  out.add(key + QStringLiteral(".kind"), kind);
  out.addRect(key + QStringLiteral(".rect"), globalRect(widget, widget->rect()));
  // isVisible is false when any ancestor is hidden, not only when the widget itself is.
  out.addFlag(key + QStringLiteral(".visible"), widget->isVisible());
  out.addFlag(key + QStringLiteral(".enabled"), widget->isEnabled());
  out.append(details);
}

// Every named widget inside `parent` that belongs to the same window (windows it owns, such as
// its dialogs and menus, are not walked), shown or not, in the order of the widget tree.
void writeControlsBelow(Writer& out, const QString& prefix, const QWidget* parent, QSet<QString>& seen) {
  // Only direct children are looked at here; recursion goes deeper. Children that are not widgets,
  // and child windows, are skipped.
  for (QObject* child : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget || widget->isWindow()) continue;
    if (isNamed(widget)) {
      QString name = widget->objectName();
      // Repeated names get suffixes starting at 2. For example, three widgets named OK become OK,
      // OK#2 and OK#3, in tree order.
      for (int n = 2; seen.contains(name); ++n) name = widget->objectName() + QStringLiteral("#%1").arg(n);
      seen.insert(name);
      writeControl(out, prefix + QStringLiteral("control.") + name, widget);
    }
    // Unnamed widgets are still descended into, so named controls inside plain containers are
    // found.
    if (!isComposite(widget)) writeControlsBelow(out, prefix, widget, seen);
  }
}

// Each call starts a fresh set of names, so duplicate suffixes restart for every window.
void writeControls(Writer& out, const QString& prefix, const QWidget* top) {
  QSet<QString> seen;
  writeControlsBelow(out, prefix, top, seen);
}

// A dialog's own actions (a toolbar or context menu of its own), reported as the main window's
// are.
void writeWindowActions(Writer& out, const QString& prefix, const QWidget* top) {
  // findChildren is recursive. Actions owned by a widget in another window are skipped, while
  // actions with no widget parent are kept.
  for (const QAction* action : top->findChildren<QAction*>()) {
    const auto* owner = qobject_cast<const QWidget*>(action->parent());
    if (!isNamed(action) || (owner && owner->window() != top)) continue;
    const QString key = prefix + QStringLiteral("action.") + action->objectName();
    out.addFlag(key + QStringLiteral(".enabled"), action->isEnabled());
    out.addFlag(key + QStringLiteral(".checked"), action->isChecked());
  }
}

// Windows are numbered in topLevelWidgets order, so an index can shift as other windows open or
// close.
void writeOtherWindows(Writer& out, const QMainWindow* window) {
  int k = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget == window || !widget->isVisible() || qobject_cast<QMenu*>(widget)) continue;
    const Qt::WindowType type = widget->windowType();
    // Tooltips, popups and the desktop widget are not windows a script interacts with.
    if (type == Qt::ToolTip || type == Qt::Popup || type == Qt::Desktop) continue;
    const QString prefix = QStringLiteral("window.%1").arg(k++);
    out.add(prefix + QStringLiteral(".name"), widget->objectName());
    out.add(prefix + QStringLiteral(".class"), QString::fromLatin1(widget->metaObject()->className()));
    out.add(prefix + QStringLiteral(".title"), widget->windowTitle());
    // geometry() of a top-level widget is already in screen coordinates and excludes the frame, so
    // it is not mapped.
    out.addRect(prefix + QStringLiteral(".geometry"), widget->geometry());
    out.addFlag(prefix + QStringLiteral(".active"), widget->isActiveWindow());
    out.addFlag(prefix + QStringLiteral(".modal"), widget->isModal());
    // For a message box, its main text is added as well.
    if (const auto* box = qobject_cast<QMessageBox*>(widget)) out.add(prefix + QStringLiteral(".text"), box->text());
    // Only the first image view found in the window is reported.
    if (const auto* view = widget->findChild<TImageView*>()) writeView(out, prefix, view);
    for (const QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
      if (button->isVisible())
        out.addRect(prefix + QStringLiteral(".button.") + buttonName(button), globalRect(button, button->rect()));
    }
    // Combo boxes and line edits share the ".edit." prefix. Only line edits also filter out qt_
    // names.
    for (const QComboBox* combo : widget->findChildren<QComboBox*>()) {
      if (combo->isVisible() && !combo->objectName().isEmpty())
        out.add(prefix + QStringLiteral(".edit.") + combo->objectName(), combo->currentText());
    }
    for (const QLineEdit* edit : widget->findChildren<QLineEdit*>()) {
      if (edit->isVisible() && !edit->objectName().isEmpty() && !edit->objectName().startsWith(QLatin1String("qt_")))
        out.add(prefix + QStringLiteral(".edit.") + edit->objectName(), edit->text());
    }
    // The full named-control walk follows, for example "window.0.control.name", and then the
    // window's own actions.
    writeControls(out, prefix + QLatin1Char('.'), widget);
    writeWindowActions(out, prefix + QLatin1Char('.'), widget);
  }
  // The number of windows reported, written after them.
  out.add(QStringLiteral("windows"), k);
}

}  // namespace

// The lines are always written in the same order. The timer compares whole texts, so a reordering
// alone would count as a change.
QString testProbeSnapshot(QMainWindow* window) {
  Writer out;
  out.add(QStringLiteral("title"), window->windowTitle());
  out.addFlag(QStringLiteral("visible"), window->isVisible());
  out.addFlag(QStringLiteral("active"), window->isActiveWindow());
  out.addFlag(QStringLiteral("maximized"), window->isMaximized());
  out.addRect(QStringLiteral("geometry"), globalRect(window, window->rect()));
  // Uses the focus widget's name, or its class name when it is unnamed. No line is written when
  // nothing has focus.
  if (const QWidget* focus = QApplication::focusWidget())
    out.add(QStringLiteral("focus"), focus->objectName().isEmpty()
                                         ? QString::fromLatin1(focus->metaObject()->className())
                                         : focus->objectName());
  // Looks for three status-bar panels by name. Missing panels are simply left out.
  for (int panel = 0; panel < 3; ++panel) {
    if (const auto* label = window->findChild<QLabel*>(QStringLiteral("StatusBar1Panel%1").arg(panel)))
      out.add(QStringLiteral("status.%1").arg(panel), label->text());
  }
  // The temporary message is separate from the panel labels and is empty when no message is shown.
  if (const auto* bar = window->findChild<QStatusBar*>(QStringLiteral("StatusBar1")))
    out.add(QStringLiteral("status.message"), bar->currentMessage());  // a hint shown over the panels
  if (const auto* grid = window->findChild<TThumbGrid*>(QStringLiteral("ThumbGrid1"))) writeGrid(out, grid);
  if (const auto* view = window->findChild<TImageView*>(QStringLiteral("ImageView1"))) {
    writeView(out, QStringLiteral("preview"), view);
    out.addRect(QStringLiteral("preview.viewport"), globalRect(view->viewport(), view->viewport()->rect()));
  }
  if (const auto* tree = window->findChild<QTreeView*>(QStringLiteral("DirectoryTreeView1")))
    writeFolderList(out, tree);
  // Fast-edit state is written only when the window really is a TFormBrowse.
  if (const auto* form = qobject_cast<const TFormBrowse*>(window)) {
    out.add(QStringLiteral("fastedit.brightness"), QString::number(form->FastBrightness));
    out.add(QStringLiteral("fastedit.contrast"), QString::number(form->FastContrast));
    out.addFlag(QStringLiteral("fastedit.pending"), form->FastEditPending);
    out.addFlag(QStringLiteral("fastedit.canUndo"), form->ImageProc1.CanUndo());
  }
  writeActions(out, window);
  writeControls(out, QString(), window);
  writeOpenMenus(out);
  writeOtherWindows(out, window);
  return out.text();
}

// Does nothing when the environment variable is unset or empty, or when there is no window. The
// timer is parented to the window and dies with it.
void installTestProbe(QMainWindow* window) {
  const QString file = qEnvironmentVariable("PICTARO_TEST_PROBE");
  if (file.isEmpty() || !window) return;
  auto* timer = new QTimer(window);
  timer->setObjectName(QStringLiteral("pictaroTestProbe"));
  // Shared by every copy of the lambda. It holds the last bytes written successfully and starts
  // empty, so the first snapshot is always written.
  auto last = std::make_shared<QByteArray>();
  QPointer<QMainWindow> guarded(window);
  // Because the window is the connection's context object, the slot is disconnected when the
  // window is destroyed. The QPointer check is a further guard.
  QObject::connect(timer, &QTimer::timeout, window, [guarded, file, last] {
    if (!guarded) return;
    const QByteArray text = testProbeSnapshot(guarded).toUtf8();
    // An unchanged snapshot causes no write at all, so the file keeps its timestamp.
    if (text == *last) return;
    QSaveFile out(file);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a reader
    // never sees a partial snapshot. On any failure last stays unchanged, and the next tick tries
    // again.
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) return;
    *last = text;
  });
  // Snapshots start only once the event loop runs the timer.
  timer->start(kProbeIntervalMs);
}

}  // namespace pictaro
