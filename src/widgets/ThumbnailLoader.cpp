#include "widgets/ThumbnailLoader.h"

#include <png.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryFile>
#include <QTransform>
#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <utility>

#include "base/AtomicFile.h"
#include "imaging/IEBitmap.h"
#include "imaging/IEError.h"
#include "imaging/IOParams.h"
#include "imaging/io/ImageIO.h"
#include "widgets/QImageBridge.h"
#include "widgets/ThreadPriority.h"

namespace pictaro {

namespace {

// Our own key beside the standard ones: the cache holds thumbnails upright, and showing them as
// stored needs to know how they were turned. Entries of other programs lack it.
const char* const kOrientationKey = "X-Pictaro::Orientation";

// zlib's fastest compressing level: the default takes twice as long for an entry only a
// seventh smaller, and every write holds up the next decode.
constexpr int kPngLevel = 1;

// Shrinks to fit the box keeping the shape; a picture that fits already stays as it is.
QImage fitInto(const QImage& image, QSize box) {
  if (image.isNull() || box.isEmpty()) return image;
  if (image.width() <= box.width() && image.height() <= box.height()) return image;
  return image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Undoes the turn that made an image stored with EXIF orientation `o` upright.
QImage asStored(const QImage& upright, int o) {
  switch (o) {
    case 2: return upright.mirrored(true, false);
    case 3: return upright.mirrored(true, true);
    case 4: return upright.mirrored(false, true);
    case 5: return upright.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6: return upright.transformed(QTransform().rotate(270));
    case 7: return upright.transformed(QTransform().rotate(90)).mirrored(false, true);
    case 8: return upright.transformed(QTransform().rotate(90));
    default: return upright;
  }
}

// libpng's part of encodePng. libpng reports errors by a long jump back into this function,
// so nothing here may need destroying.
bool writePngRows(const QImage& rows, png_text* text, int textCount, QByteArray& out) {
  png_structp png = png_create_write_struct(
      PNG_LIBPNG_VER_STRING, nullptr, [](png_structp p, png_const_charp) { png_longjmp(p, 1); },
      [](png_structp, png_const_charp) {});
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t length) {
        static_cast<QByteArray*>(png_get_io_ptr(p))
            ->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
      },
      nullptr);
  png_set_compression_level(png, kPngLevel);
  png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width()), static_cast<png_uint_32>(rows.height()), 8,
               rows.hasAlphaChannel() ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_text(png, info, text, textCount);
  png_write_info(png, info);
  for (int y = 0; y < rows.height(); ++y) png_write_row(png, rows.constScanLine(y));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The thumbnail as a PNG file whose text keys come right after the header. libpng writes them
// as plain tEXt chunks: Qt's own writer compresses longer values (a long URI) into zTXt,
// which the cache's other readers need not understand.
bool encodePng(const QImage& thumbnail, const std::vector<std::pair<QByteArray, QByteArray>>& keys, QByteArray& out) {
  const QImage rows =
      thumbnail.convertToFormat(thumbnail.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  if (rows.isNull()) return false;
  std::vector<png_text> text(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    text[i].compression = PNG_TEXT_COMPRESSION_NONE;
    text[i].key = const_cast<char*>(keys[i].first.constData());
    text[i].text = const_cast<char*>(keys[i].second.constData());
    text[i].text_length = static_cast<std::size_t>(keys[i].second.size());
  }
  return writePngRows(rows, text.data(), static_cast<int>(text.size()), out);
}

bool makePrivateFolder(const QString& path) {
  std::error_code ec;
  const std::filesystem::path p(QFile::encodeName(path).toStdString());
  if (std::filesystem::is_directory(p, ec)) return true;
  if (!std::filesystem::create_directories(p, ec) && !std::filesystem::is_directory(p, ec)) return false;
  std::filesystem::permissions(p, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
  return !ec;
}

// Whole seconds since the epoch, as the cache records them. Read without any time-zone
// conversion: local-time helpers touch process-wide state that worker threads must not share.
std::optional<qint64> modificationSeconds(const QString& path) {
  std::error_code ec;
  const auto stamp = std::filesystem::last_write_time(QFile::encodeName(path).toStdString(), ec);
  if (ec) return std::nullopt;
  const auto sys = std::chrono::file_clock::to_sys(stamp);
  return std::chrono::floor<std::chrono::seconds>(sys).time_since_epoch().count();
}

// What the reduced decode is asked for: the picture fitted into `box`, upright, from its header.
// The decode covers the box it is given in both directions, so handing it the whole square would
// make a 4:3 photo a third taller than the entry needs, and a 160 x 120 camera thumbnail (which
// serves a 128-pixel entry of a 4:3 photo) would never do; the photo would be decoded instead.
QSize decodeBoxFor(const QString& path, QSize box) {
  TImageIO io;
  io.ParamsFromFile(QFile::encodeName(path).toStdString());
  int w = io.Params.Width, h = io.Params.Height;
  if (io.Params.EXIF_Orientation >= 5 && io.Params.EXIF_Orientation <= 8) std::swap(w, h);
  if (w <= 0 || h <= 0) return box;
  if (w <= box.width() && h <= box.height()) return {w, h};
  return QSize(w, h).scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TThumbnailCache::TThumbnailCache(QString root) : m_root(std::move(root)) {
  if (m_root.isEmpty()) {
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + "/.cache";
    m_root = base + "/thumbnails";
  }
  m_root = QDir::cleanPath(m_root);
}

QString TThumbnailCache::fileUri(const QString& absolutePath) {
  static const QByteArray safe = "!$&'()*+,-./:=@_~";
  const QByteArray bytes = QFile::encodeName(QDir::cleanPath(absolutePath));
  QByteArray uri = "file://";
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c < 128 && safe.contains(ch))) {
      uri.append(ch);
    } else {
      static const char hex[] = "0123456789ABCDEF";
      uri.append('%');
      uri.append(hex[c >> 4]);
      uri.append(hex[c & 15]);
    }
  }
  return QString::fromLatin1(uri);
}

QString TThumbnailCache::uriHash(const QString& uri) {
  return QString::fromLatin1(QCryptographicHash::hash(uri.toLatin1(), QCryptographicHash::Md5).toHex());
}

std::optional<int> TThumbnailCache::flavourEdge(int edge) {
  for (const int f : {128, 256, 512, 1024})
    if (edge <= f) return f;
  return std::nullopt;
}

QString TThumbnailCache::flavourName(int flavourEdge) {
  switch (flavourEdge) {
    case 128: return QStringLiteral("normal");
    case 256: return QStringLiteral("large");
    case 512: return QStringLiteral("x-large");
    default: return QStringLiteral("xx-large");
  }
}

QString TThumbnailCache::entryPath(const QString& absolutePath, int flavourEdge) const {
  return m_root + '/' + flavourName(flavourEdge) + '/' + uriHash(fileUri(absolutePath)) + ".png";
}

QImage TThumbnailCache::read(const QString& absolutePath, int flavourEdge, int* orientation) const {
  const QFileInfo source(absolutePath);
  if (!source.isFile()) return {};
  QImageReader reader(entryPath(absolutePath, flavourEdge), "png");
  QImage image = reader.read();
  if (image.isNull()) return {};
  if (image.text("Thumb::URI") != fileUri(absolutePath)) return {};
  bool ok = false;
  const qint64 mtime = image.text("Thumb::MTime").trimmed().toLongLong(&ok);
  if (!ok || mtime != modificationSeconds(absolutePath)) return {};
  if (orientation) {
    const int o = image.text(kOrientationKey).toInt(&ok);
    *orientation = ok && o >= 1 && o <= 8 ? o : 0;
  }
  return image;
}

bool TThumbnailCache::hasValid(const QString& absolutePath, int flavourEdge) const {
  if (!QFileInfo(absolutePath).isFile()) return false;
  QImageReader reader(entryPath(absolutePath, flavourEdge), "png");
  if (!reader.canRead()) return false;
  // The header read stops at the image data; our entries (and most others) carry their text
  // before it.
  const QString uri = reader.text(QStringLiteral("Thumb::URI"));
  const QString mtimeText = reader.text(QStringLiteral("Thumb::MTime"));
  if (uri.isEmpty() || mtimeText.isEmpty()) return !read(absolutePath, flavourEdge).isNull();
  bool ok = false;
  const qint64 mtime = mtimeText.trimmed().toLongLong(&ok);
  return uri == fileUri(absolutePath) && ok && mtime == modificationSeconds(absolutePath);
}

bool TThumbnailCache::write(const QString& absolutePath, int flavourEdge, const QImage& thumbnail,
                            int orientation) const {
  if (thumbnail.isNull()) return false;
  const QString clean = QDir::cleanPath(absolutePath);
  if (clean.startsWith(m_root + '/')) return false;  // never thumbnails of thumbnails
  const QFileInfo source(clean);
  const std::optional<qint64> mtime = modificationSeconds(clean);
  if (!source.isFile() || !mtime) return false;

  // Only our keys: text the thumbnail carried in from elsewhere is not written.
  QByteArray png;
  if (!encodePng(thumbnail,
                 {{"Thumb::URI", fileUri(clean).toLatin1()},
                  {"Thumb::MTime", QByteArray::number(*mtime)},
                  {"Thumb::Size", QByteArray::number(source.size())},
                  {"Software", "Pictaro"},
                  {kOrientationKey, QByteArray::number(orientation)}},
                 png))
    return false;

  const QString folder = m_root + '/' + flavourName(flavourEdge);
  if (!makePrivateFolder(m_root) || !makePrivateFolder(folder)) return false;
  // Entries are private to the user, as the shared convention asks.
  return base::WriteFileAtomic(QFile::encodeName(entryPath(clean, flavourEdge)).toStdString(), png.constData(),
                               static_cast<std::size_t>(png.size()), 0600)
      .ok();
}

// ---------------------------------------------------------------------------------------------

TThumbnailLoader::TThumbnailLoader(int threads, const QString& cacheRoot, QObject* parent)
    : QObject(parent), m_cache(cacheRoot) {
  for (int i = 0; i < std::max(1, threads); ++i) m_workers.emplace_back([this] { workerLoop(); });
}

TThumbnailLoader::~TThumbnailLoader() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
    m_queue.clear();
    m_queued.clear();
  }
  ++m_generation;
  m_wake.notify_all();
  for (std::thread& t : m_workers) t.join();
}

