#pragma once
// The preview dialog's result pane computed away from the interface thread. Each request runs a
// page's operations on its own copy of the reduced source, on one worker below the interface
// thread's priority; only the newest request counts: a request still waiting when a newer one
// comes is skipped, and the result of one that was overtaken while it ran is dropped when it
// arrives. So a slider moved fast costs at most one computation behind the hand.
//
// Lives on the interface thread: request(), cancel() and the signal belong to it; `rendered` is
// raised from the event loop, never inside request(). The destructor waits for a computation
// still running.

#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <memory>

#include "editing/PreviewPages.h"
#include "imaging/IEBitmap.h"

namespace pictaro {

class TPreviewRenderer : public QObject {
  Q_OBJECT

 public:
  explicit TPreviewRenderer(QObject* parent = nullptr);
  ~TPreviewRenderer() override;

  // Computes `page` with `values` on a copy of `source` (shared, never changed); an older
  // request's result is dropped.
  void request(std::shared_ptr<const TIEBitmap> source, TPreviewEffect page, const TPreviewValues& values);
  // Drops the result still to come, if any.
  void cancel();
  bool busy() const { return m_busy; }
  // Waits until no computation runs; results of finished ones still arrive as events.
  void waitForDone() { m_workers.waitForDone(); }

 signals:
  void rendered(std::shared_ptr<pictaro::TIEBitmap> result);

 private:
  void deliver(quint64 generation, std::shared_ptr<TIEBitmap> result);

  // The request whose result is still wanted; read by the worker to skip overtaken ones.
  std::shared_ptr<std::atomic<quint64>> m_generation = std::make_shared<std::atomic<quint64>>(0);
  bool m_busy = false;
  // Last member: it waits for a computation still running before the rest goes.
  QThreadPool m_workers;
};

}  // namespace pictaro
