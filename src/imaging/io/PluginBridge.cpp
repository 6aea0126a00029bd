#include "imaging/io/PluginBridge.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>

#include "imaging/IEError.h"
#include "imaging/PixelConvert.h"
#include "imaging/codecs/Exif.h"
#include "imaging/io/ImageIO.h"

namespace pictaro::plugins {

TIEIOPlugin::~TIEIOPlugin() {
  if (LibraryHandle) ::dlclose(LibraryHandle);
}

namespace {

// A plug-in that hands back an encoded file may wrap another plug-in's file; a file nesting
// itself would otherwise recurse until the stack runs out.
constexpr int kMaxNesting = 8;

// ---- Host side of the callbacks -------------------------------------------------------------

// The stream a plug-in call works on: the file being read, or the file being written.
struct HostStream {
  const std::uint8_t* data = nullptr;  // reading
  std::size_t size = 0;
  std::vector<std::uint8_t>* out = nullptr;  // writing
  std::size_t pos = 0;
  const std::function<void(int)>* progress = nullptr;
  TIOParams* params = nullptr;
  // The first failure inside a callback; callbacks must not unwind through the plug-in's
  // frames, so it is raised once the plug-in call has returned.
  std::exception_ptr failure;

  std::size_t length() const { return out ? out->size() : size; }
  const std::uint8_t* bytes() const { return out ? out->data() : data; }
  void fail() {
    if (!failure) failure = std::current_exception();
  }
};

HostStream& streamOf(void* user) { return *static_cast<HostStream*>(user); }

void IEX_CALL cbProgress(std::int32_t percent, void* user) {
  HostStream& s = streamOf(user);
  if (!s.progress || !*s.progress) return;
  try {
    (*s.progress)(std::clamp<std::int32_t>(percent, 0, 100));
  } catch (...) {
    s.fail();
  }
}

std::int32_t IEX_CALL cbRead(void* buffer, std::int32_t count, void* user) {
  HostStream& s = streamOf(user);
  if (!buffer || count <= 0 || s.pos >= s.length()) return 0;
  const std::size_t n = std::min(static_cast<std::size_t>(count), s.length() - s.pos);
  std::memcpy(buffer, s.bytes() + s.pos, n);
  s.pos += n;
  return static_cast<std::int32_t>(n);
}

std::int32_t IEX_CALL cbWrite(const void* buffer, std::int32_t count, void* user) {
  HostStream& s = streamOf(user);
  if (!s.out || !buffer || count <= 0) return 0;
  const std::size_t n = static_cast<std::size_t>(count);
  if (n > kMaxStreamBytes - s.pos) return 0;
  try {
    if (s.pos + n > s.out->size()) s.out->resize(s.pos + n);
  } catch (...) {
    s.fail();
    return 0;
  }
  std::memcpy(s.out->data() + s.pos, buffer, n);
  s.pos += n;
  return count;
}

void IEX_CALL cbSetPosition(std::int32_t position, void* user) {
  HostStream& s = streamOf(user);
  s.pos = position <= 0 ? 0 : std::min(static_cast<std::size_t>(position), s.length());
}

std::int32_t IEX_CALL cbGetPosition(void* user) { return static_cast<std::int32_t>(streamOf(user).pos); }

std::int32_t IEX_CALL cbGetSize(void* user) { return static_cast<std::int32_t>(streamOf(user).length()); }

// The plug-in's buffer size is not passed: the copy stops at IEX_PARAMETER_BUFFER_SIZE bytes,
// the terminating zero included, and longer values arrive truncated.
void IEX_CALL cbGetParameter(const char* name, char* buffer, void* user) {
  if (!buffer) return;
  buffer[0] = '\0';
  HostStream& s = streamOf(user);
  if (!name || !s.params) return;
  try {
    const auto it = s.params->TextParams.find(readText(name));
    if (it == s.params->TextParams.end()) return;
    const std::size_t n = std::min(it->second.size(), static_cast<std::size_t>(IEX_PARAMETER_BUFFER_SIZE - 1));
    std::memcpy(buffer, it->second.data(), n);
    buffer[n] = '\0';
  } catch (...) {
    s.fail();
  }
}

void IEX_CALL cbSetParameter(const char* name, const char* value, void* user) {
  HostStream& s = streamOf(user);
  if (!name || !s.params) return;
  try {
    s.params->TextParams[readText(name)] = readText(value);
  } catch (...) {
    s.fail();
  }
}

// One working context of a plug-in format: lock (when the format has one), Initialize and the
// callbacks on construction; Finalize and unlock on destruction, also when an error unwinds.
class PluginSession {
 public:
  PluginSession(const TIEIOPlugin& record, HostStream& stream)
      : m_entries(record.entries()),
        m_lock(record.PluginLock ? std::unique_lock<std::mutex>(*record.PluginLock) : std::unique_lock<std::mutex>()) {
    m_context = m_entries.Initialize(record.FormatIndex);
    m_entries.SetCallBacks(m_context, cbProgress, cbRead, cbWrite, cbSetPosition, cbGetPosition, cbGetSize,
                           cbGetParameter, cbSetParameter, &stream);
  }
  ~PluginSession() { m_entries.Finalize(m_context); }
  PluginSession(const PluginSession&) = delete;
  PluginSession& operator=(const PluginSession&) = delete;