void TThumbnailLoader::request(quint64 id, const QString& path, QSize box, bool forceDecode) {
  request(std::vector<Request>{Request{id, path, box, forceDecode}});
}

void TThumbnailLoader::request(const std::vector<Request>& requests) {
  {
    std::lock_guard lock(m_mutex);
    // Pushed to the front from the least wanted on, so the most wanted ends up first.
    for (auto r = requests.rbegin(); r != requests.rend(); ++r) {
      if (const auto it = m_queued.find(r->id); it != m_queued.end()) {
        Job& job = *it->second;
        job.path = r->path;
        job.box = r->box;
        job.forceDecode = job.forceDecode || r->forceDecode;
        job.adjustOrientation = m_adjustOrientation;
        m_queue.splice(m_queue.begin(), m_queue, it->second);
        continue;
      }
      if (const auto it = m_parked.find(r->id); it != m_parked.end()) {
        if (!r->forceDecode && it->second.box == r->box) continue;
        m_parked.erase(it);
      }
      if (!r->forceDecode) {
        if (const auto it = m_running.find(r->id); it != m_running.end() && it->second == r->box) continue;
        if (std::any_of(m_results.begin(), m_results.end(),
                        [&](const Result& done) { return done.id == r->id && done.box == r->box; }))
          continue;
      }
      m_queue.push_front(Job{r->id, r->path, r->box, r->forceDecode, m_adjustOrientation, m_generation});
      m_queued[r->id] = m_queue.begin();
    }
  }
  m_wake.notify_all();
}

