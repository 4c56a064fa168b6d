// Switching the shown bouquet in a large set: the shown bouquet is stored and the next one shown,
// as a click in the bouquet tree does. 100,000 services in 500 TV bouquets of 200 entries.
#include <benchmark/benchmark.h>

#include <string>

#include "BouquetRows.h"
#include "EditorHooks.h"
#include "FileSet.h"
#include "ListOptions.h"
#include "Options.h"
#include "QuietUi.h"
#include "ServicesDb.h"
#include "ShownBouquet.h"
#include "SyntheticServices.h"

namespace {

using namespace kestrova;

constexpr size_t kServices = 100000;
constexpr int32_t kBouquets = 500;

struct Lists {
    FileSetOptions fileOptions;
    ListOptions options;
    bench::QuietUi ui;
    EditorHooks hooks;
    FileSet set;
    ShownBouquet shown{fileOptions, options, ui, hooks};

    Lists() {
        static const std::string db = bench::SyntheticServicesDb(kServices, kServices / 20 + 1);
        ReadServices(db, "lamedb", set, false, fileOptions, ui);
        const auto& services = set.cdsSERV.rows();
        const size_t perBouquet = services.size() / kBouquets;
        set.cdsFTV.reserve(services.size());
        for (int32_t b = 0; b < kBouquets; ++b) {
            set.tree.tv().add("Bouquet " + std::to_string(b),
                              TListData{"userbouquet.b" + std::to_string(b) + ".tv", b, false});
            for (size_t i = 0; i < perBouquet; ++i) {
                const size_t s = static_cast<size_t>(b) * perBouquet + i;
                set.cdsFTV.append(ServiceEntry(services[s], b, static_cast<int32_t>(i)));
            }
        }
        shown.ShowDetails(set, BouquetKind::TV, 0);
    }
};

// 0: the shown bouquet is unchanged; 1: it was edited, so the store writes its rows back.
void BM_SwitchBouquet(benchmark::State& state) {
    Lists l;
    const bool edited = state.range(0) == 1;
    int32_t next = 1;
    for (auto _ : state) {
        if (edited) l.shown.markChanged();
        l.shown.StoreDetails(l.set);
        l.shown.ShowDetails(l.set, BouquetKind::TV, next);
        next = (next + 1) % kBouquets;
        benchmark::DoNotOptimize(l.shown.size());
    }
}
BENCHMARK(BM_SwitchBouquet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
