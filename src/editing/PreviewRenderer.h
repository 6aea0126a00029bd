#pragma once
// The preview dialog's result pane computed away from the interface thread. Each request runs a
// page's operations on its own copy of the reduced source, on one worker below the interface
// thread's priority; only the newest request counts: a newer request stops the computation still
// running at its next row (through its TIEProgress) and skips any still waiting, and the result
// of one that finished all the same is dropped when it arrives. So the pane never waits behind a
// slow computation the hand has already left.
//
// Lives on the interface thread: request(), cancel(), percent() and the signals belong to it;
// `rendered` is raised from the event loop, never inside request(). The destructor stops a
// computation still running and waits for it.

#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>

#include "editing/PreviewPages.h"
#include "imaging/IEBitmap.h"
#include "imaging/Progress.h"

namespace pictaro {

class TPreviewRenderer : public QObject {
  Q_OBJECT

 public:
  explicit TPreviewRenderer(QObject* parent = nullptr);
  ~TPreviewRenderer() override;

  // Computes `page` with `values` on a copy of `source` (shared, never changed); an older
  // request is stopped and its result dropped.
  void request(std::shared_ptr<const TIEBitmap> source, TPreviewEffect page, const TPreviewValues& values);
  // Stops the computation still to come, if any, and drops its result.
  void cancel();
  bool busy() const { return m_busy; }
  // 0 .. 100: how far the newest request has come.
  int percent() const { return m_progress ? m_progress->percent() : 0; }
  // Waits until no computation runs; results of finished ones still arrive as events.
  void waitForDone() { m_workers.waitForDone(); }

  // What a request runs on its copy: IEApplyPreviewPage unless a test puts a computation of its
  // own here (one it can hold up). Set it while no request runs.
  using Apply = std::function<void(TPreviewEffect, const TPreviewValues&, TIEBitmap&)>;
  void setApply(Apply apply) { m_apply = std::move(apply); }

 signals:
  // The newest request's result; null when its operations failed (the pane keeps what it shows).
  void rendered(std::shared_ptr<pictaro::TIEBitmap> result);
  // A computation was stopped part way because a newer request or cancel() came.
  void stopped();

 private:
  void deliver(quint64 generation, std::shared_ptr<TIEBitmap> result);
  void stopRunning();

  // The request whose result is still wanted; read by the worker to skip overtaken ones.
  std::shared_ptr<std::atomic<quint64>> m_generation = std::make_shared<std::atomic<quint64>>(0);
  // The newest request's progress, shared with its worker.
  std::shared_ptr<TIEProgress> m_progress;
  bool m_busy = false;
  Apply m_apply = IEApplyPreviewPage;
  // Last member: it waits for a computation still running before the rest goes.
  QThreadPool m_workers;
};

}  // namespace pictaro
