// Rotate 90 + Save of a 12-megapixel JPEG through the editing commands the window uses
// (TEditSession over a window-less host): the lossless path, which turns the file's DCT blocks,
// beside decode-rotate-encode, the path every other edit takes. Loading is not timed; the rotation
// and the save are, as a person waits for them. Counters: the saved file's size against the
// original's, in percent.
//
// The photo: PICTARO_BENCH_JPEG, else the shared corpus's first photo (/tmp/corpus/jpeg).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "BenchEditHost.h"
#include "editing/EditSession.h"

using namespace pictaro;
namespace fs = std::filesystem;

namespace {

std::string sourcePhoto() {
  if (const char* p = std::getenv("PICTARO_BENCH_JPEG")) return p;
  return "/tmp/corpus/jpeg/img_0001.jpg";
}

void rotateAndSave(benchmark::State& state, bool lossless) {
  const std::string source = sourcePhoto();
  if (!fs::exists(source)) {
    state.SkipWithError(("no photo at " + source + " (make the corpus or set PICTARO_BENCH_JPEG)").c_str());
    return;
  }
  const fs::path work = fs::temp_directory_path() / "pictaro-bench-lossless";
  fs::create_directories(work);
  const std::string file = (work / "photo.jpg").string();
  const double before = static_cast<double>(fs::file_size(source));
  double after = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(source, file, fs::copy_options::overwrite_existing);
    bench::BenchHost host;
    host.files = {file};
    TEditSession session(host);
    host.io.Params.EnableAdjustOrientation = true;  // as the window loads
    host.io.LoadFromFile(file, host.view.Bitmap);
    // Told of the load, the session may turn the file's blocks; untold, it encodes the preview.
    if (lossless) session.previewLoadedFromFile();
    state.ResumeTiming();
    session.rotate(90);
    session.save();
    state.PauseTiming();
    after = static_cast<double>(fs::file_size(file));
    state.ResumeTiming();
  }
  state.counters["size_%"] = 100.0 * after / before;
  fs::remove_all(work);
}

void BM_Rotate90Save_Lossless(benchmark::State& state) { rotateAndSave(state, true); }
void BM_Rotate90Save_DecodeRotateEncode(benchmark::State& state) { rotateAndSave(state, false); }

}  // namespace

BENCHMARK(BM_Rotate90Save_Lossless)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Rotate90Save_DecodeRotateEncode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

BENCHMARK_MAIN();