void TThumbnailLoader::setPaused(bool paused) {
  {
    std::lock_guard lock(m_mutex);
    m_paused = paused;
  }
  m_wake.notify_all();
}

void TThumbnailLoader::cancel(quint64 id) {
  std::lock_guard lock(m_mutex);
  std::erase_if(m_results, [id](const Result& r) { return r.id == id; });
  if (const auto it = m_queued.find(id); it != m_queued.end()) {
    m_queue.erase(it->second);
    m_queued.erase(it);
  }
  m_parked.erase(id);
  if (const auto it = m_bgIndex.find(id); it != m_bgIndex.end()) {
    BackgroundJob& job = m_background[it->second];
    if (!job.done) {
      job.done = true;
      --m_bgRemaining;
      postBackgroundFinishedIfDone();
    }
  }
}

void TThumbnailLoader::cancelAll() {
  std::lock_guard lock(m_mutex);
  m_queue.clear();
  m_queued.clear();
  m_parked.clear();
  m_results.clear();
  ++m_generation;
  m_background.clear();
  m_bgIndex.clear();
  m_bgRemaining = 0;
  m_bgCursor = 0;
  ++m_bgGeneration;
  m_bgReported = true;
}

void TThumbnailLoader::setBackground(const std::vector<Request>& files, QSize box) {
  {
    std::lock_guard lock(m_mutex);
    m_background.clear();
    m_bgIndex.clear();
    ++m_bgGeneration;
    const std::optional<int> flavour = TThumbnailCache::flavourEdge(std::max(box.width(), box.height()));
    // Thumbnails larger than any flavour are never cached: there is nothing to fill.
    if (flavour) {
      m_background.reserve(files.size());
      for (const Request& r : files) {
        if (m_bgIndex.emplace(r.id, m_background.size()).second) m_background.push_back({r.id, r.path, false});
      }
    }
    m_bgFlavour = flavour.value_or(0);
    m_bgRemaining = m_background.size();
    m_bgCursor = 0;
    m_bgReported = false;
  }
  m_wake.notify_all();
  // An empty list is finished at once; the report stays out of the caller's own call.
  QMetaObject::invokeMethod(this, "reportBackgroundFinished", Qt::QueuedConnection, Q_ARG(quint64, m_bgGeneration));
}

