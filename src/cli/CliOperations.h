#pragma once
// The operations pictaro-cli offers. Each family of operations lists its rows in its own source
// file, beside the code they run; the tool's table is the union of those lists, and both the
// argument check and `--help` read it, so an operation's usage cannot drift from its code.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/ImageProc.h"
#include "imaging/io/ImageIO.h"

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

// One row of the table. `synopsis` names the arguments, one word each (no spaces inside a word:
// the word count is the number of arguments the operation takes); `description` is one line.
struct CliOperation {
  std::string name;
  std::string synopsis;
  std::string description;
  std::function<void(CliContext&)> run;
  bool loadsImage = true;  // false: the operation reads INPUT itself

  std::size_t argCount() const;
  // "pictaro-cli INPUT OUTPUT <name> <synopsis>", the line a refusal of this operation shows.
  std::string usage() const;
};

using CliOperationRows = std::vector<CliOperation>;

// Each family's rows, in the order --help lists them (one source file each).
CliOperationRows fileOperations();  // main.cpp: load, save, information
CliOperationRows geometryOperations();
CliOperationRows resampleOperations();
CliOperationRows colorModeOperations();
CliOperationRows colorAdjustOperations();
CliOperationRows effectOperations();

// "a|b|c": the choices of an argument as a synopsis word shows them.
std::string choiceList(const std::vector<std::string>& names);

}  // namespace pictaro::cli
