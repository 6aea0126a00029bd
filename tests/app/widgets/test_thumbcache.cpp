// The shared thumbnail cache: entry names, the PNG text chunks, validity by modification time,
// atomic private writes; and the loader's use of it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "imaging/IEBitmap.h"
#include "imaging/codecs/Exif.h"
#include "imaging/io/FormatRegistry.h"
#include "imaging/io/ImageIO.h"
#include "widgets/ThumbnailLoader.h"

namespace pictaro {
namespace {

// A picture whose four quadrants differ, so any turn or mirror shows.
void writeImage(const QString& path, int w, int h) {
  TIEBitmap bitmap(w, h, ie24RGB);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = bitmap.Scanline(y);
    for (int x = 0; x < w; ++x) {
      const bool right = x >= w / 2, bottom = y >= h / 2;
      row[3 * x + 0] = right ? 255 : 0;
      row[3 * x + 1] = bottom ? 255 : 0;
      row[3 * x + 2] = 40;
    }
  }
  TImageIO io;
  io.SaveToFile(QFile::encodeName(path).toStdString(), bitmap);
}

int mode(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return st.st_mode & 0777;
}

void setMTime(const QString& path, const QDateTime& when) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

TEST(ThumbCache, UriAndNameFollowTheSharedConvention) {
  struct Case {
    const char* path;
    const char* uri;
  } cases[] = {
      {"/home/jens/photos/me.png", "file:///home/jens/photos/me.png"},
      {"/a b/c#d%e;f?.jpg", "file:///a%20b/c%23d%25e%3Bf%3F.jpg"},
      {"/x/!$&'()*+,-.:=@_~.png", "file:///x/!$&'()*+,-.:=@_~.png"},
      {"/x/[1]{2}^`|\"<>.png", "file:///x/%5B1%5D%7B2%7D%5E%60%7C%22%3C%3E.png"},
      {"/x/caf\xC3\xA9.jpg", "file:///x/caf%C3%A9.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(TThumbnailCache::fileUri(QString::fromUtf8(c.path)), QString::fromUtf8(c.uri));
  }
  // The example of the shared convention's own documentation.
  EXPECT_EQ(TThumbnailCache::uriHash("file:///home/jens/photos/me.png"), "c6ee772d9e49320e97ec29a7eb5b1697");
  TThumbnailCache cache("/cache/thumbnails");
  EXPECT_EQ(cache.entryPath("/home/jens/photos/me.png", 128),
            "/cache/thumbnails/normal/c6ee772d9e49320e97ec29a7eb5b1697.png");
}

TEST(ThumbCache, FlavourIsTheSmallestCoveringTheCell) {
  const std::pair<int, std::optional<int>> cases[] = {{1, 128},   {100, 128}, {128, 128},  {129, 256},
                                                      {200, 256}, {300, 512}, {900, 1024}, {1025, std::nullopt}};
  for (const auto& [edge, flavour] : cases) {
    SCOPED_TRACE(edge);
    EXPECT_EQ(TThumbnailCache::flavourEdge(edge), flavour);
  }
  EXPECT_EQ(TThumbnailCache::flavourName(128), "normal");
  EXPECT_EQ(TThumbnailCache::flavourName(256), "large");
  EXPECT_EQ(TThumbnailCache::flavourName(512), "x-large");
}

TEST(ThumbCache, DefaultRootFollowsXdgCacheHome) {
  const QByteArray old = qgetenv("XDG_CACHE_HOME");
  qputenv("XDG_CACHE_HOME", "/somewhere/cache");
  EXPECT_EQ(TThumbnailCache().root(), "/somewhere/cache/thumbnails");
  qputenv("XDG_CACHE_HOME", "relative/cache");  // not absolute: ignored
  EXPECT_EQ(TThumbnailCache().root(), QDir::homePath() + "/.cache/thumbnails");
  qputenv("XDG_CACHE_HOME", old);
}

class ThumbCacheFiles : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_image = m_dir.filePath("pics/p.png");
    QDir().mkpath(m_dir.filePath("pics"));
    writeImage(m_image, 40, 30);
    m_thumb = QImage(40, 30, QImage::Format_RGB32);
    m_thumb.fill(qRgb(10, 200, 30));
  }
  QString root() const { return m_dir.filePath("cache/thumbnails"); }

