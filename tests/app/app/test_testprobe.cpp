// The test hook against a stand-in main window that carries the object names of the real one:
// every value a driving script asserts on, and every rectangle it clicks, must name the thing it
// says (a click at the rectangle's centre lands on that item).

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>
#include <memory>
#include <set>
#include <string_view>

#include "app/TestProbe.h"
#include "imaging/IEBitmap.h"
#include "widgets/ImageView.h"
#include "widgets/ThumbGrid.h"

namespace pictaro {
namespace {

using Values = std::map<QString, QString>;

// Splits the snapshot into key=value lines, skipping empty lines. The key ends at the first '='
// and the value is the rest, so a value may itself hold '='. For example, "edit=a=b" gives key
// "edit" and value "a=b". A line with no '=' or with a leading '=' fails the expectation, and a
// repeated key keeps its last value.
Values parse(const QString& text) {
  Values values;
  for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    EXPECT_GT(eq, 0) << line.toStdString();
    values[line.left(eq)] = line.mid(eq + 1);
  }
  return values;
}

// Reads "x,y,w,h" into a QRect. A missing key yields "", which splits into one part, so it gives
// the default empty rectangle, as does any text without exactly four parts. The tests' isEmpty
// assertions catch those cases.
QRect rectOf(const QString& text) {
  const QStringList p = text.split(QLatin1Char(','));
  if (p.size() != 4) return {};
  return QRect(p[0].toInt(), p[1].toInt(), p[2].toInt(), p[3].toInt());
}

// Keeps the size and moves only the top-left into screen coordinates, the frame the probe's
// rectangles are compared in. A viewport rect (0,0,300,200) whose origin sits at screen (410,120)
// becomes (410,120,300,200).
QRect global(const QWidget* w, const QRect& r) { return QRect(w->mapToGlobal(r.topLeft()), r.size()); }

// Converts to std::string so that gtest prints the text itself when an assertion fails.
std::string str(const QString& s) { return s.toStdString(); }

// The probe finds everything here by object name, so each name set below is a key suffix the tests
// look up, such as action.TBFName, menu.TBView or control.ImageView1. The fields are public so the
// tests can change the controls directly.
class FakeBrowse : public QMainWindow {
 public:
  explicit FakeBrowse(const QString& root) {
    setObjectName(QStringLiteral("FormBrowse"));
    setWindowTitle(QStringLiteral("Pictaro 2.0.14.14"));

    bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("TBToolbar2"));
    setMenuBar(bar);
    thumbnails = bar->addMenu(QStringLiteral("&Thumbnails"));
    thumbnails->setObjectName(QStringLiteral("TBThumbnails"));
    // Because this menu has no object name, the popup test has to find it under its caption key
    // "popup.text:File Sorting".
    sorting = thumbnails->addMenu(QStringLiteral("File &Sorting"));  // no object name of its own
    fname = sorting->addAction(QStringLiteral("File Name"));
    fname->setObjectName(QStringLiteral("TBFName"));
    fname->setCheckable(true);
    // One checked and one unchecked action, so both values of the ".checked" key are exercised.
    fname->setChecked(true);
    descend = sorting->addAction(QStringLiteral("Descending"));
    descend->setObjectName(QStringLiteral("TBDescend"));
    descend->setCheckable(true);
    view = bar->addMenu(QStringLiteral("View"));
    view->setObjectName(QStringLiteral("TBView"));
    // Disabling the menu makes the menu. and menubar. enabled keys read 0 for TBView and 1 for
    // TBThumbnails.
    view->setEnabled(false);

    toolbar = addToolBar(QStringLiteral("Main Toolbar"));
    toolbar->setObjectName(QStringLiteral("TBToolbar1"));
    zoomIn = toolbar->addAction(QStringLiteral("Zoom In"));
    zoomIn->setObjectName(QStringLiteral("ItemZoomIn"));
    // Zoom In is disabled and Exit stays enabled, so the ".enabled" key is seen both ways.
    zoomIn->setEnabled(false);
    // The separator has neither a name nor a caption; the test asserts that no "toolbar.text:" key
    // comes from it.
    toolbar->addSeparator();
    exitItem = toolbar->addAction(QStringLiteral("Exit"));
    exitItem->setObjectName(QStringLiteral("ItemExit"));

