#include "imaging/PluginLoader.h"

namespace pictaro {

int IEAddExtIOPlugin(const std::string&) { return 0; }
bool IEIsExtIOPluginLoaded(const std::string&) { return false; }
int IEExtIOPluginCount() { return 0; }

}  // namespace pictaro
