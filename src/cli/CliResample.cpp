/*
 * Adds the Resample row, whose filter names come from the engine itself, so the table offers each
 * filter up to kResampleFilterCount.
 */
#include <string>
#include <vector>

#include "cli/CliOperations.h"
#include "imaging/ops/Resample.h"

namespace pictaro::cli {

namespace {

std::vector<std::string> filterNames() {
  std::vector<std::string> names;
  // Index f is the filter's enumeration value, so the index choiceArg returns can be cast straight
  // back.
  for (int f = 0; f < kResampleFilterCount; ++f)
    names.emplace_back(IEResampleFilterName(static_cast<TResampleFilter>(f)));
  return names;
}

}  // namespace

CliOperationRows resampleOperations() {
  std::string filters;
  // The description lists the names joined by ", ", while the synopsis keeps the single word
  // FILTER.
  for (const std::string& name : filterNames()) filters += (filters.empty() ? "" : ", ") + name;
  return {
      {"Resample", "W H FILTER",
       "resizes to W x H pixels (a side of -1 keeps the aspect ratio, 0 keeps that side); FILTER one of " + filters,
       [](CliContext& c) {
         const int width = c.intArg(0), height = c.intArg(1);
         Resample(c.proc, width, height, static_cast<TResampleFilter>(c.choiceArg(2, filterNames())));
       }},
  };
}

}  // namespace pictaro::cli