    auto* splitter = new QSplitter(this);
    auto* left = new QSplitter(Qt::Vertical, splitter);
    tree = new QTreeView(left);
    tree->setObjectName(QStringLiteral("DirectoryTreeView1"));
    // The model is parented to the tree, so it is deleted with it. The filter lists only folders,
    // without "." and "..", so the test folder gives exactly the rows a, b and empty.
    model = new QFileSystemModel(tree);
    model->setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
    tree->setModel(model);
    // setRootPath starts loading in the background and returns the root's index. Using that index
    // as the tree's root shows only the children of the temporary folder.
    tree->setRootIndex(model->setRootPath(root));
    preview = new TImageView(left);
    preview->setObjectName(QStringLiteral("ImageView1"));
    // The thumbnail cache path lies inside the temporary directory, so it goes away with the
    // directory.
    grid = new TThumbGrid(splitter, std::make_unique<TThumbnailLoader>(1, root + QStringLiteral("/cache")));
    grid->setObjectName(QStringLiteral("ThumbGrid1"));
    grid->SetRemoveCorrupted(false);
    setCentralWidget(splitter);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(status);
    // The three labels are reported both as status.0 to status.2 and as controls named
    // StatusBar1Panel0 to StatusBar1Panel2.
    for (int i = 0; i < 3; ++i) {
      panels[i] = new QLabel(status);
      panels[i]->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
      status->addWidget(panels[i]);
    }
    // The test checks these sizes, 900 and 600, in the "geometry" value.
    resize(900, 600);
  }

  QMenuBar* bar;
  QMenu* thumbnails;
  QMenu* sorting;
  QMenu* view;
  QAction* fname;
  QAction* descend;
  QToolBar* toolbar;
  QAction* zoomIn;
  QAction* exitItem;
  QTreeView* tree;
  QFileSystemModel* model;
  TImageView* preview;
  TThumbGrid* grid;
  QLabel* panels[3];
};

// Each test gets a fresh temporary folder and a new window. The probe variable is cleared before
// and after each test, so a probe file is written only in the test that sets the variable itself.
class TestProbeTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // These three subfolders are the rows the folder-list test waits for.
    for (const char* sub : {"a", "b", "empty"}) ASSERT_TRUE(QDir(m_dir.path()).mkpath(QString::fromLatin1(sub)));
    qunsetenv("PICTARO_TEST_PROBE");
    window = std::make_unique<FakeBrowse>(m_dir.path());
  }
  void TearDown() override { qunsetenv("PICTARO_TEST_PROBE"); }

  void showWindow() {
    window->show();
    // Rectangles and widgetAt lookups only make sense once the window is mapped on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  Values snapshot() { return parse(testProbeSnapshot(window.get())); }

  // Gives an absolute path inside the temporary folder; nothing is created there.
  QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

  QTemporaryDir m_dir;
  std::unique_ptr<FakeBrowse> window;
};

