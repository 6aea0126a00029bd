#pragma once
// The preview's picture read away from the interface thread. A photo takes longer to decode than
// the window may stand still, so the read runs on a worker below the interface thread's priority,
// and the reduction the view will paint at is made there too (otherwise the longest wait after
// the read). Only the newest request counts: a request or cancel() drops every older one, whose
// result is discarded when it arrives.
//
// Lives on the interface thread: request(), cancel() and the signal belong to it. The result is
// delivered as a queued call, so `loaded` is raised from the event loop, never inside request().
// The destructor waits for a read still running.

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <memory>
#include <string>

#include "imaging/IEBitmap.h"
#include "imaging/IOParams.h"

namespace pictaro {

struct TPreviewRequest {
  QString path;           // as the grid holds it; the file is opened by its encoded name
  TIOParams startParams;  // the read starts from these, as a read in place would
  QSize area;             // the view's viewport at its largest (scroll bars off)
  double zoom = 100.0;    // the view's zoom, percent; ignored with `fit`
  bool fit = false;       // the picture will be fitted into `area`
};

struct TPreviewResult {
  QString path;
  std::shared_ptr<TIEBitmap> bitmap;  // empty after a failed read
  TIOParams params;                   // what the reader reported (the start params after a failure)
  // The picture reduced to the size it will be painted at; null when it is painted at 100 % or
  // larger, or after a failure.
  QImage reduced;
  QString failure;  // the reader's message; empty on success
};

class TPreviewLoader : public QObject {
  Q_OBJECT

 public:
  explicit TPreviewLoader(QObject* parent = nullptr);
  ~TPreviewLoader() override;

  // Starts reading; a result still to come for an older request is dropped.
  void request(TPreviewRequest request);
  // Drops the result still to come, if any.
  void cancel();
  // True from request() until its result is delivered or dropped.
  bool loading() const { return m_loading; }
  // Waits until no read runs, dropped ones included; their results still arrive as events.
  void waitForDone() { m_readers.waitForDone(); }

 signals:
  void loaded(const pictaro::TPreviewResult& result);

 private:
  void deliver(quint64 generation, const TPreviewResult& result);

  quint64 m_generation = 0;  // the request whose result is still wanted
  bool m_loading = false;
  // Last member: it waits for a read still running before the rest goes.
  QThreadPool m_readers;
};

}  // namespace pictaro
