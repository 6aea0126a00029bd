#include "cli/CliOperations.h"

namespace pictaro::cli {

void addEffectOperations(CliOperationTable&) {}

}  // namespace pictaro::cli