void TThumbnailLoader::setBackgroundFocus(int position) {
  std::lock_guard lock(m_mutex);
  if (position >= 0 && static_cast<std::size_t>(position) < m_background.size()) m_bgCursor = position;
}

int TThumbnailLoader::backgroundPendingCount() const {
  std::lock_guard lock(m_mutex);
  return static_cast<int>(m_bgRemaining) + m_bgRunning;
}

int TThumbnailLoader::decodeCount() const {
  std::lock_guard lock(m_mutex);
  return m_decodes;
}

int TThumbnailLoader::cacheHitCount() const {
  std::lock_guard lock(m_mutex);
  return m_cacheHits;
}

std::vector<std::thread::id> TThumbnailLoader::decodeThreads() const {
  std::lock_guard lock(m_mutex);
  return m_decodeThreads;
}

std::vector<quint64> TThumbnailLoader::decodeOrder() const {
  std::lock_guard lock(m_mutex);
  return m_decodeOrder;
}

void TThumbnailLoader::noteDecode(quint64 id) {
  if (std::find(m_decodeThreads.begin(), m_decodeThreads.end(), std::this_thread::get_id()) == m_decodeThreads.end())
    m_decodeThreads.push_back(std::this_thread::get_id());
  if (m_decodeOrder.size() < kDecodeLogLength) m_decodeOrder.push_back(id);
}

int TThumbnailLoader::backgroundDecodeCount() const {
  std::lock_guard lock(m_mutex);
  return m_bgDecodes;
}

