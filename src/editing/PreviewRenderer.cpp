#include "editing/PreviewRenderer.h"

#include "widgets/ThreadPriority.h"

namespace pictaro {

TPreviewRenderer::TPreviewRenderer(QObject* parent) : QObject(parent) {
  // One at a time: two computations of the same pane only share the processor.
  m_workers.setMaxThreadCount(1);
}

TPreviewRenderer::~TPreviewRenderer() {
  m_generation->fetch_add(1);
  stopRunning();
  m_workers.waitForDone();
}

void TPreviewRenderer::stopRunning() {
  if (m_progress) m_progress->requestStop();
}

void TPreviewRenderer::request(std::shared_ptr<const TIEBitmap> source, TPreviewEffect page,
                               const TPreviewValues& values) {
  const quint64 generation = m_generation->fetch_add(1) + 1;
  stopRunning();
  m_progress = std::make_shared<TIEProgress>();
  m_busy = true;
  m_workers.start([this, latest = m_generation, generation, progress = m_progress, apply = m_apply,
                   source = std::move(source), page, values] {
    if (latest->load() != generation) return;
    // The user's own input comes first; the pane may lag behind it.
    SetCurrentThreadNice(kPreviewReadNice);
    auto result = std::make_shared<TIEBitmap>(source->copy());
    try {
      TIEProgressScope scope(*progress);
      apply(page, values, *result);
    } catch (const IEStopped&) {
      QMetaObject::invokeMethod(this, [this] { emit stopped(); }, Qt::QueuedConnection);
      return;
    } catch (...) {
      // Out of memory on a preview copy, say: the pane keeps what it shows; OK reports the error.
      result.reset();
    }
    QMetaObject::invokeMethod(
        this, [this, generation, result] { deliver(generation, result); }, Qt::QueuedConnection);
  });
}

void TPreviewRenderer::cancel() {
  m_generation->fetch_add(1);
  stopRunning();
  m_busy = false;
}

void TPreviewRenderer::deliver(quint64 generation, std::shared_ptr<TIEBitmap> result) {
  if (generation != m_generation->load()) return;
  m_busy = false;
  emit rendered(std::move(result));
}

}  // namespace pictaro