TEST_F(TestProbeTest, ReportsTheWindowsValues) {
  // The files are never created; the grid reports them only from the appended names.
  for (const char* name : {"one.jpg", "two.png", "three.tif"}) window->grid->AppendImage(path(name));
  window->grid->SetItemIndex(1);
  window->grid->SetThumbWidth(120);
  window->grid->SetGridWidth(4);
  window->preview->AssignBitmap(TIEBitmap(37, 23, ie24RGB));
  // Zoom is 100 times the square root of two. Its decimal digits run long, so the probe must print
  // it in full for the exact comparison with Zoom() to hold.
  window->preview->SetZoom(100 * 1.4142135623730951);
  window->panels[0]->setText(QStringLiteral("Zoom: 141%"));
  window->panels[1]->setText(QStringLiteral("Selected: 2 of 3"));
  // The snapshot escapes a backslash as "\\" and a newline as "\n", so this value becomes
  // C:\\odd\nname and stays on one line.
  window->panels[2]->setText(QStringLiteral("C:\\odd\nname"));
  showWindow();

  Values v = snapshot();
  EXPECT_EQ(v["title"], "Pictaro 2.0.14.14");
  EXPECT_EQ(v["visible"], "1");
  // The geometry is the global position of the window's client origin followed by the size set in
  // the constructor.
  EXPECT_EQ(v["geometry"], QStringLiteral("%1,%2,900,600")
                               .arg(window->mapToGlobal(QPoint(0, 0)).x())
                               .arg(window->mapToGlobal(QPoint(0, 0)).y()));
  EXPECT_EQ(v["status.0"], "Zoom: 141%");
  EXPECT_EQ(v["status.1"], "Selected: 2 of 3");
  EXPECT_EQ(v["status.2"], "C:\\\\odd\\nname");  // one line, and the backslash survives unescaping
  EXPECT_EQ(v["grid.count"], "3");
  EXPECT_EQ(v["grid.index"], "1");
  EXPECT_EQ(v["grid.selected"], "1");
  EXPECT_EQ(v["grid.thumbWidth"], "120");
  EXPECT_EQ(v["grid.thumbHeight"], "100");
  EXPECT_EQ(v["grid.columns"], "4");
  EXPECT_EQ(v["grid.file.2"], "three.tif");
  // Only items 0 to 2 exist, so no rectangle is reported for index 3.
  EXPECT_EQ(v.count("grid.item.3"), 0u);
  EXPECT_EQ(v["preview.bitmap"], "37x23");
  EXPECT_EQ(v["preview.zoom"].toDouble(), window->preview->Zoom());  // exact: truncation is checked from it
  EXPECT_EQ(v["action.TBFName.checked"], "1");
  EXPECT_EQ(v["action.TBDescend.checked"], "0");
  EXPECT_EQ(v["action.ItemZoomIn.enabled"], "0");
  EXPECT_EQ(v["action.ItemExit.enabled"], "1");
  EXPECT_EQ(v["menu.TBView.enabled"], "0");
  EXPECT_EQ(v["menu.TBThumbnails.enabled"], "1");
  EXPECT_EQ(v["menubar.TBView.enabled"], "0");
  EXPECT_EQ(v["menubar.TBThumbnails.enabled"], "1");
  // Before any message, popup or second window appears, these keys still exist with empty or zero
  // values.
  EXPECT_EQ(v["status.message"], "");
  EXPECT_EQ(v["popups"], "0");
  EXPECT_EQ(v["windows"], "0");

  // Where to click: each rectangle's centre lands on what it names.
  const QRect cell = rectOf(v["grid.item.2"]);
  // The cell's centre, mapped back into viewport coordinates, must hit item 2.
  EXPECT_EQ(window->grid->ItemAt(window->grid->viewport()->mapFromGlobal(cell.center())), 2);
  // Only the position is translated to the screen; the size must equal the grid's own item
  // rectangle.
  EXPECT_EQ(cell.size(), window->grid->ItemRect(2).size());
  EXPECT_EQ(rectOf(v["grid.viewport"]), global(window->grid->viewport(), window->grid->viewport()->rect()));
  EXPECT_EQ(rectOf(v["preview.viewport"]), global(window->preview->viewport(), window->preview->viewport()->rect()));
  const QRect menuTitle = rectOf(v["menubar.TBThumbnails"]);
  ASSERT_FALSE(menuTitle.isEmpty());
  // The menu-bar title is keyed by the menu's object name and must resolve to that menu's action.
  EXPECT_EQ(window->bar->actionAt(window->bar->mapFromGlobal(menuTitle.center())), window->thumbnails->menuAction());
  const QRect tool = rectOf(v["toolbar.ItemZoomIn"]);
  ASSERT_FALSE(tool.isEmpty());
  EXPECT_EQ(window->toolbar->actionAt(window->toolbar->mapFromGlobal(tool.center())), window->zoomIn);
  EXPECT_EQ(v.count("toolbar.text:"), 0u);  // separators are nothing to click
  window->statusBar()->showMessage(QStringLiteral("Zoom In"));
  // The status message is read again on each snapshot, so a later message shows up.
  EXPECT_EQ(snapshot()["status.message"], "Zoom In");

  // Popup entries are reported only for a shown menu, hence the wait for exposure before taking
  // the snapshot.
  window->thumbnails->popup(menuTitle.bottomLeft());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->thumbnails));
  v = snapshot();
  const QRect submenu = rectOf(v["popup.text:File Sorting"]);  // no name of its own: its caption
  ASSERT_FALSE(submenu.isEmpty());
  EXPECT_EQ(window->thumbnails->actionAt(window->thumbnails->mapFromGlobal(submenu.center())),
            window->sorting->menuAction());
  window->thumbnails->hide();
}

