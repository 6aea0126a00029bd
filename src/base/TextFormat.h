#pragma once
// Texts that several subsystems show the same way. No Qt: the engine's tool shows them too.

#include <cstdint>
#include <string>

namespace pictaro {

// "n bytes"; above 1024 "x.xx KB"; above 1048576 "x.xx MB" (the user locale's decimal separator).
// The status bar, the move/copy replace question and the information summary all use it.
std::string FormatFileSize(std::int64_t bytes);

}  // namespace pictaro
