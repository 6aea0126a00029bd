#pragma once
// Helpers shared by the engine tests.

#include <filesystem>
#include <string>

#include "imaging/IEBitmap.h"

namespace pictaro::test {

// A fresh empty folder under the system's temporary folder, removed when the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return m_path; }
  std::string file(const std::string& name) const { return (m_path / name).string(); }

 private:
  std::filesystem::path m_path;
};

// A deterministic ie24RGB test picture: gradients with some structure, so flips, crops and
// codecs show.
TIEBitmap makeTestImage(int width, int height, TIEPixelFormat format = ie24RGB);

// The folder of the checked-in test files.
std::filesystem::path dataDir();

// Largest difference of any channel between two bitmaps of the same size, both compared as
// ie24RGB (alpha ignored); -1 when the sizes differ.
int maxChannelDifference(const TIEBitmap& a, const TIEBitmap& b);

// Writes a bitmap as a binary PPM next to the test's working folder (for looking at failures).
void dumpForInspection(const TIEBitmap& bitmap, const std::string& name);

void writeBytes(const std::string& fileName, const std::string& bytes);
std::string readBytes(const std::string& fileName);

}  // namespace pictaro::test