  const EntryPoints& entries() const { return m_entries; }
  void* context() const { return m_context; }
  const void* info(int key) const { return m_entries.GetInfo(m_context, key); }
  std::int32_t infoInt(int key, std::int32_t fallback = 0) const { return readInt(info(key), fallback); }

 private:
  const EntryPoints& m_entries;
  std::unique_lock<std::mutex> m_lock;  // declared before the context: released after Finalize
  void* m_context = nullptr;
};

// ---- Read bridge -----------------------------------------------------------------------------

thread_local int t_nesting = 0;

struct NestingGuard {
  NestingGuard() {
    if (t_nesting >= kMaxNesting) throw IEReadError("the file nests plug-in formats too deeply");
    ++t_nesting;
  }
  ~NestingGuard() { --t_nesting; }
};

struct ReadPass {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  bool paramsOnly = false;
  bool nativeFormat = true;
  const std::function<void(int)>* progress = nullptr;
};

// Bits per sample and samples per pixel of the contract's pixel formats.
bool sampleLayout(int pf, int& bitsPerSample, int& samplesPerPixel) {
  switch (pf) {
    case IEX_PF_1G: bitsPerSample = 1, samplesPerPixel = 1; return true;
    case IEX_PF_8P:
    case IEX_PF_8G: bitsPerSample = 8, samplesPerPixel = 1; return true;
    case IEX_PF_16G: bitsPerSample = 16, samplesPerPixel = 1; return true;
    case IEX_PF_24RGB: bitsPerSample = 8, samplesPerPixel = 3; return true;
    case IEX_PF_32F: bitsPerSample = 32, samplesPerPixel = 1; return true;
    case IEX_PF_CMYK: bitsPerSample = 8, samplesPerPixel = 4; return true;
    case IEX_PF_48RGB: bitsPerSample = 16, samplesPerPixel = 3; return true;
    default: return false;
  }
}

// Moves the plug-in's packed rows into a bitmap of the format the caller wants.
void takePixels(const std::uint8_t* pixels, int width, int height, int pf, bool nativeFormat, TIEBitmap& bitmap) {
  const auto source = static_cast<TIEPixelFormat>(pf);
  const TIEPixelFormat target = nativeFormat ? source : (source == ie1g ? ie1g : ie24RGB);
  TIEBitmap::checkSize(width, height, source);
  TIEBitmap::checkSize(width, height, target);
  TIEBitmap work(width, height, source);
  const std::size_t packed = (static_cast<std::size_t>(width) * IEBitsPerPixel(source) + 7) / 8;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = work.Scanline(y);
    std::memcpy(row, pixels + static_cast<std::size_t>(y) * packed, packed);
    if (source == ie24RGB) {
      for (std::size_t i = 0; i + 2 < packed; i += 3) std::swap(row[i], row[i + 2]);
    } else if (source == ie48RGB) {
      for (std::size_t i = 0; i + 1 < packed; i += 2) {
        std::uint16_t v = static_cast<std::uint16_t>((row[i] << 8) | row[i + 1]);
        std::memcpy(row + i, &v, 2);
      }
    }
  }
  // The contract carries no palette: palette indices show as gray levels.
  if (source == ie8p)
    for (int i = 0; i < 256; ++i) {
      const auto v = static_cast<std::uint8_t>(i);
      work.Palette()[i] = TRGB{v, v, v};
    }
  if (target != source) IEConvertPixelFormat(work, target);
  bitmap = std::move(work);
}

// Decodes the encoded file a plug-in handed back, by its content, and takes over its
// parameters. The outer load still turns the image upright and applies its profile, so the
// inner load must not do either.
void takeEncodedFile(const TIEIOPlugin& record, const std::vector<std::uint8_t>& file, const ReadPass& pass,
                     TIEBitmap& bitmap, TIOParams& params) {
  TImageIO inner;
  inner.Params = params;
  inner.Params.EnableAdjustOrientation = false;
  inner.Params.ApplyICCProfile = false;
  if (pass.progress) inner.OnProgress = *pass.progress;
  TIEBitmap image;
  try {
    inner.LoadFromMemory(file.data(), file.size(), image);
  } catch (const IEReadError& e) {
    // Name the reason once, however deep the files nest.
    if (t_nesting > 1) throw IEReadError(e.reason());
    throw IEReadError("the file inside it cannot be read: " + e.reason());
  }
  TIOParams taken = std::move(inner.Params);
  // The file keeps the plug-in's format as its type: that is what it was opened as.
  taken.FileName = params.FileName;
  taken.FileType = record.FormatId;
  taken.EnableAdjustOrientation = params.EnableAdjustOrientation;
  taken.ApplyICCProfile = params.ApplyICCProfile;
  params = std::move(taken);
  if (!pass.nativeFormat && image.PixelFormat() != ie1g && image.PixelFormat() != ie24RGB)
    IEConvertPixelFormat(image, ie24RGB);
  bitmap = std::move(image);
}

// One call of the plug-in over the file. The whole file is already in memory, so the stream
// callbacks read straight from it. Turning the image upright by its EXIF orientation is left to
// the image input/output that called the reader, as for every other format.
void readOnce(const TIEIOPlugin& record, const ReadPass& pass, TIEBitmap& bitmap, TIOParams& params) {
  if (pass.size > kMaxStreamBytes) throw IEReadError("the file is too large for its format plug-in");
  HostStream stream;
  stream.data = pass.data;
  stream.size = pass.size;
  stream.progress = pass.progress;
  stream.params = &params;

  bool decoded = false;
  std::vector<std::uint8_t> encoded;
  {
    PluginSession session(record, stream);
    if (session.infoInt(IEX_INFO_HOSTEXIF) != 0) {
      params.EXIF_Data = exif::readFromFile(pass.data, pass.size);
      exif::resolutionDpi(params.EXIF_Data, params.DpiX, params.DpiY);
      stream.pos = 0;
    }
    session.entries().ExecuteRead(session.context(), pass.paramsOnly ? IEX_READ_PARAMS_ONLY : IEX_READ_FULL);
    if (stream.failure) std::rethrow_exception(stream.failure);

    const std::int32_t width = session.infoInt(IEX_INFO_WIDTH);
    const std::int32_t height = session.infoInt(IEX_INFO_HEIGHT);
    const std::int32_t pf = session.infoInt(IEX_INFO_PIXELFORMAT);
    const auto* data = static_cast<const std::uint8_t*>(session.info(IEX_INFO_DATA));
    if (width < 0 || height < 0) throw IEReadError("the format plug-in reported an invalid image size");
    params.Width = width;
    params.Height = height;
    if (const void* fullWidth = session.info(IEX_INFO_ORIGINALWIDTH)) {
      params.OriginalWidth = readInt(fullWidth);
      params.OriginalHeight = session.infoInt(IEX_INFO_ORIGINALHEIGHT, height);
    } else {
      params.OriginalWidth = width;
      params.OriginalHeight = height;
    }
    sampleLayout(pf, params.BitsPerSample, params.SamplesPerPixel);

    if (!pass.paramsOnly && data) {
      if (pf == IEX_PF_ENCODED) {
        const std::int32_t length = session.infoInt(IEX_INFO_DATALENGTH);
        if (length <= 0) throw IEReadError("the format plug-in delivered an empty file");
        // Copied out: the bytes belong to the context, and decoding them may need this very
        // format's lock again.
        encoded.assign(data, data + length);
      } else if (width > 0 && height > 0) {
        int bps, spp;
        if (!sampleLayout(pf, bps, spp)) throw IEReadError("the format plug-in delivered an unknown pixel format");
        takePixels(data, width, height, pf, pass.nativeFormat, bitmap);
        decoded = true;
      }
    }
  }
  if (pass.paramsOnly) return;
  if (!encoded.empty())
    takeEncodedFile(record, encoded, pass, bitmap, params);
  else if (!decoded)
    throw IEReadError("the format plug-in could not decode the file");
}

// Sets a text parameter for a while and puts back what it was.
class TemporaryTextParam {
 public:
  TemporaryTextParam(TIOParams& params, const std::string& name, const std::string& value)
      : m_params(params), m_name(name) {
    const auto it = params.TextParams.find(name);
    m_had = it != params.TextParams.end();
    if (m_had) m_previous = it->second;
    params.TextParams[name] = value;
  }
  ~TemporaryTextParam() {
    if (m_had)
      m_params.TextParams[m_name] = m_previous;
    else
      m_params.TextParams.erase(m_name);
  }

