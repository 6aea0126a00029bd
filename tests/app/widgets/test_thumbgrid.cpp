// The thumbnail grid: thumbnails made off the interface thread and painted into place, removal
// of unreadable files, the selection order of clicks, the layout rules, the shared cache sparing
// a second decode, the whole folder cached in the background and the memory bound.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <thread>

#include "imaging/IEBitmap.h"
#include "imaging/io/ImageIO.h"
#include "widgets/ThumbGrid.h"

namespace pictaro {
namespace {

bool waitUntil(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }

void writeImage(const QString& path, int w, int h, QRgb colour) {
  TIEBitmap bitmap(w, h, ie24RGB);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = bitmap.Scanline(y);
    for (int x = 0; x < w; ++x) {
      row[3 * x + 0] = qBlue(colour);
      row[3 * x + 1] = qGreen(colour);
      row[3 * x + 2] = qRed(colour);
    }
  }
  TImageIO io;
  io.SaveToFile(QFile::encodeName(path).toStdString(), bitmap);
}

class ThumbGridTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

  QString cacheRoot() const { return m_dir.filePath("cache/thumbnails"); }

  std::unique_ptr<TThumbGrid> makeGrid() {
    auto grid = std::make_unique<TThumbGrid>(nullptr, std::make_unique<TThumbnailLoader>(2, cacheRoot()));
    grid->resize(700, 500);
    return grid;
  }

  // A folder of readable pictures of distinct colours and shapes, in several formats.
  QStringList writeFolder(int count) {
    QDir().mkpath(m_dir.filePath("pics"));
    const char* exts[] = {"png", "jpg", "bmp", "tif"};
    QStringList paths;
    for (int i = 0; i < count; ++i) {
      const QString path = m_dir.filePath(QStringLiteral("pics/p%1.%2").arg(i).arg(exts[i % 4]));
      writeImage(path, 40 + i, 31 + 2 * i, colourOf(i));
      paths << path;
    }
    return paths;
  }
  static QRgb colourOf(int i) { return qRgb(255 - 40 * (i % 6), 60 * (i % 4), 30 * (i % 8)); }

  static void fill(TThumbGrid& grid, const QStringList& paths) {
    for (const QString& p : paths) grid.AppendImage(p);
  }

  static bool allLoaded(const TThumbGrid& grid) {
    for (int i = 0; i < grid.ImageCount(); ++i)
      if (!grid.HasThumbnail(i)) return false;
    return true;
  }

  static void showAndWait(TThumbGrid& grid) {
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  }

  // The colour painted at the centre of an item's thumbnail box (no captions shown).
  static QRgb paintedCentre(TThumbGrid& grid, int index) {
    const QImage shot = grid.viewport()->grab().toImage();
    const QRect cell = grid.ItemRect(index);
    return shot.pixel(cell.left() + grid.ThumbWidth() / 2, cell.top() + grid.ThumbHeight() / 2);
  }

  static void expectNear(QRgb a, QRgb b, int tolerance) {
    EXPECT_LE(std::abs(qRed(a) - qRed(b)), tolerance) << std::hex << a << " " << b;
    EXPECT_LE(std::abs(qGreen(a) - qGreen(b)), tolerance) << std::hex << a << " " << b;
    EXPECT_LE(std::abs(qBlue(a) - qBlue(b)), tolerance) << std::hex << a << " " << b;
  }

  QTemporaryDir m_dir;
};

TEST_F(ThumbGridTest, ThumbnailsArriveOffTheInterfaceThreadAndArePaintedInPlace) {
  const QStringList paths = writeFolder(8);
  auto grid = makeGrid();
  grid->SetGridWidth(3);
  fill(*grid, paths);
  EXPECT_FALSE(grid->HasThumbnail(0));  // nothing is read while filling
  EXPECT_EQ(grid->Loader().decodeCount(), 0);
  showAndWait(*grid);
  ASSERT_TRUE(waitUntil([&] { return allLoaded(*grid); }));

  const std::thread::id gui = std::this_thread::get_id();
  const std::vector<std::thread::id> threads = grid->Loader().decodeThreads();
  EXPECT_EQ(grid->Loader().decodeCount(), 8);
  EXPECT_FALSE(threads.empty());
  EXPECT_LE(threads.size(), 2u);
  for (const std::thread::id& t : threads) EXPECT_NE(t, gui);

  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(grid->GetImageFileName(i), paths[i]);
    expectNear(paintedCentre(*grid, i), colourOf(i), 8);  // the JPEGs are lossy
  }
}