TEST_F(TestProbeTest, FolderListCurrentFolderAndRows) {
  showWindow();
  // QFileSystemModel fills its rows in the background, so the test waits up to 20 seconds for the
  // three folders.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->model->rowCount(window->tree->rootIndex()) == 3; }, 20000));
  window->tree->setCurrentIndex(window->model->index(path("b")));

  Values v = snapshot();
  EXPECT_EQ(v["folder"], path("b"));
  int rows = 0;
  // Each folder.row value is "x,y,w,h path". Only the first space is used to split, so a path
  // containing spaces still works: "10,40,80,18 /tmp/x y" gives the rectangle text and "/tmp/x y".
  for (const auto& [key, value] : v) {
    if (!key.startsWith(QLatin1String("folder.row."))) continue;
    ++rows;
    const qsizetype space = value.indexOf(QLatin1Char(' '));
    const QRect rect = rectOf(value.left(space));
    const QModelIndex at = window->tree->indexAt(window->tree->viewport()->mapFromGlobal(rect.center()));
    EXPECT_EQ(window->model->filePath(at), value.mid(space + 1)) << str(key);
  }
  // One row for each of a, b and empty, and no others.
  EXPECT_EQ(rows, 3);

  // A folder list that says which folder it shows is believed over its current row.
  window->tree->setProperty("directory", path("a"));
  EXPECT_EQ(snapshot()["folder"], path("a"));
}

TEST_F(TestProbeTest, OpenMenusAndOtherWindows) {
  showWindow();
  // The submenu is shown on its own, so exactly one popup is open.
  window->sorting->popup(window->mapToGlobal(QPoint(50, 50)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->sorting));
  Values v = snapshot();
  EXPECT_EQ(v["popups"], "1");
  // Popup items with an object name are keyed by that name rather than by caption.
  const QRect item = rectOf(v["popup.TBDescend"]);
  ASSERT_FALSE(item.isEmpty());
  EXPECT_EQ(window->sorting->actionAt(window->sorting->mapFromGlobal(item.center())), window->descend);
  window->sorting->hide();

  // The box has no parent and no object name, so it can be found only by its class name.
  auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Pictaro"),
                                           QStringLiteral("'x' is not a valid integer value\nsecond line"));
  box->show();
  // Although parented to the main window, the dialog is reported as a separate window. The main
  // window itself is never in the window list.
  QDialog zoom(window.get());
  zoom.setObjectName(QStringLiteral("TZoomLevel"));
  zoom.setWindowTitle(QStringLiteral("Zoom Level"));
  auto* layout = new QVBoxLayout(&zoom);
  auto* combo = new QComboBox(&zoom);
  combo->setObjectName(QStringLiteral("ZoomBox1"));
  combo->setEditable(true);
  combo->setEditText(QStringLiteral("141"));
  auto* ok = new QPushButton(QStringLiteral("OK"), &zoom);
  ok->setObjectName(QStringLiteral("BitBtn1"));
  layout->addWidget(combo);
  layout->addWidget(ok);
  zoom.show();
  // A plain top-level widget also counts as a window. The image view inside it gives window-level
  // zoom and bitmap keys.
  QWidget full;
  full.setObjectName(QStringLiteral("FormFullScr"));
  auto* fullView = new TImageView(&full);
  fullView->AssignBitmap(TIEBitmap(5, 7, ie24RGB));
  fullView->SetZoom(33.8);
  full.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&full));

  v = snapshot();
  EXPECT_EQ(v["popups"], "0");
  // The three windows are the message box, the zoom dialog and the full-screen widget.
  EXPECT_EQ(v["windows"], "3");
  std::map<QString, QString> prefixOf;  // object name or class -> "window.<k>"
  // The order of the windows is not fixed, so each prefix is mapped by name, or by class when the
  // name is empty. A map size of 3 shows that all three differ.
  for (int k = 0; k < 3; ++k) {
    const QString prefix = QStringLiteral("window.%1").arg(k);
    const QString name = v[prefix + ".name"];
    prefixOf[name.isEmpty() ? v[prefix + ".class"] : name] = prefix;
  }
  ASSERT_EQ(prefixOf.size(), 3u);
  const QString boxKey = prefixOf["QMessageBox"];
  EXPECT_EQ(v[boxKey + ".text"], "'x' is not a valid integer value\\nsecond line");
  EXPECT_EQ(v[boxKey + ".title"], "Pictaro");
  // The box's OK button has no object name, so it is keyed by its caption. widgetAt at its centre
  // must return that very button.
  const QRect okOfBox = rectOf(v[boxKey + ".button.text:OK"]);
  ASSERT_FALSE(okOfBox.isEmpty());
  EXPECT_EQ(qobject_cast<QAbstractButton*>(QApplication::widgetAt(okOfBox.center())), box->button(QMessageBox::Ok));

  const QString zoomKey = prefixOf["TZoomLevel"];
  EXPECT_EQ(v[zoomKey + ".title"], "Zoom Level");
  EXPECT_EQ(v[zoomKey + ".edit.ZoomBox1"], "141");
  EXPECT_EQ(rectOf(v[zoomKey + ".button.BitBtn1"]), global(ok, ok->rect()));

  const QString fullKey = prefixOf["FormFullScr"];
  // An exact comparison, so the zoom has to survive printing and parsing unchanged.
  EXPECT_EQ(v[fullKey + ".zoom"].toDouble(), 33.8);
  EXPECT_EQ(v[fullKey + ".bitmap"], "5x7");
}

