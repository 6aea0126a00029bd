#pragma once
// The operations pictaro-cli offers, one table filled by each family of operations.

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/ImageIO.h"
#include "imaging/ImageProc.h"

namespace pictaro::cli {

// Bad usage: exit code 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What an operation works with: the input loaded as the program's preview loads it (turned
// upright by its EXIF orientation), in a window-less view holding the --select regions, and a
// processing object set up as the main window's (undo on, one level).
struct CliContext {
  std::string input;
  std::string output;
  std::vector<std::string> args;
  TImageIO io;
  TIEBitmapView view;
  TImageProc proc;
  bool saveOutput = true;  // write view.Bitmap to OUTPUT afterwards

  // Arguments by position; malformed ones raise UsageError naming the argument.
  int intArg(std::size_t i) const;
  double doubleArg(std::size_t i) const;
  bool boolArg(std::size_t i) const;                                    // 0 or 1
  TRGB colorArg(std::size_t i) const;                                   // #RRGGBB
  std::vector<int> intListArg(std::size_t i, std::size_t count) const;  // "a,b,c"
  // One of `names`; returns its index.
  int choiceArg(std::size_t i, const std::vector<std::string>& names) const;
};

struct CliOperation {
  int argCount = 0;
  std::function<void(CliContext&)> run;
  bool loadsImage = true;  // false: the operation reads INPUT itself
};

using CliOperationTable = std::map<std::string, CliOperation>;

// Each family adds its operations (one source file each).
void addColorModeOperations(CliOperationTable& table);
void addGeometryOperations(CliOperationTable& table);
void addResampleOperations(CliOperationTable& table);
void addColorAdjustOperations(CliOperationTable& table);
void addEffectOperations(CliOperationTable& table);

}  // namespace pictaro::cli