TEST_F(ThumbGridTest, PlaceholderIsPaintedWhileTheWorkersAreBusy) {
  const QStringList paths = writeFolder(3);
  auto grid = makeGrid();
  grid->Loader().setPaused(true);  // as if decoding took forever
  fill(*grid, paths);
  showAndWait(*grid);
  // The window paints and goes on: the requests wait, nothing was decoded.
  ASSERT_TRUE(waitUntil([&] { return grid->Loader().pendingCount() == 3; }));
  EXPECT_EQ(grid->Loader().decodeCount(), 0);
  EXPECT_EQ(paintedCentre(*grid, 1), grid->palette().color(QPalette::Midlight).rgb());
  EXPECT_FALSE(grid->HasThumbnail(1));

  grid->Loader().setPaused(false);
  ASSERT_TRUE(waitUntil([&] { return allLoaded(*grid); }));
  expectNear(paintedCentre(*grid, 1), colourOf(1), 8);
}

TEST_F(ThumbGridTest, TransparencyIsShownOnlyWhenAlphaIsOn) {
  // Red, but fully transparent.
  TIEBitmap bitmap(30, 20, ie24RGB);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) bitmap.Scanline(y)[3 * x + 2] = 255;
  TIEBitmap& alpha = bitmap.AlphaChannel();
  for (int y = 0; y < 20; ++y) std::fill_n(alpha.Scanline(y), 30, 0);
  const QString path = m_dir.filePath("clear.png");
  TImageIO io;
  io.SaveToFile(QFile::encodeName(path).toStdString(), bitmap);

  for (const bool on : {false, true}) {
    SCOPED_TRACE(on);
    auto grid = makeGrid();
    grid->SetEnableAlphaChannel(on);
    grid->AppendImage(path);
    showAndWait(*grid);
    ASSERT_TRUE(waitUntil([&] { return grid->HasThumbnail(0); }));
    const QRgb centre = paintedCentre(*grid, 0);
    if (on)
      EXPECT_EQ(centre, grid->palette().color(QPalette::Button).rgb());
    else
      EXPECT_EQ(centre, qRgb(255, 0, 0));
  }
}

TEST_F(ThumbGridTest, UnreadableFileIsRemovedAndReported) {
  QStringList paths = writeFolder(3);
  const QString bad = m_dir.filePath("pics/broken.jpg");
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("\xFF\xD8\xFF garbage, not a JPEG");
  f.close();
  paths.insert(1, bad);

  auto grid = makeGrid();
  QSignalSpy removed(grid.get(), &TThumbGrid::ImageRemoved);
  fill(*grid, paths);
  grid->BeginSelectImages();
  grid->SelectImage(3);
  grid->SelectImage(0);
  grid->SelectImage(1);  // the broken one, current after the batch
  grid->EndSelectImages();
  ASSERT_EQ(grid->ItemIndex(), 1);
  showAndWait(*grid);
  ASSERT_TRUE(waitUntil([&] { return removed.size() == 1 && allLoaded(*grid); }));

  EXPECT_EQ(removed.at(0).at(0).toInt(), 1);
  EXPECT_EQ(removed.at(0).at(1).toString(), bad);
  ASSERT_EQ(grid->ImageCount(), 3);
  EXPECT_EQ(grid->GetImageFileName(1), paths[2]);
  EXPECT_EQ(grid->GetImageFileName(2), paths[3]);
  // The selection follows its items to their new places; the last one still selected becomes
  // current.
  ASSERT_EQ(grid->GetMultiSelectedImagesCount(), 2);
  EXPECT_EQ(grid->GetMultiSelectedImages(0), 2);
  EXPECT_EQ(grid->GetMultiSelectedImages(1), 0);
  EXPECT_EQ(grid->ItemIndex(), 0);
}