// A dialog with one control of each kind: what the probe says of each is what the control shows,
// and its rectangle is where a click reaches it.
TEST_F(TestProbeTest, DescribesEveryNamedControlOfADialog) {
  showWindow();
  QDialog dialog(window.get());
  dialog.setObjectName(QStringLiteral("TFormControls"));
  dialog.setWindowTitle(QStringLiteral("Controls"));
  auto* grid = new QGridLayout(&dialog);
  int cell = 0;
  // A C++20 template lambda that keeps each widget's own type, so calls can be chained. It fills a
  // four-column grid row by row; for example, the sixth widget (cell 5) goes to row 1, column 1.
  auto add = [&]<typename W>(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    grid->addWidget(widget, cell / 4, cell % 4);
    ++cell;
    return widget;
  };
  // The '&' mnemonic marker is dropped from the reported value, so this reads "Go".
  add(new QPushButton(QStringLiteral("&Go")), "goButton")->setEnabled(false);
  auto* toggle = add(new QToolButton, "toggle");
  toggle->setText(QStringLiteral("Bold"));
  toggle->setCheckable(true);
  toggle->setChecked(true);
  auto* keep = add(new QCheckBox(QStringLiteral("&Keep")), "keep");
  keep->setTristate(true);
  // A partial check state is reported as its Qt enum value, 2.
  keep->setCheckState(Qt::PartiallyChecked);
  add(new QRadioButton(QStringLiteral("Fast")), "fast")->setChecked(true);
  add(new QRadioButton(QStringLiteral("Fine")), "fine");
  auto* combo = add(new QComboBox, "combo");
  combo->addItems({QStringLiteral("10"), QStringLiteral("25"), QStringLiteral("50")});
  combo->setCurrentIndex(1);
  add(new QLineEdit(QStringLiteral("a=b \\ c")), "edit");
  add(new QPlainTextEdit(QStringLiteral("one\ntwo")), "memo");
  auto* spin = add(new QSpinBox, "spin");
  spin->setRange(-5, 255);
  spin->setValue(130);
  auto* dspin = add(new QDoubleSpinBox, "dspin");
  // QDoubleSpinBox shows two decimals by default, hence "1.50".
  dspin->setValue(1.5);
  auto* slider = add(new QSlider(Qt::Horizontal), "slider");
  slider->setRange(0, 255);
  slider->setValue(200);
  auto* progress = add(new QProgressBar, "progress");
  // No range is set, so QProgressBar's default range of 0 to 100 is reported.
  progress->setValue(42);
  auto* tabs = add(new QTabWidget, "tabs");
  auto* pageOne = new QWidget;
  pageOne->setObjectName(QStringLiteral("pageOne"));
  (new QLabel(QStringLiteral("on the hidden page"), pageOne))->setObjectName(QStringLiteral("hiddenLabel"));
  tabs->addTab(pageOne, QStringLiteral("First"));
  tabs->addTab(new QWidget, QStringLiteral("&Second"));
  tabs->widget(1)->setObjectName(QStringLiteral("pageTwo"));
  tabs->setCurrentIndex(1);
  auto* stack = add(new QStackedWidget, "stack");
  // The first stack page has no name and must not be reported.
  stack->addWidget(new QWidget);
  auto* stackPage = new QWidget;
  stackPage->setObjectName(QStringLiteral("peEqualize"));
  stackPage->setWindowTitle(QStringLiteral("Equalization"));
  stack->addWidget(stackPage);
  stack->setCurrentIndex(1);
  auto* list = add(new QListWidget, "list");
  list->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setCurrentRow(3);
  // setCurrentRow selects row 3 and row 1 is added to the selection, so the value lists the
  // selected rows in ascending order: "1,3".
  list->item(1)->setSelected(true);
  auto* tree = add(new QTreeWidget, "tree");
  auto* top = new QTreeWidgetItem(tree, {QStringLiteral("top")});
  new QTreeWidgetItem(top, {QStringLiteral("first")});
  auto* second = new QTreeWidgetItem(top, {QStringLiteral("second")});
  // Tree rows are given as top-level index then child index, so "second" is 0/1 and "x" is 1/0.
  auto* other = new QTreeWidgetItem(new QTreeWidgetItem(tree, {QStringLiteral("other")}), {QStringLiteral("x")});
  tree->expandAll();
  tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  other->setSelected(true);  // first row under its parent, but shown below the current item
  // The Select flag adds "second" to the selection without clearing "x".
  tree->setCurrentItem(second, 0, QItemSelectionModel::Select);
  add(new QLabel(QStringLiteral("Zoom: 100%")), "label");
  auto* group = add(new QGroupBox(QStringLiteral("&Options")), "group");
  group->setCheckable(true);
  // A disabled group also disables the line edit inside it.
  group->setEnabled(false);
  auto* inGroup = new QLineEdit(group);
  inGroup->setObjectName(QStringLiteral("inGroup"));
  // Moves the edit into the group's area, where a click at its centre reaches it.
  inGroup->move(20, 20);
  add(new QFrame, "panel");
  add(new QFrame, "holder")->setProperty("value", QStringLiteral("1,2,3,4;5,6,7,8"));
  // Two controls share the name "dup". The second is reported as "dup#2", and the loop below finds
  // it as the second findChildren match.
  add(new QLabel(QStringLiteral("first")), "dup");
  add(new QLabel(QStringLiteral("second")), "dup");
  // Neither a nameless button nor one whose name begins with qt_ may be reported; the final set
  // comparison checks this.
  add(new QPushButton(QStringLiteral("nameless")), "");
  add(new QPushButton(QStringLiteral("inner")), "qt_inner");
  auto* bold = new QAction(QStringLiteral("Bold"), &dialog);
  bold->setObjectName(QStringLiteral("actBold"));
  bold->setCheckable(true);
  bold->setChecked(true);
  // An action added to the dialog is reported under the window's action keys.
  dialog.addAction(bold);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

  Values v = snapshot();
  ASSERT_EQ(v["windows"], "1");
  ASSERT_EQ(v["window.0.name"], "TFormControls");
  const QString prefix = QStringLiteral("window.0.control.");

  struct Case {
    const char* name;
    const char* kind;
    QString value;
    Values more;  // further fields, by their suffix
  };
  const Case cases[] = {
      {"goButton", "button", "Go", {{"enabled", "0"}}},
      {"toggle", "button", "Bold", {{"checked", "1"}}},
      {"keep", "check", "2", {{"text", "Keep"}}},
      {"fast", "radio", "1", {{"text", "Fast"}}},
      {"fine", "radio", "0", {}},
      {"combo", "combo", "25", {{"index", "1"}, {"count", "3"}}},
      {"edit", "edit", "a=b \\\\ c", {}},
      {"memo", "textedit", "one\\ntwo", {}},
      {"spin", "spin", "130", {{"range", "-5,255"}}},
      {"dspin", "spin", "1.50", {}},
      {"slider", "slider", "200", {{"range", "0,255"}}},
      {"progress", "progress", "42", {{"range", "0,100"}}},
      {"tabs", "tabs", "1", {{"title", "Second"}, {"page", "pageTwo"}}},
      {"pageOne", "widget", "", {{"class", "QWidget"}, {"visible", "0"}}},
      {"hiddenLabel", "label", "on the hidden page", {{"visible", "0"}}},
      {"pageTwo", "widget", "", {{"class", "QWidget"}}},
      {"stack", "pages", "1", {{"title", "Equalization"}, {"page", "peEqualize"}}},
      {"peEqualize", "widget", "", {{"class", "QWidget"}}},
      {"list", "list", "1,3", {{"current", "3"}, {"item", "d"}}},
      {"tree", "tree", "0/1,1/0", {{"current", "0/1"}, {"item", "second"}}},
      {"label", "label", "Zoom: 100%", {}},
      {"group", "group", "Options", {{"checked", "1"}, {"enabled", "0"}}},
      {"inGroup", "edit", "", {{"enabled", "0"}}},  // disabled with its group
      {"panel", "widget", "", {{"class", "QFrame"}}},
      {"holder", "widget", "1,2,3,4;5,6,7,8", {{"class", "QFrame"}}},  // a plain widget's property "value"
      {"dup", "label", "first", {}},
      {"dup#2", "label", "second", {}},
  };
  std::set<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString key = prefix + QString::fromLatin1(c.name);
    expected.insert(c.name);
    EXPECT_EQ(str(v[key + ".kind"]), c.kind);
    // Plain widgets usually have no value, so the value is checked only when one is expected.
    if (std::string_view(c.kind) != "widget" || !c.value.isEmpty()) {
      EXPECT_EQ(str(v[key + ".value"]), str(c.value));
    }
    // Unless a case lists otherwise, a control is expected to be visible and enabled.
    const bool shown = !c.more.count(QStringLiteral("visible"));
    EXPECT_EQ(str(v[key + ".visible"]), shown ? "1" : "0");
    if (!c.more.count(QStringLiteral("enabled"))) {
      EXPECT_EQ(str(v[key + ".enabled"]), "1");
    }
    for (const auto& [field, value] : c.more) EXPECT_EQ(str(v[key + "." + field]), str(value)) << str(field);
    // A hidden control has no place to click, so its rectangle is not checked.
    if (!shown) continue;
    // On the dialog, and a click at its centre lands on the control (or a part of it).
    const QRect rect = rectOf(v[key + ".rect"]);
    ASSERT_FALSE(rect.isEmpty());
    EXPECT_TRUE(rectOf(v["window.0.geometry"]).contains(rect));
    const QWidget* hit = QApplication::widgetAt(rect.center());
    // "dup#2" gives the name "dup" and index 1, while a name without '#' defaults to number 1,
    // index 0.
    const QStringList nameAndNumber = QString::fromLatin1(c.name).split(QLatin1Char('#'));  // "dup#2": the second
    const QWidget* control =
        dialog.findChildren<QWidget*>(nameAndNumber[0]).value(nameAndNumber.value(1, QStringLiteral("1")).toInt() - 1);
    ASSERT_NE(control, nullptr);
    ASSERT_NE(hit, nullptr);
    // The hit may be an inner part of the control, such as the editor inside a spin box.
    EXPECT_TRUE(hit == control || control->isAncestorOf(hit));
  }
  std::set<std::string> reported;  // nothing else: no nameless widgets, no parts of Qt's own controls
  // Every reported control has a ".kind" key; chopped(5) strips that suffix to leave the control's
  // name.
  for (const auto& [key, value] : v)
    if (key.startsWith(prefix) && key.endsWith(QLatin1String(".kind")))
      reported.insert(str(key.mid(prefix.size()).chopped(5)));
  EXPECT_EQ(reported, expected);
  EXPECT_EQ(v["window.0.action.actBold.checked"], "1");
  EXPECT_EQ(v["window.0.action.actBold.enabled"], "1");

  // The values follow the controls.
  combo->setCurrentIndex(2);
  list->clearSelection();
  tabs->setCurrentIndex(0);
  v = snapshot();
  EXPECT_EQ(v[prefix + "combo.value"], "50");
  EXPECT_EQ(v[prefix + "list.value"], "");
  EXPECT_EQ(v[prefix + "hiddenLabel.visible"], "1");
  EXPECT_EQ(v[prefix + "tabs.page"], "pageOne");
}

