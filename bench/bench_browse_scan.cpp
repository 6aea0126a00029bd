// Folder scan and sort of a large folder: 10,000 empty files with image extensions (and a few
// others the scan must skip), generated once under the temporary folder and kept for later runs.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "browse/FolderScan.h"
#include "browse/SortFileList.h"

namespace {

constexpr int kImageFiles = 10000;

const std::string& benchFolder() {
  static const std::string folder = [] {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "pictaro-bench-browse-10000";
    const fs::path done = dir / ".complete";
    if (!fs::exists(done)) {
      fs::remove_all(dir);
      fs::create_directories(dir);
      const char* extensions[] = {".jpg", ".JPG", ".png", ".tif", ".gif", ".bmp", ".jpeg", ".pcx"};
      for (int i = 0; i < kImageFiles; ++i) {
        char name[64];
        // Names that are not already in order, in both cases.
        std::snprintf(name, sizeof name, "%s%05d%s", (i % 3) ? "img_" : "IMG_", (i * 7919) % kImageFiles,
                      extensions[i % 8]);
        std::ofstream(dir / name).close();
      }
      for (int i = 0; i < 200; ++i) std::ofstream(dir / ("notes" + std::to_string(i) + ".txt")).close();
      std::ofstream(done).close();
    }
    return dir.string() + "/";
  }();
  return folder;
}

void BM_Scan(benchmark::State& state) {
  const std::string& folder = benchFolder();
  for (auto _ : state) benchmark::DoNotOptimize(pictaro::scanFolder(folder));
}

void BM_Sort(benchmark::State& state) {
  const std::vector<std::string> scanned = pictaro::scanFolder(benchFolder());
  for (auto _ : state) {
    std::vector<std::string> list = scanned;
    pictaro::SortFileList(list, static_cast<int>(state.range(0)), false);
    benchmark::DoNotOptimize(list.data());
  }
}

// What a folder change costs before the grid is filled.
void BM_ScanAndSort(benchmark::State& state) {
  const std::string& folder = benchFolder();
  for (auto _ : state) {
    std::vector<std::string> list = pictaro::scanFolder(folder);
    pictaro::SortFileList(list, static_cast<int>(state.range(0)), false);
    benchmark::DoNotOptimize(list.data());
  }
  state.SetItemsProcessed(state.iterations() * kImageFiles);
}

// Modes: 1 name, 2 type, 3 date, 4 size.
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanAndSort)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
