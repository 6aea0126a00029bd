#include "imaging/ProgramFormats.h"

#include <mutex>

#include "imaging/FormatRegistry.h"
#include "imaging/IOParams.h"
#include "imaging/PluginLoader.h"

namespace pictaro {

void IEProgramFormatsStartup() {
  static std::once_flag once;
  std::call_once(once, [] {
    IEFileFormatRemove(ioRAW);
    IEAddExtIOPlugin("dcrawlib.dll");
    IEAddExtIOPlugin("imagemagick.dll");
    IEAddExtIOPlugin("jbiglib.dll");
  });
}

}  // namespace pictaro
