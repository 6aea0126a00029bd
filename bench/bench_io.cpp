// Image input/output benchmarks on a 4000 x 3000 photo.
//
//   bench_io [--benchmark_*]            the photo is PICTARO_BENCH_JPEG (bench/run_io_bench.sh
//                                       makes one), else a synthetic one written to /tmp.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "BenchSupport.h"
#include "imaging/io/ImageIO.h"

using namespace pictaro;
using bench::setMegapixelRate;

namespace {

// Computed once per process: PICTARO_BENCH_JPEG is taken as given, otherwise a synthetic photo is
// saved to the temp directory at JPEG quality 90 only when no file of that name exists yet, so a
// file left from an earlier run is reused.
const std::string& photoPath() {
  static const std::string path = [] {
    if (const char* env = std::getenv("PICTARO_BENCH_JPEG")) return std::string(env);
    const std::string p = (std::filesystem::temp_directory_path() / "pictaro-bench-photo.jpg").string();
    if (!std::filesystem::exists(p)) {
      TImageIO io;
      io.Params.JPEG_Quality = 90;
      io.SaveToFile(p, bench::makePhoto(bench::kPhotoWidth, bench::kPhotoHeight));
    }
    return p;
  }();
  return path;
}

// Decoded once and shared by reference, so the benchmarks that need pixels or a megapixel count
// pay for the load outside their timing.
const TIEBitmap& decodedPhoto() {
  static const TIEBitmap b = [] {
    TImageIO io;
    TIEBitmap out;
    io.LoadFromFile(photoPath(), out);
    return out;
  }();
  return b;
}

void BM_JpegFullDecode(benchmark::State& state) {
  TImageIO io;
  TIEBitmap b;
  // The bitmap is reused across iterations, and the rate afterwards is taken from the last decode.
  for (auto _ : state) {
    io.LoadFromFile(photoPath(), b);
    benchmark::DoNotOptimize(b.bits());
  }
  setMegapixelRate(state, b);
}
BENCHMARK(BM_JpegFullDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_JpegThumbnail256(benchmark::State& state) {
  for (auto _ : state) {
    TIEBitmap t = IELoadThumbnail(photoPath(), 256, 256);
    benchmark::DoNotOptimize(t.bits());
  }
  setMegapixelRate(state, decodedPhoto());  // megapixels of the source
}
BENCHMARK(BM_JpegThumbnail256)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Codec options are set once before the loop; each iteration saves to and reloads the same
// temporary file, whose size after the last save becomes the label before the file is deleted.
void roundTrip(benchmark::State& state, const char* ext, std::function<void(TIOParams&)> options) {
  const TIEBitmap& image = decodedPhoto();
  const std::string file = (std::filesystem::temp_directory_path() / (std::string("pictaro-bench-rt.") + ext)).string();
  TImageIO io;
  options(io.Params);
  TIEBitmap back;
  for (auto _ : state) {
    io.SaveToFile(file, image);
    io.LoadFromFile(file, back);
    benchmark::DoNotOptimize(back.bits());
  }
  state.SetLabel(std::to_string(std::filesystem::file_size(file)) + " bytes");
  std::filesystem::remove(file);
  setMegapixelRate(state, image);
}

void BM_PngRoundTrip(benchmark::State& state) {
  roundTrip(state, "png", [](TIOParams& p) { p.PNG_Compression = 6; });
}
BENCHMARK(BM_PngRoundTrip)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Shares the .tif file name with the uncompressed round trip; each run removes it at its end.
void BM_TiffLzwRoundTrip(benchmark::State& state) {
  roundTrip(state, "tif", [](TIOParams& p) { p.TIFF_Compression = ioTIFF_LZW; });
}
BENCHMARK(BM_TiffLzwRoundTrip)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_TiffUncompressedRoundTrip(benchmark::State& state) {
  roundTrip(state, "tif", [](TIOParams& p) { p.TIFF_Compression = ioTIFF_UNCOMPRESSED; });
}
BENCHMARK(BM_TiffUncompressedRoundTrip)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
