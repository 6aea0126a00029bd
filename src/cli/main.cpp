// pictaro-cli: one engine operation on one image file.
//
//   pictaro-cli INPUT OUTPUT [--select rect:L,T,R,B | --select ellipse:L,T,R,B]... OPERATION [ARG...]
//
// Exit codes: 0 done; 1 a file could not be read or written; 2 bad usage.

#include <clocale>
#include <cstdio>
#include <exception>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "files/InfoText.h"
#include "imaging/FormatRegistry.h"
#include "imaging/IEError.h"
#include "imaging/ImageIO.h"

namespace {

using namespace pictaro;

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Selection {
  bool ellipse = false;
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct Invocation {
  std::string input, output, operation;
  std::vector<Selection> selections;
  std::vector<std::string> args;
};

struct Operation {
  int argCount;
  std::function<int(const Invocation&)> run;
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

int runCopy(const Invocation& inv) {
  TImageIO io;
  TIEBitmap bitmap;
  io.LoadFromFile(inv.input, bitmap);
  io.SaveToFile(inv.output, bitmap);
  return 0;
}

int runInfo(const Invocation& inv) {
  TImageIO io;
  io.ParamsFromFile(inv.input);
  for (const std::string& line : ImageInfoValues(inv.input, io.Params)) std::cout << line << '\n';
  return 0;
}

const std::map<std::string, Operation>& operations() {
  static const std::map<std::string, Operation> ops = {
      {"Copy", {0, runCopy}},
      {"Info", {0, runInfo}},
  };
  return ops;
}

Invocation parse(int argc, char** argv) {
  if (argc < 4)
    throw UsageError("usage: pictaro-cli INPUT OUTPUT [--select rect:L,T,R,B|ellipse:L,T,R,B]... OPERATION [ARG...]");
  Invocation inv;
  inv.input = argv[1];
  inv.output = argv[2];
  int i = 3;
  while (i < argc && std::string(argv[i]) == "--select") {
    if (i + 1 >= argc) throw UsageError("--select needs a value");
    inv.selections.push_back(parseSelection(argv[i + 1]));
    i += 2;
  }
  if (i >= argc) throw UsageError("no operation given");
  inv.operation = argv[i++];
  const auto it = operations().find(inv.operation);
  if (it == operations().end()) throw UsageError("unknown operation \"" + inv.operation + "\"");
  inv.args.assign(argv + i, argv + argc);
  if (static_cast<int>(inv.args.size()) != it->second.argCount)
    throw UsageError(inv.operation + " takes " + std::to_string(it->second.argCount) + " argument(s), " +
                     std::to_string(inv.args.size()) + " given");
  return inv;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  try {
    const Invocation inv = parse(argc, argv);
    IEProgramFormatsStartup();
    return operations().at(inv.operation).run(inv);
  } catch (const UsageError& e) {
    std::cerr << "pictaro-cli: " << e.what() << '\n';
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "pictaro-cli: " << e.what() << '\n';
    return 1;
  }
}
