// The test hook against a stand-in main window that carries the object names of the real one:
// every value a driving script asserts on, and every rectangle it clicks, must name the thing it
// says (a click at the rectangle's centre lands on that item).

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <map>
#include <memory>

#include "app/TestProbe.h"
#include "imaging/IEBitmap.h"
#include "widgets/ImageView.h"
#include "widgets/ThumbGrid.h"

namespace pictaro {
namespace {

using Values = std::map<QString, QString>;

Values parse(const QString& text) {
  Values values;
  for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    EXPECT_GT(eq, 0) << line.toStdString();
    values[line.left(eq)] = line.mid(eq + 1);
  }
  return values;
}

QRect rectOf(const QString& text) {
  const QStringList p = text.split(QLatin1Char(','));
  if (p.size() != 4) return {};
  return QRect(p[0].toInt(), p[1].toInt(), p[2].toInt(), p[3].toInt());
}

QRect global(const QWidget* w, const QRect& r) { return QRect(w->mapToGlobal(r.topLeft()), r.size()); }

std::string str(const QString& s) { return s.toStdString(); }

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
    sorting = thumbnails->addMenu(QStringLiteral("File &Sorting"));  // no object name of its own
    fname = sorting->addAction(QStringLiteral("File Name"));
    fname->setObjectName(QStringLiteral("TBFName"));
    fname->setCheckable(true);
    fname->setChecked(true);
    descend = sorting->addAction(QStringLiteral("Descending"));
    descend->setObjectName(QStringLiteral("TBDescend"));
    descend->setCheckable(true);
    view = bar->addMenu(QStringLiteral("View"));
    view->setObjectName(QStringLiteral("TBView"));
    view->setEnabled(false);

    toolbar = addToolBar(QStringLiteral("Main Toolbar"));
    toolbar->setObjectName(QStringLiteral("TBToolbar1"));
    zoomIn = toolbar->addAction(QStringLiteral("Zoom In"));
    zoomIn->setObjectName(QStringLiteral("ItemZoomIn"));
    zoomIn->setEnabled(false);
    toolbar->addSeparator();
    exitItem = toolbar->addAction(QStringLiteral("Exit"));
    exitItem->setObjectName(QStringLiteral("ItemExit"));

    auto* splitter = new QSplitter(this);
    auto* left = new QSplitter(Qt::Vertical, splitter);
    tree = new QTreeView(left);
    tree->setObjectName(QStringLiteral("DirectoryTreeView1"));
    model = new QFileSystemModel(tree);
    model->setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
    tree->setModel(model);
    tree->setRootIndex(model->setRootPath(root));
    preview = new TImageView(left);
    preview->setObjectName(QStringLiteral("ImageView1"));
    grid = new TThumbGrid(splitter, std::make_unique<TThumbnailLoader>(1, root + QStringLiteral("/cache")));
    grid->setObjectName(QStringLiteral("ThumbGrid1"));
    grid->SetRemoveCorrupted(false);
    setCentralWidget(splitter);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(status);
    for (int i = 0; i < 3; ++i) {
      panels[i] = new QLabel(status);
      panels[i]->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
      status->addWidget(panels[i]);
    }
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

class TestProbeTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    for (const char* sub : {"a", "b", "empty"}) ASSERT_TRUE(QDir(m_dir.path()).mkpath(QString::fromLatin1(sub)));
    qunsetenv("PICTARO_TEST_PROBE");
    window = std::make_unique<FakeBrowse>(m_dir.path());
  }
  void TearDown() override { qunsetenv("PICTARO_TEST_PROBE"); }

  void showWindow() {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  Values snapshot() { return parse(testProbeSnapshot(window.get())); }

  QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

  QTemporaryDir m_dir;
  std::unique_ptr<FakeBrowse> window;
};

