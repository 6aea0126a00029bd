#include "shell/Version.h"

// One source of truth: the version of the CMake project, compiled in.
#ifndef PICTARO_VERSION
#define PICTARO_VERSION ""
#endif

namespace pictaro {

QString GetFileVersionInfoMy() { return QStringLiteral(PICTARO_VERSION); }

}  // namespace pictaro
