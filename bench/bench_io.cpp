// Image input/output benchmarks on a 4000 x 3000 photo.
//
//   bench_io [--benchmark_*]            the photo is PICTARO_BENCH_JPEG (bench/run_io_bench.sh
//                                       makes one), else a synthetic one written to /tmp.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "imaging/ImageIO.h"

using namespace pictaro;

namespace {

// A photo-like synthetic picture, used when no real file is given.
TIEBitmap syntheticPhoto(int w, int h) {
  TIEBitmap b(w, h, ie24RGB);
  std::uint32_t seed = 12345;
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = b.Scanline(y);
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = static_cast<int>(seed >> 28) - 8;
      row[3 * x + 0] = static_cast<std::uint8_t>(std::clamp(x * 255 / w + noise, 0, 255));
      row[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(y * 255 / h + noise, 0, 255));
      row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(((x / 97 + y / 61) % 2) * 120 + 60 + noise, 0, 255));
    }
  }
  return b;
}

const std::string& photoPath() {
  static const std::string path = [] {
    if (const char* env = std::getenv("PICTARO_BENCH_JPEG")) return std::string(env);
    const std::string p = (std::filesystem::temp_directory_path() / "pictaro-bench-photo.jpg").string();
    if (!std::filesystem::exists(p)) {
      TImageIO io;
      io.Params.JPEG_Quality = 90;
      io.SaveToFile(p, syntheticPhoto(4000, 3000));
    }
    return p;
  }();
  return path;
}

const TIEBitmap& decodedPhoto() {
  static const TIEBitmap b = [] {
    TImageIO io;
    TIEBitmap out;
    io.LoadFromFile(photoPath(), out);
    return out;
  }();
  return b;
}

void setPixels(benchmark::State& state, const TIEBitmap& b) {
  state.counters["MP/s"] = benchmark::Counter(static_cast<double>(b.Width()) * b.Height() / 1e6 * state.iterations(),
                                              benchmark::Counter::kIsRate);
}

void BM_JpegFullDecode(benchmark::State& state) {
  TImageIO io;
  TIEBitmap b;
  for (auto _ : state) {
    io.LoadFromFile(photoPath(), b);
    benchmark::DoNotOptimize(b.bits());
  }
  setPixels(state, b);
}
BENCHMARK(BM_JpegFullDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_JpegThumbnail256(benchmark::State& state) {
  for (auto _ : state) {
    TIEBitmap t = IELoadThumbnail(photoPath(), 256, 256);
    benchmark::DoNotOptimize(t.bits());
  }
  setPixels(state, decodedPhoto());  // megapixels of the source
}
BENCHMARK(BM_JpegThumbnail256)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
  setPixels(state, image);
}

void BM_PngRoundTrip(benchmark::State& state) {
  roundTrip(state, "png", [](TIOParams& p) { p.PNG_Compression = 6; });
}
BENCHMARK(BM_PngRoundTrip)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
