#include "widgets/PreviewLoader.h"

#include <QFile>
#include <exception>

#include "imaging/io/ImageIO.h"
#include "widgets/ImageViewGeometry.h"
#include "widgets/ThreadPriority.h"
#include "widgets/ViewReduce.h"

namespace pictaro {

namespace {

TPreviewResult readPreview(const TPreviewRequest& request) {
  TPreviewResult result;
  result.path = request.path;
  result.bitmap = std::make_shared<TIEBitmap>();
  TImageIO io;
  io.Params = request.startParams;
  try {
    io.LoadFromFile(QFile::encodeName(request.path).toStdString(), *result.bitmap);
    TViewGeometry g;
    g.imageWidth = result.bitmap->Width();
    g.imageHeight = result.bitmap->Height();
    g.zoom = request.fit ? IEFitZoom(g.imageWidth, g.imageHeight, request.area.width(), request.area.height())
                         : request.zoom;
    const int w = g.contentWidth(), h = g.contentHeight();
    // Only a reduction pays: at 100 % or above the view paints the bitmap itself.
    if (w > 0 && h > 0 && w <= g.imageWidth && h <= g.imageHeight && (w < g.imageWidth || h < g.imageHeight))
      result.reduced = IEReducedViewImage(*result.bitmap, w, h);
  } catch (const std::exception& e) {
    result.failure = QString::fromStdString(e.what());
    result.bitmap->clear();
  }
  result.params = io.Params;
  return result;
}

}  // namespace

TPreviewLoader::TPreviewLoader(QObject* parent) : QObject(parent) {}

TPreviewLoader::~TPreviewLoader() { m_readers.waitForDone(); }

void TPreviewLoader::request(TPreviewRequest request) {
  const quint64 generation = ++m_generation;
  m_loading = true;
  m_readers.start([this, generation, request = std::move(request)] {
    // While a folder comes up, painting it competes with this read for the processor.
    SetCurrentThreadNice(kPreviewReadNice);
    const TPreviewResult result = readPreview(request);
    // Queued to this object: a loader destroyed meanwhile drops the call with itself.
    QMetaObject::invokeMethod(
        this, [this, generation, result] { deliver(generation, result); }, Qt::QueuedConnection);
  });
}

void TPreviewLoader::cancel() {
  ++m_generation;
  m_loading = false;
}

void TPreviewLoader::deliver(quint64 generation, const TPreviewResult& result) {
  if (generation != m_generation) return;
  m_loading = false;
  emit loaded(result);
}

}  // namespace pictaro
