#pragma once
// The bridge between a format plug-in and the engine: a loaded plug-in record, and the calls
// that run the plug-in's read, write and probe through the nine-function contract into
// TIEBitmap and TIOParams. The loader (PluginLoader.cpp) creates the records and registers
// handlers that call these functions; records are shared, immutable once registered, and may
// be used from any thread (a format that is not thread-safe carries a lock).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "imaging/IEBitmap.h"
#include "imaging/IOParams.h"
#include "imaging/codecs/CodecContract.h"
#include "imaging/io/PluginContract.h"

namespace pictaro::plugins {

// Texts read from a plug-in (descriptions, extension lists, parameter names and values) are
// cut here, so a missing terminating zero cannot run on through its memory.
constexpr std::size_t kMaxPluginText = 65536;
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
  ~TIEIOPlugin();  // releases the library reference
};

// Plug-in values may sit at any address.
inline std::int32_t readInt(const void* p, std::int32_t fallback = 0) {
  if (!p) return fallback;
  std::int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline std::string readText(const void* p) {
  if (!p) return {};
  const char* s = static_cast<const char*>(p);
  return std::string(s, ::strnlen(s, kMaxPluginText));
}

// A plug-in format's reader, probe and writer (the registry's handlers for it).
void readBridge(const TIEIOPlugin& record, const TIEReadRequest& request, TIEBitmap& bitmap, TIOParams& params);
bool probeBridge(const TIEIOPlugin& record, const std::uint8_t* data, std::size_t size);
void writeBridge(const TIEIOPlugin& record, const TIEBitmap& bitmap, TIOParams& params, std::vector<std::uint8_t>& out);

}  // namespace pictaro::plugins