 private:
  TIOParams& m_params;
  std::string m_name;
  std::string m_previous;
  bool m_had = false;
};

}  // namespace

void readBridge(const TIEIOPlugin& record, const TIEReadRequest& request, TIEBitmap& bitmap, TIOParams& params) {
  NestingGuard nesting;
  ReadPass pass;
  pass.data = request.data;
  pass.size = request.size;
  pass.paramsOnly = request.paramsOnly;
  pass.nativeFormat = request.nativeFormat;
  pass.progress = &request.progress;

  if (request.boxWidth > 0 && !request.paramsOnly) {
    // A thumbnail: an embedded EXIF thumbnail spares decoding the whole image.
    ReadPass header = pass;
    header.paramsOnly = true;
    TIOParams headerParams = params;
    TIEBitmap none;
    readOnce(record, header, none, headerParams);
    if (headerParams.EXIF_HasEXIFData()) {
      const std::vector<std::uint8_t> thumb = exif::thumbnail(headerParams.EXIF_Data);
      if (!thumb.empty()) {
        try {
          TImageIO io;
          TIEBitmap image;
          io.LoadFromMemory(thumb.data(), thumb.size(), image);
          bitmap = std::move(image);
          params = std::move(headerParams);
          return;
        } catch (const IEReadError&) {
          // A broken embedded thumbnail: decode the image itself.
        }
      }
    }
    // The camera-raw plug-in extracts the camera's own preview when asked with "-e".
    if (record.PluginFileName == "dcrawlib.dll") {
      TemporaryTextParam extract(params, "RAW_EXTRAPARAMS", "-e");
      try {
        readOnce(record, pass, bitmap, params);
        return;
      } catch (const IEReadError&) {
        // No preview: decode the image itself.
      }
    }
  }
  readOnce(record, pass, bitmap, params);
}

