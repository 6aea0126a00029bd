// Broken plug-in libraries that the engine must refuse without registering anything.
//   BAD_PLUGIN_MISSING: exports eight of the nine entry points (no IEX_AddParameter).
//   BAD_PLUGIN_ZERO:    exports all nine but reports that it serves no format.

#define IEX_PLUGIN_BUILD
#include <cstdint>

#include "imaging/io/PluginContract.h"

namespace {

const std::int32_t kCapabilities = IEX_CAP_READ | IEX_CAP_WRITE;
const std::int32_t kCount = 0;
int g_context = 0;

}  // namespace

extern "C" {

void* IEX_CALL IEX_Initialize(std::int32_t) { return &g_context; }
void IEX_CALL IEX_Finalize(void*) {}
void IEX_CALL IEX_SetCallBacks(void*, IEX_ProgressCallback, IEX_ReadCallback, IEX_WriteCallback,
                               IEX_SetPositionCallback, IEX_GetPositionCallback, IEX_GetSizeCallback,
                               IEX_GetParameterCallback, IEX_SetParameterCallback, void*) {}

void* IEX_CALL IEX_GetInfo(void*, std::int32_t key) {
  switch (key) {
    case IEX_INFO_CAPABILITIES: return const_cast<std::int32_t*>(&kCapabilities);
    case IEX_INFO_DESCRIPTION: return const_cast<char*>("Broken plug-in");
    case IEX_INFO_EXTENSIONS: return const_cast<char*>("BAD");
#if defined(BAD_PLUGIN_ZERO)
    case IEX_INFO_FORMATCOUNT: return const_cast<std::int32_t*>(&kCount);
#else
    case IEX_INFO_FORMATCOUNT: {
      static const std::int32_t one = 1;
      return const_cast<std::int32_t*>(&one);
    }
#endif
    default: return nullptr;
  }
}

void IEX_CALL IEX_SetInfo(void*, std::int32_t, void*) {}
std::int32_t IEX_CALL IEX_ExecuteRead(void*, std::int32_t) { return 0; }
std::int32_t IEX_CALL IEX_ExecuteWrite(void*) { return 0; }
std::int32_t IEX_CALL IEX_ExecuteTry(void*) { return 0; }

#if !defined(BAD_PLUGIN_MISSING)
void IEX_CALL IEX_AddParameter(void) {}
#endif

}  // extern "C"
