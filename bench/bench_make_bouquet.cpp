// The make-bouquet commands over 100,000 generated services: a bouquet per satellite and a
// bouquet per package, each run on a fresh copy of the set (the first run adds every service),
// and the second run over the same set, which finds every service already in its bouquet.
#if __has_include("MakeBouquet.h")

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BouquetTreeEditor.h"
#include "EditorHooks.h"
#include "FileSet.h"
#include "ListOptions.h"
#include "ListsContext.h"
#include "MakeBouquet.h"
#include "Options.h"
#include "QuietUi.h"
#include "ServiceView.h"
#include "ServicesDb.h"
#include "ShownBouquet.h"
#include "SyntheticServices.h"
#include "UiPort.h"

namespace {

using namespace kestrova;

constexpr size_t kServices = 100000;

using bench::QuietUi;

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

    Editor() {
        options.ShowResultMsg = false;
        ReadServices(Database(), "lamedb", set, false, fileOptions, ui);
        view.attach(set);
        tree.attach(set);
        view.setSelection({0});
    }
};

int Run(Editor& e, bool perPackage) {
    return perPackage ? MakeBouquetsPerPackage(e.ctx) : MakeBouquetsPerSatellite(e.ctx);
}

// 0: per satellite; 1: per package.
void BM_MakeBouquetsFirstRun(benchmark::State& state) {
    const bool perPackage = state.range(0) == 1;
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<Editor>();
        state.ResumeTiming();
        added = Run(*e, perPackage);
        benchmark::DoNotOptimize(added);
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
    state.SetLabel(perPackage ? "per package" : "per satellite");
    state.counters["added"] = added;
}
BENCHMARK(BM_MakeBouquetsFirstRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MakeBouquetsAgain(benchmark::State& state) {
    const bool perPackage = state.range(0) == 1;
    Editor e;
    Run(e, perPackage);
    int added = 0;
    for (auto _ : state) {
        added = Run(e, perPackage);
        benchmark::DoNotOptimize(added);
    }
    state.SetLabel(perPackage ? "per package" : "per satellite");
    state.counters["added"] = added;
}
BENCHMARK(BM_MakeBouquetsAgain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

#endif
