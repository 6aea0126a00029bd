/*
 * Sets up the program's formats once per process: drops the ioRAW registry entry, then registers
 * three plug-in libraries, ignoring any that registers nothing.
 */
#include "imaging/io/ProgramFormats.h"

#include <mutex>

#include "imaging/IOParams.h"
#include "imaging/io/FormatRegistry.h"
#include "imaging/io/PluginLoader.h"

namespace pictaro {

void IEProgramFormatsStartup() {
  static std::once_flag once;
  std::call_once(once, [] {
    IEFileFormatRemove(ioRAW);
    // When the ".dll" name fails to load, the loader retries it with ".so".
    IEAddExtIOPlugin("dcrawlib.dll");
    IEAddExtIOPlugin("imagemagick.dll");
    IEAddExtIOPlugin("jbiglib.dll");
  });
}

}  // namespace pictaro