// The main window's own controls, apart from its dialogs' and menus'.
TEST_F(TestProbeTest, MainWindowControls) {
  window->panels[0]->setText(QStringLiteral("Zoom: 141%"));
  showWindow();
  QDialog zoom(window.get());
  // The dialog's combo box must appear only under window.0, not among the main window's controls.
  auto* box = new QComboBox(&zoom);
  box->setObjectName(QStringLiteral("ZoomBox1"));
  zoom.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&zoom));

  Values v = snapshot();
  EXPECT_EQ(v["control.StatusBar1Panel0.kind"], "label");
  EXPECT_EQ(v["control.StatusBar1Panel0.value"], "Zoom: 141%");
  EXPECT_EQ(v["control.ImageView1.kind"], "imageview");
  EXPECT_EQ(rectOf(v["control.ImageView1.rect"]), global(window->preview, window->preview->rect()));
  // An image view's value is its size and pixel digest: one changed byte changes it, the same
  // picture again does not.
  TIEBitmap picture(5, 3, ie24RGB);
  // Sets every byte of the bitmap to 9, so the only later difference is the single byte changed
  // below.
  std::fill(picture.Scanline(0), picture.Scanline(0) + picture.byteCount(), std::uint8_t(9));
  window->preview->AssignBitmap(picture);
  const QString first = snapshot()["control.ImageView1.value"];
  EXPECT_TRUE(first.startsWith("5x3 ")) << first.toStdString();
  window->preview->AssignBitmap(picture);
  EXPECT_EQ(snapshot()["control.ImageView1.value"], first);
  // A row of five 24-bit pixels holds bytes 0 to 14, so byte 14 is the last byte of row 2's fifth
  // pixel.
  picture.Scanline(2)[14] = 10;
  window->preview->AssignBitmap(picture);
  EXPECT_NE(snapshot()["control.ImageView1.value"], first);
  // The map v still holds the snapshot taken before the bitmap changes, which is enough for these
  // kind checks.
  EXPECT_EQ(v["control.DirectoryTreeView1.kind"], "tree");
  EXPECT_EQ(v.count("control.ZoomBox1.kind"), 0u);      // the dialog's
  EXPECT_EQ(v.count("control.TBThumbnails.kind"), 0u);  // a menu
  EXPECT_EQ(v["window.0.control.ZoomBox1.kind"], "combo");
}

