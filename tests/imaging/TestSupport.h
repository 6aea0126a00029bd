#pragma once
// Helpers shared by the engine tests.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "imaging/IEBitmap.h"
#include "imaging/IOParams.h"
#include "imaging/ImageProc.h"
#include "imaging/io/FormatRegistry.h"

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
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& file);

// One codec's reader, called directly (no registry, no orientation or profile handling).
using Reader = void (*)(const TIEReadRequest&, TIEBitmap&, TIOParams&);

// Runs `read` over a file held in memory and returns what it decoded; the parameters it
// filled go to `paramsOut` when given.
TIEBitmap decodeWith(Reader read, const std::vector<std::uint8_t>& file, TIOParams* paramsOut = nullptr,
                     bool paramsOnly = false);
// The same with the caller's request options (box, progress, ...); its data and size are set here.
TIEBitmap decodeWith(Reader read, const std::vector<std::uint8_t>& file, TIEReadRequest request,
                     TIOParams* paramsOut = nullptr);

// The whole load path (format detection, registry, post-processing) over a file in memory.
TIEBitmap loadFromMemory(const std::vector<std::uint8_t>& file, TIOParams* paramsOut = nullptr);

// Saves a test picture converted to each of `formats` and loads it back: the writer must have
// stored exactly the picture's ie24RGB conversion.
void expectWrittenAs24Bit(const std::function<std::vector<std::uint8_t>(const TIEBitmap&)>& save,
                          std::initializer_list<TIEPixelFormat> formats);

// A well-mixed hash of a position: pseudo-random pixel values that are the same on every run.
std::uint32_t noise(int x, int y, int salt);

// Every byte of every row pseudo-random (salted by the format), a palette of 256 distinct
// colours, and with `alpha` a pseudo-random alpha channel: lossless codings must give back
// exactly this.
TIEBitmap noiseImage(TIEPixelFormat format, int width, int height, bool alpha);

// `read` must fail with IEReadError whose message contains `reason`.
void expectReadError(Reader read, const std::vector<std::uint8_t>& file, const std::string& reason);

// Every prefix of `good` shorter than `upTo` bytes must fail with IEReadError.
void expectEveryPrefixFails(Reader read, const std::vector<std::uint8_t>& good, std::size_t upTo);

// Every truncation of `good`, and `mutations` copies with three random bytes overwritten: the
// reader may decode them or raise IEReadError, but nothing else (no other exception, no crash).
void expectOnlyReadErrors(Reader read, const std::vector<std::uint8_t>& good, unsigned seed, int mutations);

// A colour in reading order, as int, so that expectations read naturally and print legibly.
struct RGB {
  int r, g, b;
  friend bool operator==(const RGB&, const RGB&) = default;
};
std::ostream& operator<<(std::ostream& os, const RGB& c);

// Pixels of ie24RGB bitmaps (stored B, G, R).
RGB pixel(const TIEBitmap& b, int x, int y);
void setPixel(TIEBitmap& b, int x, int y, RGB c);
// An ie24RGB bitmap of one colour.
TIEBitmap uniform(int w, int h, RGB c);
// One row holding the colours, doubled so that the image is large enough to record undo.
TIEBitmap rowOf(const std::vector<RGB>& colours);

// An image in a view with a processing object attached, as an operation finds them.
struct ProcFixture {
  TIEBitmapView view;
  TImageProc proc;
  explicit ProcFixture(TIEBitmap image) {
    view.Bitmap = std::move(image);
    proc.AttachedView = &view;
  }
};

}  // namespace pictaro::test