TEST_F(TestProbeTest, ReportsTheWindowsValues) {
  for (const char* name : {"one.jpg", "two.png", "three.tif"}) window->grid->AppendImage(path(name));
  window->grid->SetItemIndex(1);
  window->grid->SetThumbWidth(120);
  window->grid->SetGridWidth(4);
  window->preview->AssignBitmap(TIEBitmap(37, 23, ie24RGB));
  window->preview->SetZoom(100 * 1.4142135623730951);
  window->panels[0]->setText(QStringLiteral("Zoom: 141%"));
  window->panels[1]->setText(QStringLiteral("Selected: 2 of 3"));
  window->panels[2]->setText(QStringLiteral("C:\\odd\nname"));
  showWindow();

  Values v = snapshot();
  EXPECT_EQ(v["title"], "Pictaro 2.0.14.14");
  EXPECT_EQ(v["visible"], "1");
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
  EXPECT_EQ(v["status.message"], "");
  EXPECT_EQ(v["popups"], "0");
  EXPECT_EQ(v["windows"], "0");

  // Where to click: each rectangle's centre lands on what it names.
  const QRect cell = rectOf(v["grid.item.2"]);
  EXPECT_EQ(window->grid->ItemAt(window->grid->viewport()->mapFromGlobal(cell.center())), 2);
  EXPECT_EQ(cell.size(), window->grid->ItemRect(2).size());
  EXPECT_EQ(rectOf(v["grid.viewport"]), global(window->grid->viewport(), window->grid->viewport()->rect()));
  EXPECT_EQ(rectOf(v["preview.viewport"]), global(window->preview->viewport(), window->preview->viewport()->rect()));
  const QRect menuTitle = rectOf(v["menubar.TBThumbnails"]);
  ASSERT_FALSE(menuTitle.isEmpty());
  EXPECT_EQ(window->bar->actionAt(window->bar->mapFromGlobal(menuTitle.center())), window->thumbnails->menuAction());
  const QRect tool = rectOf(v["toolbar.ItemZoomIn"]);
  ASSERT_FALSE(tool.isEmpty());
  EXPECT_EQ(window->toolbar->actionAt(window->toolbar->mapFromGlobal(tool.center())), window->zoomIn);
  EXPECT_EQ(v.count("toolbar.text:"), 0u);  // separators are nothing to click
  window->statusBar()->showMessage(QStringLiteral("Zoom In"));
  EXPECT_EQ(snapshot()["status.message"], "Zoom In");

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
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->model->rowCount(window->tree->rootIndex()) == 3; }, 20000));
  window->tree->setCurrentIndex(window->model->index(path("b")));

  Values v = snapshot();
  EXPECT_EQ(v["folder"], path("b"));
  int rows = 0;
  for (const auto& [key, value] : v) {
    if (!key.startsWith(QLatin1String("folder.row."))) continue;
    ++rows;
    const qsizetype space = value.indexOf(QLatin1Char(' '));
    const QRect rect = rectOf(value.left(space));
    const QModelIndex at = window->tree->indexAt(window->tree->viewport()->mapFromGlobal(rect.center()));
    EXPECT_EQ(window->model->filePath(at), value.mid(space + 1)) << str(key);
  }
  EXPECT_EQ(rows, 3);

  // A folder list that says which folder it shows is believed over its current row.
  window->tree->setProperty("directory", path("a"));
  EXPECT_EQ(snapshot()["folder"], path("a"));
}

TEST_F(TestProbeTest, OpenMenusAndOtherWindows) {
  showWindow();
  window->sorting->popup(window->mapToGlobal(QPoint(50, 50)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->sorting));
  Values v = snapshot();
  EXPECT_EQ(v["popups"], "1");
  const QRect item = rectOf(v["popup.TBDescend"]);
  ASSERT_FALSE(item.isEmpty());
  EXPECT_EQ(window->sorting->actionAt(window->sorting->mapFromGlobal(item.center())), window->descend);
  window->sorting->hide();

  auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Pictaro"),
                                           QStringLiteral("'x' is not a valid integer value\nsecond line"));
  box->show();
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
  QWidget full;
  full.setObjectName(QStringLiteral("FormFullScr"));
  auto* fullView = new TImageView(&full);
  fullView->AssignBitmap(TIEBitmap(5, 7, ie24RGB));
  fullView->SetZoom(33.8);
  full.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&full));

  v = snapshot();
  EXPECT_EQ(v["popups"], "0");
  EXPECT_EQ(v["windows"], "3");
  std::map<QString, QString> prefixOf;  // object name or class -> "window.<k>"
  for (int k = 0; k < 3; ++k) {
    const QString prefix = QStringLiteral("window.%1").arg(k);
    const QString name = v[prefix + ".name"];
    prefixOf[name.isEmpty() ? v[prefix + ".class"] : name] = prefix;
  }
  ASSERT_EQ(prefixOf.size(), 3u);
  const QString boxKey = prefixOf["QMessageBox"];
  EXPECT_EQ(v[boxKey + ".text"], "'x' is not a valid integer value\\nsecond line");
  EXPECT_EQ(v[boxKey + ".title"], "Pictaro");
  const QRect okOfBox = rectOf(v[boxKey + ".button.text:OK"]);
  ASSERT_FALSE(okOfBox.isEmpty());
  EXPECT_EQ(qobject_cast<QAbstractButton*>(QApplication::widgetAt(okOfBox.center())), box->button(QMessageBox::Ok));

  const QString zoomKey = prefixOf["TZoomLevel"];
  EXPECT_EQ(v[zoomKey + ".title"], "Zoom Level");
  EXPECT_EQ(v[zoomKey + ".edit.ZoomBox1"], "141");
  EXPECT_EQ(rectOf(v[zoomKey + ".button.BitBtn1"]), global(ok, ok->rect()));

  const QString fullKey = prefixOf["FormFullScr"];
  EXPECT_EQ(v[fullKey + ".zoom"].toDouble(), 33.8);
  EXPECT_EQ(v[fullKey + ".bitmap"], "5x7");
}

TEST_F(TestProbeTest, FileFollowsTheWindowOnlyWhenAsked) {
  const QString file = path("probe.txt");
  installTestProbe(window.get());
  EXPECT_EQ(window->findChild<QTimer*>(QStringLiteral("pictaroTestProbe")), nullptr);

  qputenv("PICTARO_TEST_PROBE", QFile::encodeName(file));
  installTestProbe(window.get());
  showWindow();
  auto fileText = [&] {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  };
  // The folder list fills in the background, so the file may be a step behind for a moment.
  EXPECT_TRUE(QTest::qWaitFor([&] { return fileText() == testProbeSnapshot(window.get()); }, 20000));
  EXPECT_TRUE(fileText().contains(QLatin1String("\nvisible=1\n")));

  window->panels[1]->setText(QStringLiteral("Selected: 1 of 12"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return parse(fileText())["status.1"] == "Selected: 1 of 12"; }, 20000));
  EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("probe.txt*")}, QDir::Files),
            QStringList{QStringLiteral("probe.txt")});  // no temporary file left behind
}

}  // namespace
}  // namespace pictaro