TEST_F(TestProbeTest, FileFollowsTheWindowOnlyWhenAsked) {
  const QString file = path("probe.txt");
  // With the variable unset, no probe timer is installed.
  installTestProbe(window.get());
  EXPECT_EQ(window->findChild<QTimer*>(QStringLiteral("pictaroTestProbe")), nullptr);

  // encodeName converts the path into the form the platform's file functions expect.
  qputenv("PICTARO_TEST_PROBE", QFile::encodeName(file));
  installTestProbe(window.get());
  showWindow();
  auto fileText = [&] {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  };
  // The folder list fills in the background, so the file may be a step behind for a moment.
  EXPECT_TRUE(QTest::qWaitFor([&] { return fileText() == testProbeSnapshot(window.get()); }, 20000));
  // The newlines on both sides ensure that the key is exactly "visible" and that it is not the
  // first line.
  EXPECT_TRUE(fileText().contains(QLatin1String("\nvisible=1\n")));

  window->panels[1]->setText(QStringLiteral("Selected: 1 of 12"));
  // The file is rewritten after the label changes, without any further call from the test.
  EXPECT_TRUE(QTest::qWaitFor([&] { return parse(fileText())["status.1"] == "Selected: 1 of 12"; }, 20000));
  // The pattern matches any file whose name starts with probe.txt, so the list must contain only
  // the probe file itself.
  EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("probe.txt*")}, QDir::Files),
            QStringList{QStringLiteral("probe.txt")});  // no temporary file left behind
}

}  // namespace
}  // namespace pictaro