int TThumbnailLoader::backgroundSkipCount() const {
  std::lock_guard lock(m_mutex);
  return m_bgSkips;
}

int TThumbnailLoader::pendingCount() const {
  std::lock_guard lock(m_mutex);
  return static_cast<int>(m_queue.size() + m_parked.size());
}

void TThumbnailLoader::workerLoop() {
  SetCurrentThreadNice(kThumbnailNice);
  for (;;) {
    Job job;
    BackgroundJob background;
    int flavour = 0;
    std::uint64_t bgGeneration = 0;
    bool isBackground = false;
    {
      std::unique_lock lock(m_mutex);
      for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || (!m_paused && (!m_queue.empty() || !backgroundEmpty())); });
        if (m_stopping) return;
        if (!m_queue.empty()) {
          job = std::move(m_queue.front());
          m_queued.erase(job.id);
          m_queue.pop_front();
          if (!job.forceDecode && m_bgRunningIds.count(job.id)) {
            m_parked[job.id] = std::move(job);
            continue;
          }
          m_running[job.id] = job.box;
          break;
        }
        if (takeBackground(background, flavour, bgGeneration)) {
          isBackground = true;
          break;
        }
      }
    }
    if (isBackground)
      runBackground(background, flavour, bgGeneration);
    else
      runJob(job);
  }
}

bool TThumbnailLoader::takeBackground(BackgroundJob& job, int& flavour, std::uint64_t& generation) {
  // Called with the lock held.
  while (m_bgRemaining > 0) {
    if (m_bgCursor >= m_background.size()) m_bgCursor = 0;
    BackgroundJob& next = m_background[m_bgCursor++];
    if (next.done) continue;
    next.done = true;
    --m_bgRemaining;
    // A request for the same file makes the entry itself.
    if (m_queued.count(next.id) || m_running.count(next.id) || m_parked.count(next.id)) {
      ++m_bgSkips;
      continue;
    }
    job = next;
    flavour = m_bgFlavour;
    generation = m_bgGeneration;
    ++m_bgRunning;
    ++m_bgRunningIds[job.id];
    return true;
  }
  postBackgroundFinishedIfDone();
  return false;
}

void TThumbnailLoader::postBackgroundFinishedIfDone() {
  // Called with the lock held; the report runs on the interface thread and checks again.
  if (m_bgRemaining == 0 && m_bgRunning == 0 && !m_bgReported)
    QMetaObject::invokeMethod(this, "reportBackgroundFinished", Qt::QueuedConnection, Q_ARG(quint64, m_bgGeneration));
}

void TThumbnailLoader::runBackground(const BackgroundJob& job, int flavour, std::uint64_t generation) {
  bool decoded = false, cacheFailed = false;
  try {
    const QFileInfo info(job.path);
    const QString path = info.absoluteFilePath();
    if (info.isFile() && !m_cache.hasValid(path, flavour)) {
      decoded = true;
      {
        std::lock_guard lock(m_mutex);
        noteDecode(job.id);
      }
      const QSize fitted = decodeBoxFor(path, QSize(flavour, flavour));
      TIOParams params;
      const TIEBitmap bitmap =
          IELoadThumbnail(QFile::encodeName(path).toStdString(), fitted.width(), fitted.height(), &params);
      const QImage upright = fitInto(IEBitmapToQImage(bitmap), QSize(flavour, flavour));
      if (!upright.isNull()) cacheFailed = !m_cache.write(path, flavour, upright, params.EXIF_Orientation);
    }
  } catch (const std::exception&) {
    // An unreadable file is the grid's to report, when it comes into view.
  }
  {
    std::lock_guard lock(m_mutex);
    --m_bgRunning;
    if (const auto it = m_bgRunningIds.find(job.id); it != m_bgRunningIds.end() && --it->second == 0)
      m_bgRunningIds.erase(it);
    if (decoded) {
      ++m_bgDecodes;
    } else {
      ++m_bgSkips;
    }
    if (cacheFailed && generation == m_bgGeneration) {
      for (BackgroundJob& rest : m_background) rest.done = true;
      m_bgRemaining = 0;
    }
    if (const auto it = m_parked.find(job.id); it != m_parked.end()) {
      m_queue.push_front(std::move(it->second));
      m_queued[job.id] = m_queue.begin();
      m_parked.erase(it);
    }
    postBackgroundFinishedIfDone();
  }
  m_wake.notify_all();
}

