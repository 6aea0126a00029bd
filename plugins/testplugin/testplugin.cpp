// A format plug-in library for the engine tests. It serves three tiny formats of its own:
//
//   0 "Test plug-in gray"    TPG      "PTP1", width, height (32-bit little-endian), 8-bit gray
//                                     rows; readable and writable.
//   1 "Test plug-in colour"  TPC;PNG  "PTP2", width, height, depth (one byte: 8 or 16), R,G,B
//                                     rows, 16-bit samples big-endian; readable and writable.
//   2 "Test plug-in wrapped" TPW      "PTP3" followed by any image file, handed back encoded;
//                                     readable only, thread-safe.
//
// Reading echoes the text parameter "TP_FLAG" into "TP_ECHO", so both parameter callbacks are
// exercised, and reports progress 0 and 100.

#define IEX_PLUGIN_BUILD
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/io/PluginContract.h"

namespace {

// kFormatCount sizes the parallel tables below. Because IEX_Initialize rejects any index outside
// 0..2, every later lookup by c->format stays in range.
constexpr int kFormatCount = 3;
// 64 << 20 = 67,108,864 bytes. readWholeStream refuses larger streams, and the limit fits in
// int32_t, so the size casts made while reading cannot overflow.
constexpr std::int32_t kMaxFileBytes = 64 << 20;
// decode rejects a width or height of 0 or above this value.
constexpr std::uint32_t kMaxSide = 65535;

const char* const kDescriptions[kFormatCount] = {"Test plug-in gray", "Test plug-in colour", "Test plug-in wrapped"};
// Format 1 gives two extensions in one semicolon-separated string.
const char* const kExtensions[kFormatCount] = {"TPG", "TPC;PNG", "TPW"};
const std::int32_t kCapabilities[kFormatCount] = {IEX_CAP_READ | IEX_CAP_WRITE, IEX_CAP_READ | IEX_CAP_WRITE,
                                                  IEX_CAP_READ | IEX_CAP_THREADSAFE};
// Each magic string has four characters plus its terminator, hence [5]; every comparison uses only
// the first 4 bytes.
const char kMagic[kFormatCount][5] = {"PTP1", "PTP2", "PTP3"};
const std::int32_t kCount = kFormatCount;
const std::int32_t kNoHostExif = 0;

// IEX_Initialize creates one Context, and IEX_Finalize deletes it; the host holds it as an opaque
// pointer in between. Every callback stays null until IEX_SetCallBacks fills it in.
struct Context {
  int format = 0;
  IEX_ProgressCallback progress = nullptr;
  IEX_ReadCallback read = nullptr;
  IEX_WriteCallback write = nullptr;
  IEX_SetPositionCallback setPosition = nullptr;
  IEX_GetPositionCallback getPosition = nullptr;
  IEX_GetSizeCallback getSize = nullptr;
  IEX_GetParameterCallback getParameter = nullptr;
  IEX_SetParameterCallback setParameter = nullptr;
  void* user = nullptr;

  // What reading found.
  std::int32_t width = 0, height = 0, pixelFormat = 0, dataLength = 0;
  // Holds the decoded samples, or the wrapped file's bytes for format 2. While it is empty,
  // IEX_GetInfo answers IEX_INFO_DATA with null.
  std::vector<std::uint8_t> data;

