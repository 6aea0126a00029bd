#include "imaging/PluginLoader.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>

#include "imaging/FormatRegistry.h"
#include "imaging/IEError.h"
#include "imaging/ImageIO.h"
#include "imaging/PixelConvert.h"
#include "imaging/PluginContract.h"
#include "imaging/codecs/Exif.h"

// Where a library is looked for: dlopen with the name exactly as given, then, when that fails
// and the name ends in ".dll", with ".so" in its place. A name without a folder goes through the
// system's own search (LD_LIBRARY_PATH, the program's RUNPATH, the loader cache, the system
// library folders); nothing else is tried, so installing a plug-in means putting it where that
// search finds it, or giving a full path.

namespace pictaro {

namespace {

// A library reporting more formats than this is taken at its first this-many; the registry
// would be useless long before, and a hostile count must not keep the loop going.
constexpr int kMaxFormatsPerLibrary = 256;
// Texts read from a plug-in (descriptions, extension lists, parameter names and values) are
// cut here, so a missing terminating zero cannot run on through its memory.
constexpr std::size_t kMaxPluginText = 65536;
// A plug-in that hands back an encoded file may wrap another plug-in's file; a file nesting
// itself would otherwise recurse until the stack runs out.
constexpr int kMaxNesting = 8;
// Positions and sizes of the callbacks are 32-bit.
constexpr std::size_t kMaxStreamBytes = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

struct EntryPoints {
  IEX_ExecuteReadProc ExecuteRead = nullptr;
  IEX_ExecuteWriteProc ExecuteWrite = nullptr;
  IEX_ExecuteTryProc ExecuteTry = nullptr;
  IEX_AddParameterProc AddParameter = nullptr;
  IEX_SetCallBacksProc SetCallBacks = nullptr;
  IEX_InitializeProc Initialize = nullptr;
  IEX_FinalizeProc Finalize = nullptr;
  IEX_GetInfoProc GetInfo = nullptr;
  IEX_SetInfoProc SetInfo = nullptr;
};

// One format served by a plug-in library.
struct TIEIOPlugin {
  void* LibraryHandle = nullptr;  // this record's own reference
  EntryPoints StdCall;            // filled when the library lacks IEX_UseCDECL
  EntryPoints Cdecl;              // filled when it exports it
  int FormatId = 0;
  std::unique_ptr<std::mutex> PluginLock;  // none when the format is thread-safe
  int Capabilities = 0;
  int FormatIndex = 0;
  std::string PluginFileName;
  bool UseCdecl = false;

  // Both sets have one convention here; the record still keeps to the set it filled.
  const EntryPoints& entries() const { return UseCdecl ? Cdecl : StdCall; }