void TThumbnailLoader::reportBackgroundFinished(quint64 generation) {
  {
    std::lock_guard lock(m_mutex);
    if (generation != m_bgGeneration || m_bgReported || m_bgRemaining != 0 || m_bgRunning != 0) return;
    m_bgReported = true;
  }
  emit backgroundFinished();
}

void TThumbnailLoader::runJob(const Job& job) {
  Result result{job.id, job.box, job.generation, {}, {}};
  try {
    result.image = makeThumbnail(job);
    if (result.image.isNull()) result.error = QStringLiteral("Cannot read file \"%1\"").arg(job.path);
  } catch (const std::exception& e) {
    result.error = QString::fromLocal8Bit(e.what());
  }
  bool post = false;
  {
    // Leaving the running set and joining the results happen together, so a request in
    // between never starts the same thumbnail twice.
    std::lock_guard lock(m_mutex);
    if (const auto it = m_running.find(job.id); it != m_running.end() && it->second == job.box) m_running.erase(it);
    if (job.generation != m_generation) return;
    m_results.push_back(std::move(result));
    post = !std::exchange(m_deliveryPosted, true);
  }
  // One queued call carries every result that is ready by the time it runs. The results travel
  // under our own lock, never inside the event.
  if (post) QMetaObject::invokeMethod(this, "deliverResults", Qt::QueuedConnection);
}

void TThumbnailLoader::deliverResults() {
  std::vector<Result> results;
  {
    std::lock_guard lock(m_mutex);
    results.swap(m_results);
    m_deliveryPosted = false;
  }
  for (const Result& r : results) {
    if (r.generation != m_generation) continue;
    if (r.image.isNull())
      emit thumbnailFailed(r.id, r.error);
    else
      emit thumbnailReady(r.id, r.image, r.box);
  }
}

QImage TThumbnailLoader::makeThumbnail(const Job& job) {
  const QFileInfo info(job.path);
  if (!info.isFile()) throw IEReadError("Cannot read file \"" + job.path.toStdString() + "\". The file does not exist");
  const QString path = info.absoluteFilePath();
  const std::optional<int> flavour = TThumbnailCache::flavourEdge(std::max(job.box.width(), job.box.height()));

  QImage upright;
  int orientation = 1;
  if (flavour && !job.forceDecode) {
    int stored = 0;
    QImage cached = m_cache.read(path, *flavour, &stored);
    // Without our key the entry cannot be turned back, so only upright display may use it.
    if (!cached.isNull() && (job.adjustOrientation || stored != 0)) {
      upright = std::move(cached);
      orientation = stored == 0 ? 1 : stored;
      std::lock_guard lock(m_mutex);
      ++m_cacheHits;
    }
  }
  if (upright.isNull()) {
    {
      std::lock_guard lock(m_mutex);
      ++m_decodes;
      noteDecode(job.id);
    }
    const QSize decodeBox = flavour ? QSize(*flavour, *flavour) : job.box;
    const QSize fitted = decodeBoxFor(path, decodeBox);
    TIOParams params;
    const TIEBitmap bitmap =
        IELoadThumbnail(QFile::encodeName(path).toStdString(), fitted.width(), fitted.height(), &params);
    upright = fitInto(IEBitmapToQImage(bitmap), decodeBox);
    if (upright.isNull()) return {};
    orientation = params.EXIF_Orientation;
    if (flavour) m_cache.write(path, *flavour, upright, orientation);
  }
  return fitInto(job.adjustOrientation ? upright : asStored(upright, orientation), job.box);
}

}  // namespace pictaro