  QTemporaryDir m_dir;
  QString m_image;
  QImage m_thumb;
};

TEST_F(ThumbCacheFiles, EntryCarriesUncompressedTextChunks) {
  TThumbnailCache cache(root());
  ASSERT_TRUE(cache.write(m_image, 128, m_thumb, 6));
  QFile entry(cache.entryPath(m_image, 128));
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  const QByteArray bytes = entry.readAll();
  const QByteArray uri = TThumbnailCache::fileUri(m_image).toLatin1();
  const qint64 mtime = QFileInfo(m_image).lastModified().toSecsSinceEpoch();
  EXPECT_TRUE(bytes.contains("tEXtThumb::URI" + QByteArray(1, '\0') + uri));
  EXPECT_TRUE(bytes.contains("tEXtThumb::MTime" + QByteArray(1, '\0') + QByteArray::number(mtime)));
  EXPECT_TRUE(bytes.contains("tEXtThumb::Size" + QByteArray(1, '\0') + QByteArray::number(QFileInfo(m_image).size())));
  // libpng-based readers check every chunk's CRC: Qt's reader failing would show a bad one.
  int orientation = -1;
  const QImage back = cache.read(m_image, 128, &orientation);
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back.size(), m_thumb.size());
  EXPECT_EQ(back.pixel(5, 5), qRgb(10, 200, 30));
  EXPECT_EQ(orientation, 6);
}

TEST_F(ThumbCacheFiles, PrivateModesAndNoTemporaryLeftBehind) {
  TThumbnailCache cache(root());
  ASSERT_TRUE(cache.write(m_image, 256, m_thumb, 1));
  ASSERT_TRUE(cache.write(m_image, 256, m_thumb, 1));  // replacing an entry works too
  EXPECT_EQ(mode(root()), 0700);
  EXPECT_EQ(mode(root() + "/large"), 0700);
  EXPECT_EQ(mode(cache.entryPath(m_image, 256)), 0600);
  const QStringList names = QDir(root() + "/large").entryList(QDir::Files | QDir::Hidden);
  EXPECT_EQ(names, QStringList{QFileInfo(cache.entryPath(m_image, 256)).fileName()});
}

TEST_F(ThumbCacheFiles, ChangedFileOrForeignEntryIsInvalid) {
  TThumbnailCache cache(root());
  ASSERT_TRUE(cache.write(m_image, 128, m_thumb, 1));
  ASSERT_FALSE(cache.read(m_image, 128).isNull());
  EXPECT_TRUE(cache.read(m_image, 256).isNull());  // other flavour: nothing there

  // An entry copied under another file's name names the wrong URI.
  const QString other = m_dir.filePath("pics/q.png");
  writeImage(other, 8, 8);
  QFile::copy(cache.entryPath(m_image, 128), cache.entryPath(other, 128));
  EXPECT_TRUE(cache.read(other, 128).isNull());

  EXPECT_FALSE(cache.hasValid(other, 128));
  EXPECT_TRUE(cache.hasValid(m_image, 128));
  EXPECT_FALSE(cache.hasValid(m_image, 256));

  setMTime(m_image, QFileInfo(m_image).lastModified().addSecs(5));
  EXPECT_TRUE(cache.read(m_image, 128).isNull());
  EXPECT_FALSE(cache.hasValid(m_image, 128));
  QFile::remove(m_image);
  EXPECT_TRUE(cache.read(m_image, 128).isNull());
  EXPECT_FALSE(cache.hasValid(m_image, 128));
}