  // What the host handed over for writing.
  std::int32_t inWidth = 0, inHeight = 0, inPixelFormat = 0;
  // Borrowed from the host through IEX_SetInfo rather than copied, so it must stay valid until
  // IEX_ExecuteWrite has run.
  const std::uint8_t* inData = nullptr;
};

// This is an unchecked cast that lets null through, so each entry point tests the result itself.
Context* ctx(void* c) { return static_cast<Context*>(c); }

std::uint32_t le32(const std::uint8_t* p) {
  // p[3] is cast to unsigned before the 24-bit shift so that a high byte of 0x80 or more does not
  // reach the int sign bit. Example: 10 27 00 00 gives 0x2710 = 10000.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Writes the least significant byte first, the inverse of le32.
void putLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Asks for the size once and rewinds to 0, because IEX_ExecuteTry may have moved the position. It
// then loops because a single read may return fewer bytes than asked, and any read of 0 or less
// fails the whole load. An empty stream returns true with no bytes, which decode then rejects.
bool readWholeStream(Context& c, std::vector<std::uint8_t>& file) {
  const std::int32_t size = c.getSize(c.user);
  if (size < 0 || size > kMaxFileBytes) return false;
  file.resize(static_cast<std::size_t>(size));
  c.setPosition(0, c.user);
  std::size_t done = 0;
  while (done < file.size()) {
    const std::int32_t n = c.read(file.data() + done, static_cast<std::int32_t>(file.size() - done), c.user);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// True only if the host reports writing every byte.
bool writeAll(Context& c, const std::vector<std::uint8_t>& bytes) {
  return c.write(bytes.data(), static_cast<std::int32_t>(bytes.size()), c.user) ==
         static_cast<std::int32_t>(bytes.size());
}

// On any mismatch it returns early and leaves the remaining fields as they were, which is zero on
// a fresh context. Host queries then see no picture.
void decode(Context& c, const std::vector<std::uint8_t>& file, bool paramsOnly) {
  if (file.size() < 4 || std::memcmp(file.data(), kMagic[c.format], 4) != 0) return;
  // The wrapped format has no dimensions. Its payload is kept only on a full read and only if
  // something follows the magic.
  if (c.format == 2) {
    c.pixelFormat = IEX_PF_ENCODED;
    if (!paramsOnly && file.size() > 4) {
      c.data.assign(file.begin() + 4, file.end());
      c.dataLength = static_cast<std::int32_t>(c.data.size());
    }
    return;
  }
  // Format 0 has a 12-byte header: the magic plus two 32-bit sides. The colour format adds a depth
  // byte at offset 12, making 13.
  const std::size_t header = c.format == 0 ? 12 : 13;
  if (file.size() < header) return;
  const std::uint32_t w = le32(file.data() + 4), h = le32(file.data() + 8);
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return;
  std::size_t bytesPerPixel = 1;
  if (c.format == 0) {
    c.pixelFormat = IEX_PF_8G;
  } else {
    const int depth = file[12];
    if (depth != 8 && depth != 16) return;
    c.pixelFormat = depth == 8 ? IEX_PF_24RGB : IEX_PF_48RGB;
    bytesPerPixel = depth == 8 ? 3 : 6;
  }
  c.width = static_cast<std::int32_t>(w);
  c.height = static_cast<std::int32_t>(h);
  // Example: a 100 x 50 picture at 16 bits needs 100 * 50 * 6 = 30,000 bytes after the 13-byte
  // header. The product is computed in size_t, which keeps it from overflowing at the 65535 side
  // limit.
  const std::size_t need = std::size_t(w) * h * bytesPerPixel;
  // A short file still tells its size, but has nothing to show.
  if (paramsOnly || file.size() - header < need) return;
  // The file's samples are already in the contract's order (R,G,B; 16-bit big-endian).
  c.data.assign(file.begin() + static_cast<std::ptrdiff_t>(header),
                file.begin() + static_cast<std::ptrdiff_t>(header + need));
}

}  // namespace

extern "C" {

// An out-of-range index yields null, and no Context is allocated.
void* IEX_CALL IEX_Initialize(std::int32_t formatIndex) {
  if (formatIndex < 0 || formatIndex >= kFormatCount) return nullptr;
  Context* c = new Context;
  c->format = formatIndex;
  return c;
}

// Deleting null does nothing, so finalizing a failed initialization is harmless.
void IEX_CALL IEX_Finalize(void* context) { delete ctx(context); }

// Stores the callbacks together with userData, which is passed back as the last argument of every
// callback.
void IEX_CALL IEX_SetCallBacks(void* context, IEX_ProgressCallback progress, IEX_ReadCallback read,
                               IEX_WriteCallback write, IEX_SetPositionCallback setPosition,
                               IEX_GetPositionCallback getPosition, IEX_GetSizeCallback getSize,
                               IEX_GetParameterCallback getParameter, IEX_SetParameterCallback setParameter,
                               void* userData) {
  Context* c = ctx(context);
  if (!c) return;
  c->progress = progress;
  c->read = read;
  c->write = write;
  c->setPosition = setPosition;
  c->getPosition = getPosition;
  c->getSize = getSize;
  c->getParameter = getParameter;
  c->setParameter = setParameter;
  c->user = userData;
}

// Description, extensions and capabilities are looked up per format; the format count is 3 for
// every context. Width, height, pixel format and data length are pointers into the Context, so
// they stay valid only until IEX_Finalize.
void* IEX_CALL IEX_GetInfo(void* context, std::int32_t key) {
  Context* c = ctx(context);
  if (!c) return nullptr;
  switch (key) {
    case IEX_INFO_CAPABILITIES: return const_cast<std::int32_t*>(&kCapabilities[c->format]);
    case IEX_INFO_DESCRIPTION: return const_cast<char*>(kDescriptions[c->format]);
    case IEX_INFO_EXTENSIONS: return const_cast<char*>(kExtensions[c->format]);
    case IEX_INFO_FORMATCOUNT: return const_cast<std::int32_t*>(&kCount);
    case IEX_INFO_HOSTEXIF: return const_cast<std::int32_t*>(&kNoHostExif);
    case IEX_INFO_WIDTH: return &c->width;
    case IEX_INFO_HEIGHT: return &c->height;
    case IEX_INFO_PIXELFORMAT: return &c->pixelFormat;
    case IEX_INFO_DATA: return c->data.empty() ? nullptr : c->data.data();
    case IEX_INFO_DATALENGTH: return &c->dataLength;
    default: return nullptr;
  }
}

// Width, height and pixel format are copied as 4 raw bytes from the host's pointer. The data
// pointer itself is kept.
void IEX_CALL IEX_SetInfo(void* context, std::int32_t key, void* value) {
  Context* c = ctx(context);
  if (!c || !value) return;
  switch (key) {
    case IEX_INFO_WIDTH: std::memcpy(&c->inWidth, value, 4); break;
    case IEX_INFO_HEIGHT: std::memcpy(&c->inHeight, value, 4); break;
    case IEX_INFO_PIXELFORMAT: std::memcpy(&c->inPixelFormat, value, 4); break;
    case IEX_INFO_DATA: c->inData = static_cast<const std::uint8_t*>(value); break;
    default: break;
  }
}

// Order: progress 0, the flag echo, reading, decoding, then progress 100. It always returns 0, so
// the host learns what was found only through IEX_GetInfo. Any paramsOnly value other than
// IEX_READ_FULL reads parameters only.
std::int32_t IEX_CALL IEX_ExecuteRead(void* context, std::int32_t paramsOnly) {
  Context* c = ctx(context);
  if (!c || !c->read) return 0;
  c->progress(0, c->user);
  // The same buffer that getParameter fills is handed unchanged to setParameter as the echo.
  char flag[IEX_PARAMETER_BUFFER_SIZE];
  c->getParameter("TP_FLAG", flag, c->user);
  c->setParameter("TP_ECHO", flag, c->user);
  std::vector<std::uint8_t> file;
  if (readWholeStream(*c, file)) decode(*c, file, paramsOnly != IEX_READ_FULL);
  c->progress(100, c->user);
  return 0;
}

// Rewinds, then compares only the 4 magic bytes. It returns 1 on a match and 0 on a short read or
// a mismatch, so a TPW file matches whatever follows its magic.
std::int32_t IEX_CALL IEX_ExecuteTry(void* context) {
  Context* c = ctx(context);
  if (!c || !c->read) return 0;
  c->setPosition(0, c->user);
  char magic[4];
  return c->read(magic, 4, c->user) == 4 && std::memcmp(magic, kMagic[c->format], 4) == 0;
}

// Writes the magic and both sides little-endian, then the depth byte (colour format only) and the
// samples.
std::int32_t IEX_CALL IEX_ExecuteWrite(void* context) {
  Context* c = ctx(context);
  if (!c || !c->write || !c->inData || c->inWidth <= 0 || c->inHeight <= 0) return 0;
  const std::size_t w = static_cast<std::size_t>(c->inWidth), h = static_cast<std::size_t>(c->inHeight);
  std::vector<std::uint8_t> out(kMagic[c->format], kMagic[c->format] + 4);
  putLe32(out, static_cast<std::uint32_t>(w));
  putLe32(out, static_cast<std::uint32_t>(h));
  // Only three pairings are written: format 0 with IEX_PF_8G, and format 1 with 24RGB or 48RGB.
  // Format 2 always falls through to the rejecting branch.
  if (c->format == 0 && c->inPixelFormat == IEX_PF_8G) {
    out.insert(out.end(), c->inData, c->inData + w * h);
  } else if (c->format == 1 && c->inPixelFormat == IEX_PF_24RGB) {
    out.push_back(8);
    out.insert(out.end(), c->inData, c->inData + w * h * 3);
  } else if (c->format == 1 && c->inPixelFormat == IEX_PF_48RGB) {
    // Handed over in the host's byte order; stored big-endian.
    out.push_back(16);
    // The loop runs over w * h * 3 samples of 2 bytes each. Example: a host value 0x1234 is stored
    // as 0x12 then 0x34.
    for (std::size_t i = 0; i < w * h * 3; ++i) {
      std::uint16_t v;
      std::memcpy(&v, c->inData + 2 * i, 2);
      out.push_back(static_cast<std::uint8_t>(v >> 8));
      out.push_back(static_cast<std::uint8_t>(v & 0xff));
    }
  } else {
    return 0;  // a pixel format this format cannot hold: nothing written
  }
  // The result of writeAll is not checked; the function returns 0 on this path as on the others.
  writeAll(*c, out);
  return 0;
}

// Both are empty exports that do nothing when called.
void IEX_CALL IEX_AddParameter(void) {}

void IEX_CALL IEX_UseCDECL(void) {}

}  // extern "C"
