// The services list over 100,000 generated services held in memory: a filter, a search through
// every row, a sort from keys already prepared, the first sort of a column (preparing its keys)
// and, for comparison, a plain std::sort of the same keys. Built only where the editing core is
// linked in.
#if __has_include("ServiceView.h")

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "EditorHooks.h"
#include "FileSet.h"
#include "ListOptions.h"
#include "Options.h"
#include "QuietUi.h"
#include "ServiceSort.h"
#include "ServiceView.h"
#include "ServicesDb.h"
#include "SyntheticServices.h"
#include "UiPort.h"

namespace {

using namespace kestrova;

constexpr size_t kServices = 100000;

using bench::QuietUi;

struct Lists {
    FileSetOptions fileOptions;
    ListOptions options;
    QuietUi ui;
    EditorHooks hooks;
    FileSet set;
    ServiceView view{fileOptions, options, ui, hooks};

    Lists() {
        std::string db = bench::SyntheticServicesDb(kServices, kServices / 20 + 1);
        ReadServices(db, "lamedb", set, false, fileOptions, ui);
        view.attach(set);
    }
};

Lists& Shared() {
    static Lists lists;
    return lists;
}

ServCol ColumnArg(const benchmark::State& state) {
    return static_cast<ServCol>(state.range(0));
}

void ColumnLabel(benchmark::State& state) {
    state.SetLabel(ServColumnInfo(ColumnArg(state)).caption);
    state.counters["services"] = static_cast<double>(Shared().set.cdsSERV.size());
}

// 0: TV services whose name holds "SPORT"; 1: the services of one package on one satellite;
// 2: encrypted DVB-S2 services.
void BM_ServiceViewFilter(benchmark::State& state) {
    Lists& l = Shared();
    ServiceFilter f;
    switch (state.range(0)) {
        case 0:
            f.type = TypeChoice::TV;
            f.name = "%sport%";
            break;
        case 1:
            f.satellite = l.set.cdsSERV[0].servPos;
            f.package = l.set.cdsSERV[0].servPackage.substr(0, 3) + "%";
            break;
        default:
            f.system = SystemChoice::DVBS2;
            f.crypto = CryptoChoice::Encrypted;
            break;
    }
    for (auto _ : state) {
        l.view.setFilter(f);
        benchmark::DoNotOptimize(l.view.rowCount());
    }
    state.counters["shown"] = static_cast<double>(l.view.rowCount());
    l.view.setFilter({});
}
BENCHMARK(BM_ServiceViewFilter)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A search that finds nothing tests every text of every row: a word, and digits (which also test
// every number column).
void BM_ServiceViewSearch(benchmark::State& state) {
    Lists& l = Shared();
    const std::string arg = state.range(0) == 0 ? "qxzqx" : "98765432";
    state.SetLabel(arg);
    for (auto _ : state) {
        l.view.clearSelection();
        l.view.setSearchArg(arg);
        benchmark::DoNotOptimize(l.view.search(SearchMode::Repeat));
    }
}
BENCHMARK(BM_ServiceViewSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

constexpr int kName = static_cast<int>(ServCol::Service);
constexpr int kFrequency = static_cast<int>(ServCol::Frequency);
constexpr int kPackage = static_cast<int>(ServCol::Package);
constexpr int kSid = static_cast<int>(ServCol::SID);

// Sorting by a column whose keys were prepared by an earlier sort.
void BM_ServiceViewSort(benchmark::State& state) {
    Lists& l = Shared();
    ColumnLabel(state);
    l.view.sortByColumn(ColumnArg(state));
    for (auto _ : state) {
        l.view.sortByColumn(ColumnArg(state));
        benchmark::DoNotOptimize(l.view.rowCount());
    }
}
BENCHMARK(BM_ServiceViewSort)
    ->Arg(kName)
    ->Arg(kPackage)
    ->Arg(kFrequency)
    ->Arg(kSid)
    ->Unit(benchmark::kMillisecond);

// The first sort of a column after the data changed: its keys are prepared, then sorted.
void BM_ServiceViewSortCold(benchmark::State& state) {
    Lists& l = Shared();
    ColumnLabel(state);
    for (auto _ : state) {
        l.set.cdsSERV.mutableRow(0);  // a change of the data drops the prepared keys
        l.view.sortByColumn(ColumnArg(state));
        benchmark::DoNotOptimize(l.view.rowCount());
    }
}
BENCHMARK(BM_ServiceViewSortCold)
    ->Arg(kName)
    ->Arg(kPackage)
    ->Arg(kFrequency)
    ->Arg(kSid)
    ->Unit(benchmark::kMillisecond);

// A plain std::sort of a copy of the same keys with the same comparison.
void BM_PlainSortKeys(benchmark::State& state) {
    Lists& l = Shared();
    ColumnLabel(state);
    ServiceSorter sorter(ServiceOrder::Column(ColumnArg(state)), l.options.SortUseService);
    const std::vector<ServiceSortKey> keys = sorter.buildKeys(l.set.cdsSERV);
    for (auto _ : state) {
        std::vector<ServiceSortKey> work = keys;
        std::sort(work.begin(), work.end(), sorter.comparator(l.set.cdsSERV));
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_PlainSortKeys)
    ->Arg(kName)
    ->Arg(kPackage)
    ->Arg(kFrequency)
    ->Arg(kSid)
    ->Unit(benchmark::kMillisecond);

}  // namespace

#endif
