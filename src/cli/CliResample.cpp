#include "cli/CliOperations.h"

namespace pictaro::cli {

void addResampleOperations(CliOperationTable&) {}

}  // namespace pictaro::cli
