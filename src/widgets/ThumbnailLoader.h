#pragma once
// Thumbnails made away from the interface thread, shared with other desktop programs through
// the freedesktop thumbnail cache ($XDG_CACHE_HOME/thumbnails).
//
// TThumbnailCache is a value type over one cache root; its functions may be called from any
// thread. TThumbnailLoader lives on the interface thread: requests, cancellation and its signals
// belong to that thread, while decoding and cache traffic happen on its worker threads.
//
// The loader has two queues. Requests are what the grid shows: they are delivered as images and
// always go first. Background jobs only put a file's entry into the shared cache (nothing is
// delivered, nothing is held in memory); a worker takes one only while no request waits.

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace pictaro {

class TThumbnailCache {
 public:
  // `root` is the thumbnails folder itself; empty: $XDG_CACHE_HOME/thumbnails, or
  // ~/.cache/thumbnails when the variable is unset or not absolute.
  explicit TThumbnailCache(QString root = {});

  const QString& root() const { return m_root; }

  // The file's URI as the cache names it: "file://" + the absolute path, every byte outside
  // A-Z a-z 0-9 and !$&'()*+,-./:=@_~ written as %XX (upper-case hex), as GLib writes it, so
  // that other programs find the same entry.
  static QString fileUri(const QString& absolutePath);
  // The lower-case hex MD5 of the URI: the entry's file name without ".png".
  static QString uriHash(const QString& uri);

  // The flavour folder for thumbnails up to `edge` pixels: normal (128), large (256), x-large
  // (512), xx-large (1024). No value when the edge is larger than any flavour.
  static std::optional<int> flavourEdge(int edge);
  static QString flavourName(int flavourEdge);

  QString entryPath(const QString& absolutePath, int flavourEdge) const;

  // The cached thumbnail of a file when it is still valid: its Thumb::URI names the file and its
  // Thumb::MTime equals the file's modification time in whole seconds. A null image otherwise.
  // `orientation`, when given, receives the EXIF orientation the entry was turned upright from
  // (0 when the entry does not say: another program wrote it).
  QImage read(const QString& absolutePath, int flavourEdge, int* orientation = nullptr) const;
  // Whether read() would find a valid entry, judged from the entry's text chunks without
  // decoding its pixels (an entry whose text follows its image data is decoded after all).
  bool hasValid(const QString& absolutePath, int flavourEdge) const;

  // Stores a thumbnail (already no larger than the flavour's edge) as PNG with tEXt chunks
  // Thumb::URI, Thumb::MTime, Thumb::Size and our own orientation key. The folders are made
  // with mode 0700, the file with 0600, written to a temporary name and renamed, so a reader
  // never sees half an entry. Returns false when the cache cannot be written; nothing is thrown.
  // Files inside the cache itself are not cached.
  bool write(const QString& absolutePath, int flavourEdge, const QImage& thumbnail, int orientation) const;

 private:
  QString m_root;
};

class TThumbnailLoader : public QObject {
  Q_OBJECT

 public:
  // `threads` worker threads (at least one); `cacheRoot` as TThumbnailCache takes it.
  explicit TThumbnailLoader(int threads = 2, const QString& cacheRoot = {}, QObject* parent = nullptr);
  ~TThumbnailLoader() override;

  // Asks for the thumbnail of `path` fitted into `box` (never enlarged). The newest request goes
  // first: the grid asks for what it paints, so what is on screen jumps the queue. Asking again
  // for a waiting id only moves it to the front, and asking for one being made already changes
  // nothing. `forceDecode` skips the cached entry (the file
  // was just rewritten, possibly within the same second) and refreshes it.
  void request(quint64 id, const QString& path, QSize box, bool forceDecode = false);
  struct Request {
    quint64 id = 0;
    QString path;
    QSize box;
    bool forceDecode = false;
  };
  // Several requests at once, the most wanted first: they reach the workers in this order.
  void request(const std::vector<Request>& requests);
  void cancel(quint64 id);
  // Drops every waiting request; results of decodes already running are discarded.
  void cancelAll();

  // While paused the workers start nothing new; requests wait in the queue.
  void setPaused(bool paused);

  // Replaces the background list: every file gets its cache entry for the flavour that covers
  // `box`, in list order from the focus on (see setBackgroundFocus), then from the start. A
  // file with a valid entry is not decoded again. Only the id and path of each entry are used.
  // Cancelled by cancelAll(); cancel(id) drops the id from it too. When the cache cannot be
  // written, the rest of the list is dropped: decoding it would only be thrown away.
  void setBackground(const std::vector<Request>& files, QSize box);
  // The background list's position to go on from: the grid's first cell on screen, so what is
  // near the view is cached first after a scroll or a new selection.
  void setBackgroundFocus(int position);
  int backgroundPendingCount() const;

  // Turn thumbnails upright by their EXIF orientation (the default) or show them as stored.
  void setAdjustOrientation(bool on) { m_adjustOrientation = on; }
  bool adjustOrientation() const { return m_adjustOrientation; }

  const TThumbnailCache& cache() const { return m_cache; }

  // What the workers did, for tests and diagnostics. The first two count requests only;
  // background jobs count apart: decoded into the cache, or skipped for a valid entry.
  int decodeCount() const;
  int cacheHitCount() const;
  int backgroundDecodeCount() const;
  int backgroundSkipCount() const;
  // Every thread that has decoded a file, each once.
  std::vector<std::thread::id> decodeThreads() const;
  // The ids of the files decoded, requests and background alike, in the order their decodes
  // started (the first kDecodeLogLength only).
  std::vector<quint64> decodeOrder() const;
  static constexpr std::size_t kDecodeLogLength = 4096;
  int pendingCount() const;

 signals:
  // `box` is the cell size the thumbnail was made for.
  void thumbnailReady(quint64 id, const QImage& image, QSize box);
  void thumbnailFailed(quint64 id, const QString& reason);
  // The background list is worked through: every file of it has its cache entry, or could not
  // be read, or the cache could not be written. Raised once per list.
  void backgroundFinished();

 private:
  struct Job {
    quint64 id = 0;
    QString path;
    QSize box;
    bool forceDecode = false;
    bool adjustOrientation = true;
    std::uint64_t generation = 0;
  };

  struct Result {
    quint64 id = 0;
    QSize box;
    std::uint64_t generation = 0;
    QImage image;  // null when the file could not be read
    QString error;
  };

  struct BackgroundJob {
    quint64 id = 0;
    QString path;
    bool done = false;
  };

  Q_INVOKABLE void deliverResults();
  Q_INVOKABLE void reportBackgroundFinished(quint64 generation);
  void workerLoop();
  void runJob(const Job& job);
  QImage makeThumbnail(const Job& job);
  // Takes the next background job under the lock; false when none is left.
  bool takeBackground(BackgroundJob& job, int& flavour, std::uint64_t& generation);
  void runBackground(const BackgroundJob& job, int flavour, std::uint64_t generation);
  bool backgroundEmpty() const { return m_bgRemaining == 0; }
  void postBackgroundFinishedIfDone();

  TThumbnailCache m_cache;
  std::atomic<bool> m_adjustOrientation{true};

  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::list<Job> m_queue;  // front first
  std::unordered_map<quint64, std::list<Job>::iterator> m_queued;
  std::unordered_map<quint64, QSize> m_running;
  // Requests that came in while a background job was making the same file's entry: they wait
  // for it, then read that entry instead of decoding the file a second time.
  std::unordered_map<quint64, Job> m_parked;
  std::unordered_map<quint64, int> m_bgRunningIds;
  std::vector<Result> m_results;  // made, waiting for the interface thread
  bool m_deliveryPosted = false;
  bool m_stopping = false;
  bool m_paused = false;
  std::atomic<std::uint64_t> m_generation{0};
  int m_decodes = 0;
  int m_cacheHits = 0;
  int m_bgDecodes = 0;
  int m_bgSkips = 0;

  // The background list, in the grid's order; `m_bgCursor` walks it from the focus to the end
  // and then wraps round once to the start.
  std::vector<BackgroundJob> m_background;
  std::unordered_map<quint64, std::size_t> m_bgIndex;
  std::size_t m_bgCursor = 0;
  std::size_t m_bgRemaining = 0;
  int m_bgFlavour = 0;
  int m_bgRunning = 0;
  std::uint64_t m_bgGeneration = 0;  // bumped by every new list and by cancelAll
  bool m_bgReported = true;          // backgroundFinished was raised for the current list
  std::vector<std::thread::id> m_decodeThreads;
  std::vector<quint64> m_decodeOrder;
  void noteDecode(quint64 id);  // with the lock held
  std::vector<std::thread> m_workers;
};

}  // namespace pictaro
