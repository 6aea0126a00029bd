#include <string>
#include <vector>

#include "cli/CliOperations.h"
#include "imaging/ops/Resample.h"

namespace pictaro::cli {

void addResampleOperations(CliOperationTable& table) {
  table["Resample"] = {3, [](CliContext& c) {
                         std::vector<std::string> names;
                         for (int f = 0; f < kResampleFilterCount; ++f)
                           names.emplace_back(IEResampleFilterName(static_cast<TResampleFilter>(f)));
                         const int width = c.intArg(0), height = c.intArg(1);
                         Resample(c.proc, width, height, static_cast<TResampleFilter>(c.choiceArg(2, names)));
                       }};
}

}  // namespace pictaro::cli
