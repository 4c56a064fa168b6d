// Markers and entry names over a long bouquet: markers at each change of satellite and of package,
// and the names of every entry formatted, in a 100,000-service set with 500 TV bouquets whose
// first bouquet holds 20,000 entries. Each run starts from the bouquet as it was read.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BouquetRows.h"
#include "BouquetTreeEditor.h"
#include "EditorHooks.h"
#include "EntryNames.h"
#include "FileSet.h"
#include "ListOptions.h"
#include "ListsContext.h"
#include "Markers.h"
#include "Options.h"
#include "QuietUi.h"
#include "ServiceView.h"
#include "ServicesDb.h"
#include "ShownBouquet.h"
#include "SyntheticServices.h"

namespace {

using namespace kestrova;

// Times editing commands on one very long bouquet. LongBouquet reads the generated services, deals
// them out to the bouquets and keeps a copy of the first bouquet's rows. Before each marker or
// naming run, reset() puts those rows back with the clock stopped, so every such run starts from
// the same input. The commands reach the data through ctx, which ties the set, the lists and the
// tree editor together.
constexpr size_t kServices = 100000;
constexpr int32_t kBouquets = 500;
constexpr size_t kLongBouquet = 20000;

// Members are built in the order they are declared, so set and shown must stand before tree, and
// all of these before ctx, which is constructed from them.
struct LongBouquet {
    FileSetOptions fileOptions;
    ListOptions options;
    bench::QuietUi ui;
    EditorHooks hooks;
    FileSet set;
    ServiceView view{fileOptions, options, ui, hooks};
    ShownBouquet shown{fileOptions, options, ui, hooks};
    BouquetTreeEditor tree{set, shown, options, ui, hooks};
    ListsContext ctx{set, view, shown, tree, fileOptions, options, ui, hooks};
    std::vector<EntryRow> original;

    LongBouquet() {
        static const std::string db = bench::SyntheticServicesDb(kServices, kServices / 20 + 1);
        ReadServices(db, "lamedb", set, false, fileOptions, ui);
        const auto& services = set.cdsSERV.rows();
        // Samples every 97th service, about 1,031 of 100,000, and gives each position met there
        // one row in cdsPos; contains() keeps a repeated position from being added twice.
        for (size_t s = 0; s < services.size(); s += 97) {
            const int32_t pos = services[s].servPos;
            if (!set.cdsPos.contains(pos))
                set.cdsPos.add(PosRow{pos, FormatPosition(pos), "Sat " + FormatPosition(pos)});
        }
        // Whole division: (100,000 - 20,000) / 499 gives 160, so the later bouquets take 79,840
        // services and the last 160 services are in no bouquet. With fewer than 20,000 services
        // the unsigned subtraction would wrap.
        const size_t rest = (services.size() - kLongBouquet) / (kBouquets - 1);
        set.cdsFTV.reserve(services.size());
        size_t next = 0;
        for (int32_t b = 0; b < kBouquets; ++b) {
            set.tree.tv().add("Bouquet " + std::to_string(b),
                              TListData{"userbouquet.b" + std::to_string(b) + ".tv", b, false});
            const size_t count = b == 0 ? kLongBouquet : rest;
            for (size_t i = 0; i < count && next < services.size(); ++i, ++next) {
                EntryRow e = ServiceEntry(services[next], b, static_cast<int32_t>(i));
                // Copied before the move below, which may leave e without its contents.
                if (b == 0) original.push_back(e);
                set.cdsFTV.append(std::move(e));
            }
        }
        view.attach(set);
        tree.attach(set);
        shown.ShowDetails(set, BouquetKind::TV, 0);
    }
    // The long bouquet as read, shown again.
    void reset() {
        set.cdsFTV.replaceSet(0, original);
        shown.ShowDetails(set, BouquetKind::TV, 0);
    }
};

// The command is a template argument, so each one gets its own instance of this loop. The counter
// shows what the last run returned.
template <int (*Command)(ListsContext&)>
void RunMarkers(benchmark::State& state) {
    LongBouquet l;
    int inserted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        l.reset();
        state.ResumeTiming();
        inserted = Command(l.ctx);
        benchmark::DoNotOptimize(l.shown.size());
    }
    state.counters["markers"] = inserted;
}

void BM_MarkersPerSatellite(benchmark::State& state) {
    RunMarkers<InsertMarkersPerSatellite>(state);
}
BENCHMARK(BM_MarkersPerSatellite)->Unit(benchmark::kMillisecond);

void BM_MarkersPerPackage(benchmark::State& state) {
    RunMarkers<InsertMarkersPerPackage>(state);
}
BENCHMARK(BM_MarkersPerPackage)->Unit(benchmark::kMillisecond);

void BM_FormatNames(benchmark::State& state) {
    LongBouquet l;
    const std::vector<std::string> words{" HD ",  " SD ",  " TV ",  "ARD",  "ZDF",
                                         " BBC ", " RTL ", " UHD ", " FM ", "(CH)"};
    int changed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        l.reset();
        // Selected after the reset, so that the selection is made on the rows just shown.
        l.shown.selectAll();
        state.ResumeTiming();
        changed = FormatEntryNames(l.ctx, words);
        benchmark::DoNotOptimize(l.shown.size());
    }
    state.counters["renamed"] = changed;
}
BENCHMARK(BM_FormatNames)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The store that ends each of the commands above, alone: the 20,000 rows written back.
void BM_StoreLongBouquet(benchmark::State& state) {
    LongBouquet l;
    for (auto _ : state) {
        // Marked in every run, so each store starts from a bouquet marked as changed; the mark is
        // part of the time.
        l.shown.markChanged();
        l.shown.StoreDetails(l.set);
        benchmark::DoNotOptimize(l.set.cdsFTV.size());
    }
}
BENCHMARK(BM_StoreLongBouquet)->Unit(benchmark::kMillisecond);

}  // namespace
