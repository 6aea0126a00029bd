// The preview read on its own: only the newest request is delivered, a failing file reports the
// reader's message, and the result carries what the reader reported and the painted reduction.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "imaging/io/ImageIO.h"
#include "widgets/PreviewLoader.h"

namespace pictaro {
namespace {

QString writeImage(const QTemporaryDir& dir, const QString& name, int width, int height) {
  const QString path = dir.filePath(name);
  TIEBitmap bitmap(width, height, ie24RGB);
  for (int y = 0; y < height; ++y) std::fill_n(bitmap.Scanline(y), width * 3, std::uint8_t(90));
  TImageIO io;
  io.SaveToFile(QFile::encodeName(path).toStdString(), bitmap);
  return path;
}

struct Received {
  TPreviewLoader loader;
  std::vector<TPreviewResult> results;
  Received() {
    QObject::connect(&loader, &TPreviewLoader::loaded, [this](const TPreviewResult& r) { results.push_back(r); });
  }
  // Every read finished and every result that is still wanted delivered.
  void settle() {
    loader.waitForDone();
    QCoreApplication::processEvents();
  }
};

TEST(PreviewLoader, OnlyTheNewestRequestIsDelivered) {
  QTemporaryDir dir;
  const QString a = writeImage(dir, "a.png", 400, 300), b = writeImage(dir, "b.png", 7, 5);
  Received r;
  r.loader.request({a, {}, {100, 100}, 100.0, true});
  r.loader.request({b, {}, {100, 100}, 100.0, true});
  EXPECT_TRUE(r.loader.loading());
  EXPECT_TRUE(r.results.empty());  // never delivered inside request()
  r.settle();
  ASSERT_EQ(r.results.size(), 1u);
  EXPECT_EQ(r.results[0].path, b);
  EXPECT_EQ(r.results[0].bitmap->Width(), 7);
  EXPECT_FALSE(r.loader.loading());

  // A cancelled read delivers nothing.
  r.loader.request({a, {}, {100, 100}, 100.0, true});
  r.loader.cancel();
  EXPECT_FALSE(r.loader.loading());
  r.settle();
  EXPECT_EQ(r.results.size(), 1u);
}

TEST(PreviewLoader, AFailingFileReportsTheReadersMessage) {
  QTemporaryDir dir;
  Received r;
  TIOParams start;
  start.JPEG_Quality = 42;
  r.loader.request({dir.filePath("gone.jpg"), start, {100, 100}, 100.0, false});
  r.settle();
  ASSERT_EQ(r.results.size(), 1u);
  const TPreviewResult& got = r.results[0];
  EXPECT_NE(got.failure.indexOf("gone.jpg"), -1) << got.failure.toStdString();
  EXPECT_TRUE(got.bitmap->empty());
  EXPECT_TRUE(got.reduced.isNull());
  EXPECT_EQ(got.params.JPEG_Quality, 42);
}

TEST(PreviewLoader, ResultCarriesTheParamsAndTheReductionToPaint) {
  QTemporaryDir dir;
  const QString big = writeImage(dir, "big.png", 400, 300);
  const struct {
    const char* what;
    QSize area;
    double zoom;
    bool fit;
    QSize reduced;  // 0 x 0: none, the bitmap itself is painted
  } cases[] = {
      {"fitted into a smaller area", {200, 200}, 100.0, true, {200, 150}},
      {"zoomed out", {50, 50}, 25.0, false, {100, 75}},
      {"painted at full size", {50, 50}, 100.0, false, {0, 0}},
      {"fitted into a larger area", {800, 800}, 100.0, true, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Received r;
    TIOParams start;
    start.EnableAdjustOrientation = false;
    r.loader.request({big, start, c.area, c.zoom, c.fit});
    r.settle();
    ASSERT_EQ(r.results.size(), 1u);
    const TPreviewResult& got = r.results[0];
    EXPECT_TRUE(got.failure.isEmpty()) << got.failure.toStdString();
    EXPECT_EQ(got.params.FileName, QFile::encodeName(big).toStdString());
    EXPECT_EQ(got.params.Width, 400);
    EXPECT_EQ(got.params.Height, 300);
    EXPECT_FALSE(got.params.EnableAdjustOrientation);  // the read started from the given params
    EXPECT_EQ(got.reduced.size(), c.reduced);
  }
}

}  // namespace
}  // namespace pictaro
