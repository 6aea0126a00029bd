#include "imaging/io/PluginLoader.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>

#include "imaging/IOParams.h"
#include "imaging/io/FormatRegistry.h"
#include "imaging/io/PluginBridge.h"
#include "imaging/io/PluginContract.h"

// Where a library is looked for: dlopen with the name exactly as given, then, when that fails
// and the name ends in ".dll", with ".so" in its place. A name without a folder goes through the
// system's own search (LD_LIBRARY_PATH, the program's RUNPATH, the loader cache, the system
// library folders); nothing else is tried, so installing a plug-in means putting it where that
// search finds it, or giving a full path.

namespace pictaro {

using plugins::EntryPoints;
using plugins::readInt;
using plugins::readText;
using plugins::TIEIOPlugin;

namespace {

// A library reporting more formats than this is taken at its first this-many; the registry
// would be useless long before, and a hostile count must not keep the loop going.
constexpr int kMaxFormatsPerLibrary = 256;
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
        plugins::readBridge(*bound, request, bitmap, params);
      };
      info->ProbeHandler = [bound](const std::uint8_t* data, std::size_t size) {
        return plugins::probeBridge(*bound, data, size);
      };
    }
    if (record->Capabilities & IEX_CAP_WRITE)
      info->WriteHandler = [bound](const TIEBitmap& bitmap, TIOParams& params, std::vector<std::uint8_t>& out) {
        plugins::writeBridge(*bound, bitmap, params, out);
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