TEST_F(ThumbCacheFiles, UnwritableCacheAndThumbnailsOfThumbnailsAreSkipped) {
  // A plain file where the cache folder should be.
  QFile blocker(m_dir.filePath("blocked"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_FALSE(TThumbnailCache(m_dir.filePath("blocked/thumbnails")).write(m_image, 128, m_thumb, 1));

  TThumbnailCache cache(root());
  ASSERT_TRUE(cache.write(m_image, 128, m_thumb, 1));
  const QString entry = cache.entryPath(m_image, 128);
  EXPECT_FALSE(cache.write(entry, 128, m_thumb, 1));
  EXPECT_FALSE(QFile::exists(cache.entryPath(entry, 128)));
}

// A JPEG stored 40 x 20, red on the left and blue on the right, tagged with an EXIF orientation.
void writeTurnedJpeg(const QString& path, int orientation) {
  TIEBitmap bitmap(40, 20, ie24RGB);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      std::uint8_t* px = bitmap.Scanline(y) + 3 * x;
      px[0] = x < 20 ? 0 : 255;
      px[2] = x < 20 ? 255 : 0;
    }
  TImageIO io;
  std::vector<std::uint8_t> bytes = io.SaveToMemory(IEExtToFileFormat(".jpg"), bitmap);
  // A little-endian TIFF header and one IFD holding only the Orientation tag.
  exif::Block block = {
      'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, static_cast<std::uint8_t>(orientation),
      0,   0,   0,  0, 0, 0, 0};
  exif::writeIntoFile(bytes, block);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

bool reddish(QRgb c) { return qRed(c) > 200 && qBlue(c) < 60; }

TEST_F(ThumbCacheFiles, OrientationUprightOrAsStoredBothFromOneEntry) {
  struct Case {
    int orientation;
    QSize upright;
    QPoint redWhenUpright;
  } cases[] = {
      {6, {20, 40}, {10, 5}},   // turned a quarter clockwise: the left half goes to the top
      {8, {20, 40}, {10, 35}},  // a quarter the other way: to the bottom
      {3, {40, 20}, {35, 10}},  // half a turn: to the right
  };
  quint64 id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    const QString path = m_dir.filePath(QStringLiteral("pics/turned%1.jpg").arg(c.orientation));
    writeTurnedJpeg(path, c.orientation);
    TThumbnailLoader loader(1, root());
    QSignalSpy ready(&loader, &TThumbnailLoader::thumbnailReady);
    loader.request(++id, path, QSize(100, 100));
    ASSERT_TRUE(ready.wait(10000));
    const QImage upright = ready.at(0).at(1).value<QImage>();
    EXPECT_EQ(upright.size(), c.upright);
    EXPECT_TRUE(reddish(upright.pixel(c.redWhenUpright)));

    // Shown as stored, from the entry the upright request left behind.
    loader.setAdjustOrientation(false);
    loader.request(++id, path, QSize(100, 100));
    ASSERT_TRUE(ready.wait(10000));
    const QImage stored = ready.at(1).at(1).value<QImage>();
    EXPECT_EQ(stored.size(), QSize(40, 20));
    EXPECT_TRUE(reddish(stored.pixel(5, 10)));
    EXPECT_FALSE(reddish(stored.pixel(35, 10)));
    EXPECT_EQ(loader.decodeCount(), 1);
  }
}

// A 4:3 photo whose EXIF thumbnail (160 x 120, blue; the picture is red) covers the picture
// fitted into the cell: the thumbnail serves and the photo is never decoded.
TEST_F(ThumbCacheFiles, ExifThumbnailServesWhenItCoversTheFittedPicture) {
  TThumbnailLoader loader(1, root());
  QSignalSpy ready(&loader, &TThumbnailLoader::thumbnailReady);
  loader.request(1, QStringLiteral(PICTARO_TEST_DATA "/thumbs/exif-thumbnail.jpg"), QSize(100, 100));
  ASSERT_TRUE(ready.wait(10000));
  const QImage image = ready.at(0).at(1).value<QImage>();
  EXPECT_EQ(image.size(), QSize(100, 75));
  const QColor centre = image.pixelColor(50, 37);
  EXPECT_GT(centre.blue(), 150);
  EXPECT_LT(centre.red(), 60);
}

// Loader: the cache spares the second decode, a forced reload decodes again and refreshes.
TEST_F(ThumbCacheFiles, LoaderDecodesOnceThenReadsTheCache) {
  TThumbnailLoader loader(2, root());
  QSignalSpy ready(&loader, &TThumbnailLoader::thumbnailReady);
  loader.request(1, m_image, QSize(100, 100));
  ASSERT_TRUE(ready.wait(10000));
  EXPECT_EQ(loader.decodeCount(), 1);
  EXPECT_TRUE(QFile::exists(loader.cache().entryPath(m_image, 128)));
  // A picture smaller than the cell is not enlarged.
  EXPECT_EQ(ready.at(0).at(1).value<QImage>().size(), QSize(40, 30));

  loader.request(2, m_image, QSize(20, 20));
  ASSERT_TRUE(ready.wait(10000));
  EXPECT_EQ(loader.decodeCount(), 1);
  EXPECT_EQ(loader.cacheHitCount(), 1);
  EXPECT_EQ(ready.at(1).at(0).value<quint64>(), 2u);
  EXPECT_EQ(ready.at(1).at(1).value<QImage>().size(), QSize(20, 15));

  loader.request(3, m_image, QSize(100, 100), true);
  ASSERT_TRUE(ready.wait(10000));
  EXPECT_EQ(loader.decodeCount(), 2);
}

TEST_F(ThumbCacheFiles, LoaderReportsUnreadableAndMissingFiles) {
  const QString bad = m_dir.filePath("pics/bad.jpg");
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a picture at all");
  f.close();
  TThumbnailLoader loader(2, root());
  QSignalSpy failed(&loader, &TThumbnailLoader::thumbnailFailed);
  loader.request(7, bad, QSize(100, 100));
  loader.request(8, m_dir.filePath("pics/gone.png"), QSize(100, 100));
  for (int i = 0; i < 100 && failed.size() < 2; ++i) failed.wait(100);
  ASSERT_EQ(failed.size(), 2);
  QList<quint64> ids{failed.at(0).at(0).value<quint64>(), failed.at(1).at(0).value<quint64>()};
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (QList<quint64>{7, 8}));
  EXPECT_FALSE(failed.at(0).at(1).toString().isEmpty());
}

