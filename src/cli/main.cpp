// pictaro-cli: one engine operation on one image file.
//
//   pictaro-cli INPUT OUTPUT [--select rect:L,T,R,B | --select ellipse:L,T,R,B]... OPERATION [ARG...]
//
// Exit codes: 0 done; 1 a file could not be read or written; 2 bad usage.

#include <clocale>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/CliOperations.h"
#include "files/InfoText.h"
#include "imaging/ProgramFormats.h"

namespace {

using namespace pictaro;
using namespace pictaro::cli;

struct Selection {
  bool ellipse = false;
  int left = 0, top = 0, right = 0, bottom = 0;
};

Selection parseSelection(const std::string& text) {
  Selection s;
  std::string coords;
  if (text.rfind("rect:", 0) == 0) {
    coords = text.substr(5);
  } else if (text.rfind("ellipse:", 0) == 0) {
    s.ellipse = true;
    coords = text.substr(8);
  } else {
    throw UsageError("--select takes rect:L,T,R,B or ellipse:L,T,R,B, not \"" + text + "\"");
  }
  char tail = 0;
  if (std::sscanf(coords.c_str(), "%d,%d,%d,%d%c", &s.left, &s.top, &s.right, &s.bottom, &tail) != 4)
    throw UsageError("bad selection \"" + text + "\"");
  return s;
}

CliOperationTable makeTable() {
  CliOperationTable table;
  table["Copy"] = {0, [](CliContext&) {}};
  table["Info"] = {0,
                   [](CliContext& c) {
                     c.io.ParamsFromFile(c.input);
                     for (const std::string& line : ImageInfoValues(c.input, c.io.Params)) std::cout << line << '\n';
                     c.saveOutput = false;
                   },
                   false};
  addColorModeOperations(table);
  addGeometryOperations(table);
  addResampleOperations(table);
  addColorAdjustOperations(table);
  addEffectOperations(table);
  return table;
}

int run(int argc, char** argv) {
  if (argc < 4)
    throw UsageError("usage: pictaro-cli INPUT OUTPUT [--select rect:L,T,R,B|ellipse:L,T,R,B]... OPERATION [ARG...]");
  CliContext c;
  c.input = argv[1];
  c.output = argv[2];
  std::vector<Selection> selections;
  int i = 3;
  while (i < argc && std::string(argv[i]) == "--select") {
    if (i + 1 >= argc) throw UsageError("--select needs a value");
    selections.push_back(parseSelection(argv[i + 1]));
    i += 2;
  }
  if (i >= argc) throw UsageError("no operation given");
  const std::string name = argv[i++];
  const CliOperationTable table = makeTable();
  const auto it = table.find(name);
  if (it == table.end()) throw UsageError("unknown operation \"" + name + "\"");
  const CliOperation& op = it->second;
  c.args.assign(argv + i, argv + argc);
  if (static_cast<int>(c.args.size()) != op.argCount)
    throw UsageError(name + " takes " + std::to_string(op.argCount) + " argument(s), " + std::to_string(c.args.size()) +
                     " given");

  IEProgramFormatsStartup();
  c.proc.AttachedView = &c.view;
  if (op.loadsImage) {
    c.io.Params.EnableAdjustOrientation = true;  // as the program's preview loads by default
    c.io.LoadFromFile(c.input, c.view.Bitmap);
    for (const Selection& s : selections) {
      if (s.ellipse)
        c.view.SelectEllipse(s.left, s.top, s.right, s.bottom);
      else
        c.view.SelectRect(s.left, s.top, s.right, s.bottom);
    }
  }
  op.run(c);
  if (c.saveOutput) c.io.SaveToFile(c.output, c.view.Bitmap);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  try {
    return run(argc, argv);
  } catch (const UsageError& e) {
    std::cerr << "pictaro-cli: " << e.what() << '\n';
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "pictaro-cli: " << e.what() << '\n';
    return 1;
  }
}