TEST_F(ThumbGridTest, UnreadableFileStaysWhenRemovalIsOff) {
  const QString bad = m_dir.filePath("broken.png");
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("nothing");
  f.close();
  auto grid = makeGrid();
  grid->SetRemoveCorrupted(false);
  QSignalSpy removed(grid.get(), &TThumbGrid::ImageRemoved);
  QSignalSpy failed(&grid->Loader(), &TThumbnailLoader::thumbnailFailed);
  grid->AppendImage(bad);
  showAndWait(*grid);
  ASSERT_TRUE(waitUntil([&] { return failed.size() == 1; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(grid->ImageCount(), 1);
  EXPECT_EQ(removed.size(), 0);
}

TEST_F(ThumbGridTest, ClicksKeepTheSelectionOrder) {
  auto grid = makeGrid();
  grid->SetRemoveCorrupted(false);  // the items name no files: only the selection matters
  for (int i = 0; i < 12; ++i) grid->AppendImage(QStringLiteral("/nowhere/%1.png").arg(i));
  grid->SetItemIndex(0);
  showAndWait(*grid);
  QSignalSpy selected(grid.get(), &TThumbGrid::ImageSelect);
  QWidget* view = grid->viewport();
  auto click = [&](int index, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(view, Qt::LeftButton, mods, grid->ItemRect(index).center());
  };
  auto selection = [&] {
    std::vector<int> s;
    for (int i = 0; i < grid->GetMultiSelectedImagesCount(); ++i) s.push_back(grid->GetMultiSelectedImages(i));
    return s;
  };

  click(4);
  click(1, Qt::ControlModifier);
  click(9, Qt::ControlModifier);
  EXPECT_EQ(selection(), (std::vector<int>{4, 1, 9}));
  EXPECT_EQ(grid->ItemIndex(), 9);
  ASSERT_EQ(selected.size(), 3);
  EXPECT_EQ(selected.at(2).at(0).toInt(), 9);

  // CTRL on a selected item takes it out; the last one still selected becomes current.
  click(9, Qt::ControlModifier);
  EXPECT_EQ(selection(), (std::vector<int>{4, 1}));
  EXPECT_EQ(grid->ItemIndex(), 1);
  click(1, Qt::ControlModifier);
  click(4, Qt::ControlModifier);  // the last selected item stays
  EXPECT_EQ(selection(), (std::vector<int>{4}));

  // SHIFT: a range from the last clicked item, in the direction it runs.
  click(5);
  click(8, Qt::ShiftModifier);
  EXPECT_EQ(selection(), (std::vector<int>{5, 6, 7, 8}));
  EXPECT_EQ(grid->ItemIndex(), 8);
  click(3, Qt::ShiftModifier);
  EXPECT_EQ(selection(), (std::vector<int>{5, 4, 3}));
  click(10, Qt::ShiftModifier | Qt::ControlModifier);  // CTRL+SHIFT adds the range
  EXPECT_EQ(selection(), (std::vector<int>{5, 4, 3, 6, 7, 8, 9, 10}));

  // A click between cells selects nothing.
  const int before = selected.size();
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, grid->ItemRect(0).topRight() + QPoint(3, 0));
  EXPECT_EQ(selected.size(), before);

  // Select all and the program's own selection raise no ImageSelect.
  grid->SelectAll();
  EXPECT_EQ(grid->GetMultiSelectedImagesCount(), 12);
  EXPECT_EQ(grid->GetMultiSelectedImages(0), 0);
  EXPECT_EQ(grid->ItemIndex(), 11);
  grid->SetItemIndex(2);
  EXPECT_EQ(selection(), (std::vector<int>{2}));
  EXPECT_EQ(selected.size(), before);
}

TEST_F(ThumbGridTest, LayoutFollowsColumnsSizesAndCaptions) {
  auto grid = makeGrid();
  grid->SetRemoveCorrupted(false);
  for (int i = 0; i < 7; ++i) grid->AppendImage(QStringLiteral("/nowhere/%1.png").arg(i));
  EXPECT_EQ(grid->GridWidth(), 6);  // the initial column count
  grid->SetGridWidth(3);
  EXPECT_EQ(grid->ItemRect(0), QRect(5, 5, 100, 100));
  EXPECT_EQ(grid->ItemRect(4).topLeft(), QPoint(5 + 105, 5 + 105));
  grid->SetThumbWidth(200);
  grid->SetThumbHeight(150);
  EXPECT_EQ(grid->ItemRect(4), QRect(5 + 205, 5 + 155, 200, 150));
  grid->SetImageBottomText(0, "a.png");
  EXPECT_GT(grid->ItemRect(4).height(), 150);  // room for the caption in every cell

  // Zero columns: a single row.
  grid->SetGridWidth(0);
  EXPECT_EQ(grid->ItemRect(6).top(), grid->ItemRect(0).top());
  EXPECT_EQ(grid->ItemRect(6).left(), 5 + 6 * 205);
  EXPECT_EQ(grid->ItemAt(grid->ItemRect(1).center()), 1);

  grid->Clear();
  EXPECT_EQ(grid->ImageCount(), 0);
  EXPECT_EQ(grid->ItemIndex(), -1);
  EXPECT_EQ(grid->GetMultiSelectedImagesCount(), 0);
}

// The column rule counts the whole grid, its vertical scroll bar included: the last column must
// still be in view, without a horizontal scroll bar, by narrower gaps.
TEST_F(ThumbGridTest, ColumnsCountedWithTheScrollBarStayInView) {
  auto grid = makeGrid();
  grid->SetRemoveCorrupted(false);
  for (int i = 0; i < 60; ++i) grid->AppendImage(QStringLiteral("/nowhere/%1.png").arg(i));
  grid->resize(9 * 105 + 5, 500);  // nine columns just fit the whole width, not beside the bar
  grid->SetGridWidth(grid->width() / (grid->ThumbWidth() + 5));
  ASSERT_EQ(grid->GridWidth(), 9);
  grid->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
  ASSERT_TRUE(grid->verticalScrollBar()->isVisible());
  EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
  const int last = grid->GridWidth() - 1;
  EXPECT_LE(grid->ItemRect(last).right(), grid->viewport()->width() - 1);
  EXPECT_GT(grid->ItemRect(1).left(), grid->ItemRect(0).right());  // a gap is left
  EXPECT_EQ(grid->ItemAt(grid->ItemRect(last).center()), last);

  // Where even one-pixel gaps cannot make them fit, the gaps stay as they are and the grid scrolls.
  grid->SetGridWidth(0);
  EXPECT_EQ(grid->ItemRect(1).left() - grid->ItemRect(0).left(), grid->ThumbWidth() + 5);
  EXPECT_GT(grid->horizontalScrollBar()->maximum(), 0);
}

TEST_F(ThumbGridTest, SecondLoadIsServedFromTheSharedCache) {
  const QStringList paths = writeFolder(6);
  {
    auto grid = makeGrid();
    fill(*grid, paths);
    showAndWait(*grid);
    ASSERT_TRUE(waitUntil([&] { return allLoaded(*grid); }));
    EXPECT_EQ(grid->Loader().decodeCount(), 6);
    // Refilling the same grid reads the cache too.
    grid->Clear();
    fill(*grid, paths);
    ASSERT_TRUE(waitUntil([&] { return allLoaded(*grid); }));
    EXPECT_EQ(grid->Loader().decodeCount(), 6);
  }
  // Another grid (another run of the program) finds the same entries.
  auto grid = makeGrid();
  fill(*grid, paths);
  showAndWait(*grid);
  ASSERT_TRUE(waitUntil([&] { return allLoaded(*grid); }));
  EXPECT_EQ(grid->Loader().decodeCount(), 0);
  EXPECT_EQ(grid->Loader().cacheHitCount(), 6);
}

TEST_F(ThumbGridTest, ReloadShowsTheRewrittenFileEvenWithinTheSameSecond) {
  const QString path = m_dir.filePath("one.png");
  writeImage(path, 30, 20, qRgb(255, 0, 0));
  auto grid = makeGrid();
  grid->AppendImage(path);
  showAndWait(*grid);
  ASSERT_TRUE(waitUntil([&] { return grid->HasThumbnail(0); }));
  expectNear(paintedCentre(*grid, 0), qRgb(255, 0, 0), 0);

  const QDateTime mtime = QFileInfo(path).lastModified();
  writeImage(path, 30, 20, qRgb(0, 0, 255));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.setFileTime(mtime, QFileDevice::FileModificationTime));  // the cache cannot tell
  f.close();
  QSignalSpy loaded(grid.get(), &TThumbGrid::ThumbnailLoaded);
  grid->ReloadImage(0);
  ASSERT_TRUE(loaded.wait(20000));
  expectNear(paintedCentre(*grid, 0), qRgb(0, 0, 255), 0);
  EXPECT_EQ(grid->Loader().decodeCount(), 2);
}

TEST_F(ThumbGridTest, OnlyCellsOnScreenAreAskedFor) {
  const QString path = m_dir.filePath("one.png");
  writeImage(path, 30, 20, qRgb(0, 200, 0));
  auto grid = makeGrid();  // 700 x 500: six columns of 105, under five rows of 105
  for (int i = 0; i < 10000; ++i) grid->AppendImage(path);
  showAndWait(*grid);
  ASSERT_TRUE(waitUntil([&] { return grid->HasThumbnail(0) && grid->Loader().pendingCount() == 0; }));
  QCoreApplication::processEvents();
  const int asked = grid->Loader().decodeCount() + grid->Loader().cacheHitCount();
  EXPECT_GE(asked, 6 * 4);
  EXPECT_LE(asked, 6 * 5 + 6);  // a repeat or two while the first ones were in flight, no more
  EXPECT_FALSE(grid->HasThumbnail(9999));

  // Scrolling to the end asks for the last cells; a cache smaller than a screenful keeps only
  // what is on screen.
  grid->SetImageCacheSize(10);
  grid->EnsureVisible(9999);
  EXPECT_TRUE(waitUntil([&] { return grid->HasThumbnail(9999) && !grid->HasThumbnail(0); }));
}

// Without any scrolling, every file of the folder ends up in the shared cache, each decoded once;
// the grid holds pictures only around the screen, and a scroll fetches the others back from the
// cache instead of decoding them again.
TEST_F(ThumbGridTest, WholeFolderIsCachedInTheBackgroundAndReadBackWhenScrolledTo) {
  constexpr int kFiles = 40;
  const QStringList paths = writeFolder(kFiles);
  auto grid = makeGrid();
  grid->resize(230, 230);  // two columns, three rows on screen (the third in part)
  grid->SetGridWidth(2);
  QSignalSpy finished(&grid->Loader(), &TThumbnailLoader::backgroundFinished);
  fill(*grid, paths);
  showAndWait(*grid);
  ASSERT_TRUE(finished.wait(20000));
  ASSERT_TRUE(waitUntil([&] { return grid->HasThumbnail(0) && grid->HasThumbnail(5); }));

  const TThumbnailCache& cache = grid->Loader().cache();
  for (const QString& path : paths) EXPECT_TRUE(cache.hasValid(path, 128)) << path.toStdString();
  const TThumbnailLoader& loader = grid->Loader();
  EXPECT_EQ(loader.decodeCount() + loader.backgroundDecodeCount(), kFiles);
  EXPECT_LE(loader.decodeCount(), 6);
  EXPECT_FALSE(grid->HasThumbnail(kFiles - 1));

  // The end of the folder comes from the cache; the start, more than a screen away, lets go.
  grid->EnsureVisible(kFiles - 1);
  ASSERT_TRUE(waitUntil([&] { return grid->HasThumbnail(kFiles - 1) && grid->HasThumbnail(kFiles - 6); }));
  for (int i = 0; i < kFiles - 18; ++i) EXPECT_FALSE(grid->HasThumbnail(i)) << i;
  expectNear(paintedCentre(*grid, kFiles - 1), colourOf(kFiles - 1), 8);

  grid->EnsureVisible(0);
  ASSERT_TRUE(waitUntil([&] { return grid->HasThumbnail(0) && grid->HasThumbnail(5); }));
  expectNear(paintedCentre(*grid, 0), colourOf(0), 8);
  EXPECT_EQ(loader.decodeCount() + loader.backgroundDecodeCount(), kFiles);
  EXPECT_GE(loader.cacheHitCount(), 12);
  EXPECT_EQ(finished.size(), 1);
}

// However long the folder and whatever the cache size allows, the pictures held stay within the
// screen and a screenful either side of it.
TEST_F(ThumbGridTest, MemoryHoldsOnlyTheScreenAndItsMargin) {
  const QString path = m_dir.filePath("one.png");
  writeImage(path, 30, 20, qRgb(0, 200, 0));
  auto grid = makeGrid();  // 700 x 500: six columns, five rows on screen (the fifth in part)
  for (int i = 0; i < 3000; ++i) grid->AppendImage(path);
  grid->SetImageCacheSize(3000);  // as the window sets it: the list's length
  showAndWait(*grid);
  auto held = [&] {
    int n = 0;
    for (int i = 0; i < grid->ImageCount(); ++i) n += grid->HasThumbnail(i);
    return n;
  };
  QScrollBar* bar = grid->verticalScrollBar();
  for (int step = 0; step < 12; ++step) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(waitUntil([&] {
      int first = 0;
      while (grid->ItemRect(first).bottom() < 0) ++first;
      return grid->HasThumbnail(first) && grid->Loader().pendingCount() == 0;
    }));
    QCoreApplication::processEvents();
    EXPECT_LE(held(), 3 * 30);
    bar->setValue(bar->value() + bar->pageStep());
  }
}

// The cache cannot be written: the background list stops at its first failure instead of
// decoding the whole folder for nothing, and still reports that it is done.
TEST_F(ThumbGridTest, BackgroundGivesUpWhenTheCacheCannotBeWritten) {
  const QStringList paths = writeFolder(12);
  QFile blocker(m_dir.filePath("blocked"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  TThumbnailLoader loader(1, m_dir.filePath("blocked/thumbnails"));
  QSignalSpy finished(&loader, &TThumbnailLoader::backgroundFinished);
  std::vector<TThumbnailLoader::Request> files;
  for (int i = 0; i < paths.size(); ++i) files.push_back({quint64(i + 1), paths[i], {}, false});
  loader.setBackground(files, QSize(100, 100));
  ASSERT_TRUE(finished.wait(20000));
  EXPECT_EQ(loader.backgroundDecodeCount(), 1);
  EXPECT_EQ(loader.backgroundPendingCount(), 0);
}

}  // namespace
}  // namespace pictaro