bool probeBridge(const TIEIOPlugin& record, const std::uint8_t* data, std::size_t size) {
  if (size > kMaxStreamBytes) return false;
  HostStream stream;
  stream.data = data;
  stream.size = size;
  PluginSession session(record, stream);
  return session.entries().ExecuteTry(session.context()) != 0;
}

void writeBridge(const TIEIOPlugin& record, const TIEBitmap& bitmap, TIOParams& params,
                 std::vector<std::uint8_t>& out) {
  // Formats the contract has no number for are handed over as 24-bit colour.
  const TIEBitmap* source = &bitmap;
  TIEBitmap converted;
  if (bitmap.PixelFormat() == ieCIELab || bitmap.PixelFormat() == ie32RGB) {
    converted = bitmap.copy();
    IEConvertPixelFormat(converted, ie24RGB);
    if (converted.PixelFormat() != ie24RGB) throw IEWriteError("the image's pixel format cannot be written");
    source = &converted;
  }
  const int width = source->Width(), height = source->Height();
  const TIEPixelFormat pf = source->PixelFormat();
  const std::size_t packed = (static_cast<std::size_t>(width) * source->BitsPerPixel() + 7) / 8;
  std::vector<std::uint8_t> rows(packed * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    std::uint8_t* dst = rows.data() + static_cast<std::size_t>(y) * packed;
    std::memcpy(dst, source->Scanline(y), packed);
    if (pf == ie24RGB)
      for (std::size_t i = 0; i + 2 < packed; i += 3) std::swap(dst[i], dst[i + 2]);
  }

  std::vector<std::uint8_t> result;
  HostStream stream;
  stream.out = &result;
  stream.params = &params;
  {
    PluginSession session(record, stream);
    std::int32_t w = width, h = height, format = static_cast<std::int32_t>(pf) & 0x7f;
    const EntryPoints& e = session.entries();
    e.SetInfo(session.context(), IEX_INFO_WIDTH, &w);
    e.SetInfo(session.context(), IEX_INFO_HEIGHT, &h);
    e.SetInfo(session.context(), IEX_INFO_PIXELFORMAT, &format);
    e.SetInfo(session.context(), IEX_INFO_DATA, rows.data());
    e.ExecuteWrite(session.context());
    if (stream.failure) std::rethrow_exception(stream.failure);
  }
  if (result.empty()) throw IEWriteError("the format plug-in wrote nothing");
  out = std::move(result);
}

}  // namespace pictaro::plugins
