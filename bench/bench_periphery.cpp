// The bouquet clean-up, the satellite-prefix split, the version switch with its save and the
// services-list hint over 100,000 generated services in 500 user bouquets plus 200 provider
// bouquets as a receiver's scan makes them. Saves go to tmpfs with durable writes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BouquetCleanUp.h"
#include "BouquetTreeEditor.h"
#include "EditorHooks.h"
#include "FileSet.h"
#include "ListOptions.h"
#include "ListsContext.h"
#include "Options.h"
#include "QuietUi.h"
#include "RichHints.h"
#include "ScanBouquets.h"
#include "ServiceView.h"
#include "ServicesDb.h"
#include "SetSession.h"
#include "ShownBouquet.h"
#include "SyntheticServices.h"
#include "VersionSwitch.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrova;
using bench::QuietUi;

// Times whole-set commands and saves on two kinds of fixture. Editor holds a set in memory with
// its lists and tree; commands that change it get a new Editor for each run, while the hint
// benchmark reads from a single one. SavedSet holds a session over a real folder and is kept for
// all the runs of a save benchmark. Both fixtures start from the text that Database() returns.
constexpr size_t kServices = 100000;
constexpr size_t kUserBouquets = 500;
constexpr size_t kEmptyBouquets = 50;
constexpr size_t kProviderBouquets = 200;

// The text is generated on the first call and then shared by reference. Both fixtures ask for it
// while they are being built, so generating it stays out of the timings.
const std::string& Database() {
    static const std::string db = bench::SyntheticServicesDb(kServices, kServices / 20 + 1);
    return db;
}

struct Editor {
    FileSetOptions fileOptions;
    ListOptions options;
    QuietUi ui;
    EditorHooks hooks;
    FileSet set;
    ServiceView view{fileOptions, options, ui, hooks};
    ShownBouquet shown{fileOptions, options, ui, hooks};
    BouquetTreeEditor tree{set, shown, options, ui, hooks};
    ListsContext ctx{set, view, shown, tree, fileOptions, options, ui, hooks};

    explicit Editor(size_t emptyBouquets) {
        options.ShowResultMsg = false;
        set.SettingsVersion = 2;
        ReadServices(Database(), "lamedb", set, false, fileOptions, ui);
        bench::AddUserBouquets(set, kUserBouquets, emptyBouquets);
        bench::AddScanProviderBouquets(set, kProviderBouquets);
        view.attach(set);
        tree.attach(set);
        // The item carries the address of a tree node, so it is taken only after all the bouquets
        // have been added.
        tree.selectOnly(TreeItem{BouquetKind::TV, &set.tree.tv().child(0)});
        // The indexes an opened set has by the time a command runs.
        set.cdsSERV.find(ServiceKey{});
        // The results of these lookups are thrown away. They are made here so that the cost of a
        // first lookup falls on the constructor and not on the timed command.
        for (BouquetKind kind : {BouquetKind::TV, BouquetKind::Radio, BouquetKind::Provider})
            set.entries(kind).hasSet(0);
    }
};

// The command alters the set, so each run needs a new Editor. It is built and destroyed with the
// clock stopped; without the explicit reset() its destructor would run in timed code. The count is
// fixed at 5 because the library would otherwise choose it from the short timed part and repeat
// the long untimed set-up many times.
void BM_SatellitePrefix(benchmark::State& state) {
    PrefixResult r;
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<Editor>(0);
        state.ResumeTiming();
        r = PrefixBouquetsWithPosition(e->ctx);
        benchmark::DoNotOptimize(r);
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
    state.counters["entries"] = static_cast<double>(r.entries);
    state.counters["bouquets"] = r.prefixed;
}
BENCHMARK(BM_SatellitePrefix)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RemoveEmptyBouquets(benchmark::State& state) {
    int removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<Editor>(kEmptyBouquets);
        state.ResumeTiming();
        removed = RemoveBouquetsBySize(e->ctx, CleanUpSize::Empty);
        benchmark::DoNotOptimize(removed);
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
    state.counters["removed"] = removed;
}
BENCHMARK(BM_RemoveEmptyBouquets)->Unit(benchmark::kMillisecond)->Iterations(5);

// A new services-list hint: notes, the bouquets holding the service (identity lookups in the three
// entry tables), its reference.
void BM_ServicesListHint(benchmark::State& state) {
    Editor e(0);
    size_t i = 0;
    for (auto _ : state) {
        std::string hint = ServicesListHint(e.set, e.set.cdsSERV[i], e.ui);
        benchmark::DoNotOptimize(hint);
        // The step shares no factor with 100,000, so every service is visited once before one
        // comes round again: 0, 7919, and so on to 95,028, then 2,947.
        i = (i + 7919) % e.set.cdsSERV.size();
    }
}
BENCHMARK(BM_ServicesListHint)->Unit(benchmark::kMicrosecond);

// The whole set on tmpfs as a session holds it after an open.
struct SavedSet {
    // ok stays false when the folder can't be opened or the first save fails, and the benchmarks
    // check it before their loops.
    fs::path dir;
    FileSetOptions options;
    QuietUi ui;
    SessionHooks hooks;
    SetSession session{options, ui, hooks};
    bool ok = false;

    SavedSet() {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        // The process id keeps programs running at the same time apart. Within one process the
        // name is the same each time, so one SavedSet must be gone before the next is made.
        dir = base / ("kestrova-bench-periphery-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // Each temporary stream closes at the end of its statement, so the files are complete
        // before openFolder reads them.
        std::ofstream(dir / "lamedb", std::ios::binary) << Database();
        std::ofstream(dir / "bouquets.tv", std::ios::binary) << "#NAME User - bouquets (TV)\r\n";
        std::ofstream(dir / "bouquets.radio", std::ios::binary) << "#NAME User - bouquets (Radio)\r\n";
        if (!session.openFolder(dir.string())) return;
        bench::AddUserBouquets(session.set(), kUserBouquets);
        bench::AddScanProviderBouquets(session.set(), kProviderBouquets);
        // The bouquets were added straight to the set, so the session is told of the change before
        // this first save.
        session.markChanged();
        ok = session.save();
    }
    ~SavedSet() {
        // With an error code, a failed delete is ignored instead of being thrown out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void BM_PlainSave(benchmark::State& state) {
    SavedSet s;
    if (!s.ok) {
        state.SkipWithError("the set could not be made");
        return;
    }
    for (auto _ : state) {
        s.session.markChanged();
        if (!s.session.save()) {
            state.SkipWithError("save failed");
            // SkipWithError doesn't leave the loop by itself, hence the break.
            break;
        }
    }
}
BENCHMARK(BM_PlainSave)->Unit(benchmark::kMillisecond);

// Each run switches (4 to 2, then 2 to 4) and saves in the other format.
void BM_SwitchVersionSave(benchmark::State& state) {
    // One session serves all runs, so each switch starts from the version the last one left, and
    // the mean covers saves in both formats.
    SavedSet s;
    if (!s.ok) {
        state.SkipWithError("the set could not be made");
        return;
    }
    for (auto _ : state) {
        SwitchSettingsVersion(s.session, s.options, s.ui);
        if (!s.session.save()) {
            state.SkipWithError("save failed");
            break;
        }
    }
}
BENCHMARK(BM_SwitchVersionSave)->Unit(benchmark::kMillisecond);

}  // namespace
