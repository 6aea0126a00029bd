// pictaro-cli: one engine operation on one image file.
//
//   pictaro-cli INPUT OUTPUT [--select rect:L,T,R,B | --select ellipse:L,T,R,B]... OPERATION [ARG...]
//   pictaro-cli --help           the operations, their arguments and what each does
//
// Exit codes: 0 done; 1 a file could not be read or written; 2 bad usage.
//
// With PICTARO_CLI_TIMING set in the environment, one more line on standard error gives the
// operation's own wall and processor seconds, the file's reading and writing left out:
// "operation_seconds S cpu_seconds C" (for the benchmarks that compare the window with the tool).

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/CliOperations.h"
#include "files/InfoText.h"
#include "imaging/io/ProgramFormats.h"

namespace {

using namespace pictaro;
using namespace pictaro::cli;

struct Selection {
  bool ellipse = false;
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Accepts only the prefixes rect: or ellipse: (tested with rfind at position 0), followed by four
// comma-separated integers.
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
  // sscanf returns 4 only when exactly four numbers match and nothing follows. "rect:1,2,3,4"
  // gives 4, "rect:1,2,3,4x" fills tail and gives 5, and "rect:1,2,3" gives 3; the last two are
  // refused.
  if (std::sscanf(coords.c_str(), "%d,%d,%d,%d%c", &s.left, &s.top, &s.right, &s.bottom, &tail) != 4)
    throw UsageError("bad selection \"" + text + "\"");
  return s;
}

// Processor seconds of the process so far, user and system.
double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // tv_usec counts microseconds, so 2 s and 500000 us give 2.5.
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return s(u.ru_utime) + s(u.ru_stime);
}

const char* const kSynopsis = "pictaro-cli INPUT OUTPUT [--select rect:L,T,R,B|ellipse:L,T,R,B]... OPERATION [ARG...]";

// Families are appended in the order --help lists them. If two rows shared a name, run would find
// only the first.
CliOperationRows makeTable() {
  CliOperationRows table;
  for (auto family : {fileOperations, geometryOperations, resampleOperations, colorModeOperations,
                      colorAdjustOperations, effectOperations}) {
    CliOperationRows rows = family();
    table.insert(table.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  }
  return table;
}

// Wraps at word boundaries so that a long description stays readable in a terminal.
void printWrapped(const std::string& text, const std::string& indent) {
  constexpr std::size_t kWidth = 100;
  std::string line = indent;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    // A line breaks only when it already holds a word and the next word would pass 100 characters.
    // A word longer than that stands alone on its own line.
    if (line.size() > indent.size() && line.size() + 1 + word.size() > kWidth) {
      std::cout << line << '\n';
      line = indent;
    }
    line += (line.size() > indent.size() ? " " : "") + word;
    // After the last word, end is text.size(), so start moves past the end and the loop stops.
    start = end + 1;
  }
  std::cout << line << '\n';
}

void printHelp(const CliOperationRows& table) {
  std::cout << "usage: " << kSynopsis << "\n"
            << "       pictaro-cli --help\n\n"
            << "Reads INPUT, applies one operation as the program does, and writes OUTPUT in the format its\n"
            << "extension names. The colour and effect operations act on the selection's bounding box and\n"
            << "change the selected pixels only; without --select they act on the whole picture.\n\n"
            << "Selections (right and bottom exclusive; several --select options add up):\n"
            << "  --select rect:L,T,R,B      the rectangle\n"
            << "  --select ellipse:L,T,R,B   the ellipse inside the rectangle\n\n"
            << "Exit codes: 0 done; 1 a file could not be read or written; 2 bad usage.\n\n"
            << "Operations:\n";
  for (const CliOperation& op : table) {
    // An operation without arguments prints its name with no trailing space.
    std::cout << "  " << op.name << (op.synopsis.empty() ? "" : " ") << op.synopsis << "\n";
    printWrapped(op.description, "      ");
  }
}

int run(int argc, char** argv) {
  const CliOperationRows table = makeTable();
  // Help is shown only when it is the sole argument; anywhere else, --help is an ordinary word.
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    printHelp(table);
    return 0;
  }
  // Anything short of INPUT, OUTPUT and an operation name is refused before anything else happens.
  if (argc < 4) throw UsageError(std::string("usage: ") + kSynopsis);
  CliContext c;
  c.input = argv[1];
  c.output = argv[2];
  std::vector<Selection> selections;
  int i = 3;
  // --select options are read only between OUTPUT and the operation's name; after the name they
  // count as the operation's arguments.
  while (i < argc && std::string(argv[i]) == "--select") {
    if (i + 1 >= argc) throw UsageError("--select needs a value");
    selections.push_back(parseSelection(argv[i + 1]));
    i += 2;
  }
  if (i >= argc) throw UsageError("no operation given");
  const std::string name = argv[i++];
  const auto it = std::find_if(table.begin(), table.end(), [&](const CliOperation& op) { return op.name == name; });
  if (it == table.end())
    throw UsageError("unknown operation \"" + name + "\" (pictaro-cli --help lists the operations)");
  const CliOperation& op = *it;
  c.args.assign(argv + i, argv + argc);
  // The argument count is checked before any file is read, so bad usage neither loads INPUT nor
  // writes OUTPUT.
  if (c.args.size() != op.argCount())
    throw UsageError(name + " takes " + std::to_string(op.argCount()) + " argument(s), " +
                     std::to_string(c.args.size()) + " given; usage: " + op.usage());

  IEProgramFormatsStartup();
  // The processing object works on the view, so it is attached before the operation runs.
  c.proc.AttachedView = &c.view;
  // An operation that reads INPUT itself gets neither the picture nor the --select regions.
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
  // Timing starts after loading and ends before saving, so only op.run is measured.
  const auto wall0 = std::chrono::steady_clock::now();
  const double cpu0 = cpuSeconds();
  try {
    op.run(c);
  } catch (const UsageError& e) {
    // Argument errors raised inside run are rethrown with the operation's usage line appended,
    // still as UsageError, so main returns 2.
    throw UsageError(std::string(e.what()) + "; usage: " + op.usage());
  }
  if (std::getenv("PICTARO_CLI_TIMING")) {
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wall0;
    std::fprintf(stderr, "operation_seconds %.6f cpu_seconds %.6f\n", wall.count(), cpuSeconds() - cpu0);
  }
  if (c.saveOutput) c.io.SaveToFile(c.output, c.view.Bitmap);
  return 0;
}

}  // namespace

namespace pictaro::cli {

// Copy runs nothing, so OUTPUT receives the loaded picture in the format its extension names.
CliOperationRows fileOperations() {
  return {
      {"Copy", "", "loads INPUT and saves it as OUTPUT", [](CliContext&) {}},
      {"Info", "", "prints the information dialog's eight values, one per line; OUTPUT is not written",
       [](CliContext& c) {
         // Info only reads the file's parameters, since its row sets loadsImage to false.
         c.io.ParamsFromFile(c.input);
         for (const std::string& line : ImageInfoValues(c.input, c.io.Params)) std::cout << line << '\n';
         // Clearing saveOutput keeps run from writing OUTPUT after this operation.
         c.saveOutput = false;
       },
       false},
  };
}

}  // namespace pictaro::cli

int main(int argc, char** argv) {
  // Takes the locale from the environment before any parsing or output.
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
