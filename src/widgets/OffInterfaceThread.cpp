/*
 * Runs work on a worker thread while a local event loop keeps the interface thread serving events.
 * Until the work ends, an application-wide filter swallows input to every window except the given
 * dialog.
 */
#include "widgets/OffInterfaceThread.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QWidget>
#include <exception>
#include <thread>

#include "widgets/ThreadPriority.h"

namespace pictaro {

namespace {

// Holds back every input event meant for a window other than `allowed` while it lives.
class TInputHold : public QObject {
 public:
  explicit TInputHold(const QWidget* allowed) : m_allowed(allowed) { qApp->installEventFilter(this); }
  ~TInputHold() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      // Close is held too, so no window can be closed while the work runs.
      case QEvent::Close: {
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (m_allowed && widget && (widget == m_allowed || m_allowed->isAncestorOf(widget))) return false;
        // Input on any other widget or window is swallowed; objects that are neither still receive
        // it.
        return watched->isWidgetType() || watched->isWindowType();
      }
      default: return false;
    }
  }

 private:
  const QWidget* m_allowed;
};

}  // namespace

void runOffInterfaceThread(const std::function<void()>& work, const QWidget* dialog) {
  QEventLoop loop;
  std::exception_ptr error;
  TInputHold hold(dialog);
  std::thread worker([&] {
    SetCurrentThreadNice(kPreviewReadNice);
    try {
      work();
    } catch (...) {
      error = std::current_exception();
    }
    // The quit is queued, so a worker that finishes before exec() starts still leaves the quit
    // waiting for the loop.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  // Joining before reading error makes sure the worker's write to it is seen.
  worker.join();
  if (error) std::rethrow_exception(error);
}

}  // namespace pictaro