// One worker: a request goes before every background job; the background list starts at its
// focus, wraps round to the start, and skips the file the request already cached. A file whose
// entry is still valid from before is not decoded again.
TEST_F(ThumbCacheFiles, BackgroundListComesAfterRequestsFromItsFocusRound) {
  QStringList paths;
  std::vector<TThumbnailLoader::Request> files;
  for (int i = 0; i < 6; ++i) {
    paths << m_dir.filePath(QStringLiteral("pics/b%1.png").arg(i));
    writeImage(paths.back(), 20 + i, 10 + i);
    files.push_back({quint64(i + 1), paths.back(), {}, false});
  }
  TThumbnailLoader loader(1, root());
  QSignalSpy finished(&loader, &TThumbnailLoader::backgroundFinished);
  QSignalSpy ready(&loader, &TThumbnailLoader::thumbnailReady);
  loader.setPaused(true);
  loader.setBackground(files, QSize(100, 100));
  loader.setBackgroundFocus(4);
  loader.request(3, paths[2], QSize(100, 100));
  EXPECT_EQ(loader.backgroundPendingCount(), 6);
  loader.setPaused(false);
  ASSERT_TRUE(finished.wait(10000));
  ASSERT_TRUE(ready.size() == 1 || ready.wait(10000));
  EXPECT_EQ(loader.decodeOrder(), (std::vector<quint64>{3, 5, 6, 1, 2, 4}));
  EXPECT_EQ(loader.decodeCount(), 1);
  EXPECT_EQ(loader.backgroundDecodeCount(), 5);
  EXPECT_EQ(loader.backgroundSkipCount(), 1);
  for (const QString& path : paths) EXPECT_TRUE(loader.cache().hasValid(path, 128));

  // A second pass over the same files finds every entry; one rewritten file is made again.
  setMTime(paths[0], QFileInfo(paths[0]).lastModified().addSecs(5));
  loader.setBackground(files, QSize(100, 100));
  ASSERT_TRUE(finished.wait(10000));
  EXPECT_EQ(loader.backgroundDecodeCount(), 6);
  EXPECT_EQ(loader.backgroundSkipCount(), 6);
  EXPECT_EQ(loader.decodeOrder().back(), 1u);

  // A list whose every file is taken off it (the items left the grid) is done as well.
  loader.setPaused(true);
  loader.setBackground(files, QSize(100, 100));
  for (const auto& file : files) loader.cancel(file.id);
  ASSERT_TRUE(finished.wait(10000));
  EXPECT_EQ(finished.size(), 3);

  // Cancelling drops what is left.
  loader.setBackground(files, QSize(100, 100));
  loader.cancelAll();
  EXPECT_EQ(loader.backgroundPendingCount(), 0);
}

}  // namespace
}  // namespace pictaro
