// Picons: the stems of 100,000 generated services, scaling a 1,000 x 600 picture to the largest
// picon size, packing a folder of 10,000 small pictures into the archive (on the worker, as the
// command does), and one frame of a contents list showing cached picons.
#if __has_include("Picons.h")

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "FileSet.h"
#include "Options.h"
#include "Picons.h"
#include "QuietUi.h"
#include "ServicesDb.h"
#include "SyntheticServices.h"

namespace {

using namespace kestrova;
namespace fs = std::filesystem;

// Times three separate picon steps: making stems, scaling one picture and packing a folder. Each
// benchmark prepares its input before its loop, so only the step itself is timed. The service set
// is static and is read once, even if the library calls the function again to settle the number of
// runs. The random inputs use fixed seeds, so they are the same from one start to the next.
void BM_PiconStems(benchmark::State& state) {
    static FileSet set = [] {
        FileSet s;
        FileSetOptions options;
        bench::QuietUi ui;
        ReadServices(bench::SyntheticServicesDb(100000, 5001), "lamedb", s, false, options, ui);
        return s;
    }();
    for (auto _ : state) {
        size_t bytes = 0;
        for (const ServiceRow& r : set.cdsSERV.rows())
            bytes += PiconStem(ServiceKey{r.servSID, r.servUniq, r.servTSID, r.servNID, r.servType}).size();
        // The summed lengths give every stem a use, so the compiler can't drop the calls.
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["services"] = static_cast<double>(set.cdsSERV.size());
}
BENCHMARK(BM_PiconStems)->Unit(benchmark::kMillisecond);

RgbaPicture NoisePicture(int w, int h) {
    RgbaPicture p;
    p.width = w;
    p.height = h;
    // Four bytes a pixel: 1,000 x 600 needs 2,400,000. The factors are widened before they are
    // multiplied, so the product isn't computed in int.
    p.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    std::mt19937 rnd(5);
    for (auto& b : p.pixels)
        b = static_cast<uint8_t>(rnd());
    return p;
}

void BM_PiconScale(benchmark::State& state) {
    const RgbaPicture picture = NoisePicture(1000, 600);
    const PiconSize size = PiconSizeFor(0);  // the largest
    for (auto _ : state)
        benchmark::DoNotOptimize(ResampleLanczos3(picture, size.width, size.height));
}
BENCHMARK(BM_PiconScale)->Unit(benchmark::kMillisecond);

void BM_PackPicons(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / ("kestrova-bench-picons-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::mt19937 rnd(9);
    std::string bytes(1500, '\0');
    for (int i = 0; i < 10000; ++i) {
        // Values run from 0 to 63, so each byte carries 6 random bits out of 8, and 1,500 bytes
        // can shrink to about 1,125 at best. The files have picon names but hold no real image.
        for (char& c : bytes)
            c = static_cast<char>(rnd() % 64);  // compressible, like real logos
        std::FILE* f =
            std::fopen((folder / ("1_0_1_" + std::to_string(i) + "_1_1_C00000_0_0_0.png")).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    for (auto _ : state) {
        auto progress = std::make_shared<PackProgress>();
        auto job = StartPackPicons(folder, progress);
        // get() waits for the worker, so the wall time covers the whole pack. The library's CPU
        // time counts only this thread, which mostly waits.
        const PackResult r = job.get();
        if (!r.ok) state.SkipWithError(r.error.c_str());
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_PackPicons)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

#endif
