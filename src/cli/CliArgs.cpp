/*
 * Turns the textual arguments of a command-line operation into typed values. Every parser throws
 * UsageError naming the argument's 1-based position and its text. args.at throws for a missing
 * index before any parsing. CliOperation derives its argument count and usage line from its
 * whitespace-separated synopsis.
 */
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "cli/CliOperations.h"

namespace pictaro::cli {

namespace {

// Example: i = 0 and text "x" give `argument 1 "x" is not an integer`.
[[noreturn]] void bad(std::size_t i, const std::string& text, const char* what) {
  throw UsageError("argument " + std::to_string(i + 1) + " \"" + text + "\" is not " + what);
}

// strtoll skips leading whitespace, but any trailing character fails. For example, "5x" fails, and
// so does "3000000000", which exceeds the int32 range.
long long parseInteger(const std::string& text, std::size_t i) {
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) bad(i, text, "an integer");
  return v;
}

}  // namespace

int CliContext::intArg(std::size_t i) const { return static_cast<int>(parseInteger(args.at(i), i)); }

// Text that strtod reads as infinity or NaN is refused through isfinite.
double CliContext::doubleArg(std::size_t i) const {
  const std::string& text = args.at(i);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end || !std::isfinite(v)) bad(i, text, "a number");
  return v;
}

bool CliContext::boolArg(std::size_t i) const {
  const std::string& text = args.at(i);
  if (text == "0") return false;
  if (text == "1") return true;
  bad(i, text, "0 or 1");
}

// The digits are read as one hex number. The lowest byte (BB) goes first, the same order in which
// channelsArg stores its third value first.
TRGB CliContext::colorArg(std::size_t i) const {
  const std::string& text = args.at(i);
  if (text.size() != 7 || text[0] != '#') bad(i, text, "a colour #RRGGBB");
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str() + 1, &end, 16);
  if (*end) bad(i, text, "a colour #RRGGBB");
  return TRGB{static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
              static_cast<std::uint8_t>((v >> 16) & 0xFF)};
}

// Each comma-separated piece goes through parseInteger, so an empty piece such as in "1,,3" fails,
// and the error shows the piece. The count is checked after all pieces parse.
std::vector<int> CliContext::intListArg(std::size_t i, std::size_t count) const {
  const std::string& text = args.at(i);
  std::vector<int> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    out.push_back(static_cast<int>(parseInteger(text.substr(start, comma - start), i)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (out.size() != count) bad(i, text, (std::to_string(count) + " comma-separated integers").c_str());
  return out;
}

// Returns the position of the matching name. The error lists every name, separated by ", ".
int CliContext::choiceArg(std::size_t i, const std::vector<std::string>& names) const {
  for (std::size_t k = 0; k < names.size(); ++k)
    if (names[k] == args.at(i)) return static_cast<int>(k);
  std::string list;
  for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
  bad(i, args.at(i), ("one of " + list).c_str());
}

// For example, "DR DG DB" gives 3 and an empty synopsis gives 0.
std::size_t CliOperation::argCount() const {
  std::istringstream words(synopsis);
  std::size_t count = 0;
  for (std::string word; words >> word;) ++count;
  return count;
}

std::string CliOperation::usage() const {
  return "pictaro-cli INPUT OUTPUT " + name + (synopsis.empty() ? "" : " " + synopsis);
}

// Joins with "|" for usage text, unlike the ", " in choiceArg's error.
std::string choiceList(const std::vector<std::string>& names) {
  std::string list;
  for (const auto& n : names) list += (list.empty() ? "" : "|") + n;
  return list;
}

}  // namespace pictaro::cli
