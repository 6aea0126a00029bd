#include "cli/CliOperations.h"

namespace pictaro::cli {

void addColorAdjustOperations(CliOperationTable&) {}

}  // namespace pictaro::cli
