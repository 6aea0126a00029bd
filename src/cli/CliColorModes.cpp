#include "cli/CliOperations.h"

namespace pictaro::cli {

void addColorModeOperations(CliOperationTable&) {}

}  // namespace pictaro::cli
