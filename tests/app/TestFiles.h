/*
 * Reads and writes whole files as byte strings in binary mode, so a test can set up or check a
 * file on disk in one call; writeFile first creates missing parent folders.
 */
#pragma once
// Whole-file reads and writes for the program-layer tests.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace pictaro::test {

inline void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

inline std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace pictaro::test