  TIEIOPlugin() = default;
  TIEIOPlugin(const TIEIOPlugin&) = delete;
  TIEIOPlugin& operator=(const TIEIOPlugin&) = delete;
  ~TIEIOPlugin() {
    if (LibraryHandle) ::dlclose(LibraryHandle);
  }
};

// LoadedPlugins. Its destructor runs at process end and takes the plug-in entries out of the
// registry before the libraries their handlers call into are released.
struct PluginList {
  std::mutex registering;
  std::vector<std::shared_ptr<TIEIOPlugin>> records;
  ~PluginList() {
    for (const auto& record : records) IEFileFormatRemove(record->FormatId);
    for (auto& record : records) record->PluginLock.reset();
    records.clear();  // releases the library references not still held by a copied handler
  }
};

PluginList& loadedPlugins() {
  // Statics die in the reverse order of their construction: touching the registry first makes
  // it outlive this list, whose destructor still removes entries from it.
  [[maybe_unused]] static const bool registryFirst = (IEFileFormatGetInfo(0), true);
  static PluginList list;
  return list;
}

struct LibraryCloser {
  void operator()(void* handle) const {
    if (handle) ::dlclose(handle);
  }
};
using LibraryRef = std::unique_ptr<void, LibraryCloser>;

bool endsWithDll(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return tail == ".dll";
}

LibraryRef openLibrary(const std::string& name) {
  if (name.empty()) return nullptr;
  if (void* h = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL)) return LibraryRef(h);
  if (endsWithDll(name)) {
    const std::string so = name.substr(0, name.size() - 4) + ".so";
    if (void* h = ::dlopen(so.c_str(), RTLD_NOW | RTLD_LOCAL)) return LibraryRef(h);
  }
  return nullptr;
}

template <typename Proc>
bool lookUp(void* library, const char* name, Proc& out) {
  out = reinterpret_cast<Proc>(::dlsym(library, name));
  return out != nullptr;
}

bool lookUpAll(void* library, EntryPoints& e) {
  // Every look-up runs, so the record shows all that the library has.
  bool ok = lookUp(library, IEX_NAME_EXECUTEREAD, e.ExecuteRead);
  ok &= lookUp(library, IEX_NAME_EXECUTEWRITE, e.ExecuteWrite);
  ok &= lookUp(library, IEX_NAME_EXECUTETRY, e.ExecuteTry);
  ok &= lookUp(library, IEX_NAME_ADDPARAMETER, e.AddParameter);
  ok &= lookUp(library, IEX_NAME_SETCALLBACKS, e.SetCallBacks);
  ok &= lookUp(library, IEX_NAME_INITIALIZE, e.Initialize);
  ok &= lookUp(library, IEX_NAME_FINALIZE, e.Finalize);
  ok &= lookUp(library, IEX_NAME_GETINFO, e.GetInfo);
  ok &= lookUp(library, IEX_NAME_SETINFO, e.SetInfo);
  return ok;
}

// The file-name part of a path: after the last "/" or "\" (plug-in names may come in either
// form).
std::string fileNamePart(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Plug-in values may sit at any address.
std::int32_t readInt(const void* p, std::int32_t fallback = 0) {
  if (!p) return fallback;
  std::int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

std::string readText(const void* p) {
  if (!p) return {};
  const char* s = static_cast<const char*>(p);
  return std::string(s, ::strnlen(s, kMaxPluginText));
}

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

// The resolution tags of an EXIF block's first directory; per-centimetre values become dots
// per inch.
void takeExifResolution(const exif::Block& b, TIOParams& params) {
  if (b.size() < 8) return;
  const bool le = b[0] == 'I' && b[1] == 'I';
  if (!le && !(b[0] == 'M' && b[1] == 'M')) return;
  auto u16 = [&](std::size_t o) -> std::uint32_t { return le ? b[o] | (b[o + 1] << 8) : (b[o] << 8) | b[o + 1]; };
  auto u32 = [&](std::size_t o) -> std::uint32_t {
    return le ? u16(o) | (u16(o + 2) << 16) : (u16(o) << 16) | u16(o + 2);
  };
  const std::size_t ifd = u32(4);
  if (ifd > b.size() - 2) return;
  const std::size_t count = u16(ifd);
  double xres = 0, yres = 0;
  int unit = 2;  // inches unless the block says otherwise
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t e = ifd + 2 + 12 * i;
    if (e > b.size() - 12) break;
    const std::uint32_t tag = u16(e), type = u16(e + 2);
    if ((tag == 282 || tag == 283) && type == 5) {
      const std::size_t off = u32(e + 8);
      if (off > b.size() - 8) continue;
      const std::uint32_t num = u32(off), den = u32(off + 4);
      if (den) (tag == 282 ? xres : yres) = static_cast<double>(num) / den;
    } else if (tag == 296 && type == 3) {
      unit = static_cast<int>(u16(e + 8));
    }
  }
  if (unit != 2 && unit != 3) return;
  const double factor = unit == 3 ? 2.54 : 1.0;
  auto dpi = [&](double r, int& out) {
    const double v = r * factor;
    if (v >= 1 && v <= 1e6) out = static_cast<int>(std::lround(v));
  };
  dpi(xres, params.DpiX);
  dpi(yres, params.DpiY);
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
    std::string reason = e.what();
    const std::string prefix = "Cannot read file image. ";
    if (reason.compare(0, prefix.size(), prefix) == 0) reason.erase(0, prefix.size());
    if (t_nesting > 1) throw IEReadError(reason);
    throw IEReadError("the file inside it cannot be read: " + reason);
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
      takeExifResolution(params.EXIF_Data, params);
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

// ---- Write bridge ----------------------------------------------------------------------------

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

bool loadedLocked(const PluginList& list, const std::string& name) {
  const std::string part = fileNamePart(name);
  return std::any_of(list.records.begin(), list.records.end(),
                     [&](const auto& r) { return fileNamePart(r->PluginFileName) == part; });
}

}  // namespace

int IEAddExtIOPlugin(const std::string& libraryFileName) {
  PluginList& list = loadedPlugins();
  std::lock_guard<std::mutex> guard(list.registering);
  if (loadedLocked(list, libraryFileName)) return 0;

  int result = 0;
  for (int n = 0;; ++n) {
    // Each format holds its own reference to the library.
    LibraryRef library = openLibrary(libraryFileName);
    if (!library) break;
    auto record = std::make_shared<TIEIOPlugin>();
    record->UseCdecl = ::dlsym(library.get(), IEX_NAME_USECDECL) != nullptr;
    EntryPoints& set = record->UseCdecl ? record->Cdecl : record->StdCall;
    if (!lookUpAll(library.get(), set)) break;

    void* context = set.Initialize(n);
    struct Finalizer {
      const EntryPoints& e;
      void* context;
      ~Finalizer() { e.Finalize(context); }
    } finalizer{set, context};
    // A count below one would never end the loop; such a library is refused, and a huge count
    // is cut short.
    const int count = std::min(readInt(set.GetInfo(context, IEX_INFO_FORMATCOUNT)), kMaxFormatsPerLibrary);
    if (n >= count) break;

    record->PluginFileName = libraryFileName;
    record->FormatId = ioPluginFirst + static_cast<int>(list.records.size());
    record->FormatIndex = n;
    record->Capabilities = readInt(set.GetInfo(context, IEX_INFO_CAPABILITIES));

    auto info = std::make_unique<TIEFileFormatInfo>();
    info->FormatId = record->FormatId;
    info->Description = readText(set.GetInfo(context, IEX_INFO_DESCRIPTION));
    info->Extensions = readText(set.GetInfo(context, IEX_INFO_EXTENSIONS));
    info->BuiltIn = false;
    info->DialogPages = 0;
    const std::shared_ptr<const TIEIOPlugin> bound = record;
    if (record->Capabilities & IEX_CAP_READ) {
      info->ReadHandler = [bound](const TIEReadRequest& request, TIEBitmap& bitmap, TIOParams& params) {
        readBridge(*bound, request, bitmap, params);
      };
      info->ProbeHandler = [bound](const std::uint8_t* data, std::size_t size) {
        return probeBridge(*bound, data, size);
      };
    }
    if (record->Capabilities & IEX_CAP_WRITE)
      info->WriteHandler = [bound](const TIEBitmap& bitmap, TIOParams& params, std::vector<std::uint8_t>& out) {
        writeBridge(*bound, bitmap, params, out);
      };
    if (!(record->Capabilities & IEX_CAP_THREADSAFE)) record->PluginLock = std::make_unique<std::mutex>();

    list.records.push_back(record);
    record->LibraryHandle = library.release();
    IEFileFormatAdd(std::move(info));
    result = record->FormatId;
    if (n + 1 >= count) break;
  }
  return result;
}

bool IEIsExtIOPluginLoaded(const std::string& libraryFileName) {
  PluginList& list = loadedPlugins();
  std::lock_guard<std::mutex> guard(list.registering);
  return loadedLocked(list, libraryFileName);
}

int IEExtIOPluginCount() {
  PluginList& list = loadedPlugins();
  std::lock_guard<std::mutex> guard(list.registering);
  return static_cast<int>(list.records.size());
}

std::vector<TIEIOPluginInfo> IEExtIOPlugins() {
  PluginList& list = loadedPlugins();
  std::lock_guard<std::mutex> guard(list.registering);
  std::vector<TIEIOPluginInfo> out;
  for (const auto& r : list.records)
    out.push_back(
        {r->FormatId, r->FormatIndex, r->Capabilities, r->PluginFileName, r->UseCdecl, r->PluginLock != nullptr});
  return out;
}

}  // namespace pictaro
