#pragma once
// The program's own version text, as the window title shows it after "Pictaro ".

#include <QString>

namespace pictaro {

// The version set in the build (for example "2.0.14.14"); empty when the build set none.
QString GetFileVersionInfoMy();

}  // namespace pictaro
