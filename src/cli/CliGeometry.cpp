#include "cli/CliOperations.h"

namespace pictaro::cli {

void addGeometryOperations(CliOperationTable&) {}

}  // namespace pictaro::cli
