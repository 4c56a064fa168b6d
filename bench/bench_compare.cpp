// Comparing two generated sets of 50,000 services that differ in 5,000 (2,000 added, 2,000
// renamed, 1,000 missing from the other set) and building the dialog's rows; merging all 5,000
// differences into a set whose TV services stand in bouquets. Reading and widgets are excluded.
#if __has_include("MergeSets.h")

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "CompareSets.h"
#include "EditorHooks.h"
#include "FileSet.h"
#include "MergeSets.h"
#include "Options.h"
#include "QuietUi.h"
#include "ServicesDb.h"
#include "SyntheticServices.h"

namespace {

using namespace kestrova;

constexpr size_t kServices = 50000;
constexpr size_t kAdded = 2000;
constexpr size_t kUpdated = 2000;
constexpr size_t kDeleted = 1000;
constexpr size_t kBouquets = 50;

void AddBouquetNodes(FileSet& set) {
    for (size_t b = 0; b < kBouquets; ++b)
        set.tree.tv().add(
            "Bouquet " + std::to_string(b),
            TListData{"userbouquet.b" + std::to_string(b) + ".tv", static_cast<int32_t>(b), false});
}

// The TV services in bouquets, so the merge's renames and deletions have entries to visit.
void AddBouquets(FileSet& set) {
    AddBouquetNodes(set);
    int32_t seq = 0;
    for (size_t i = 0; i < set.cdsSERV.size(); ++i) {
        const ServiceRow& s = set.cdsSERV[i];
        if (s.servTypeTxt != "TV") continue;
        EntryRow e;
        e.SetNr = static_cast<int32_t>(i % kBouquets);
        e.SeqNr = ++seq;
        e.Name = s.servCleanName;
        e.SID = s.servSID;
        e.Uniq = s.servUniq;
        e.TSID = s.servTSID;
        e.NID = s.servNID;
        e.ServType = s.servType;
        e.AceNr = s.servAceNr;
        set.cdsFTV.append(std::move(e));
    }
}

// A fresh copy of the loaded set's tables (the tree is not copyable: its nodes are made again).
std::unique_ptr<FileSet> CopyOf(const FileSet& from) {
    auto set = std::make_unique<FileSet>();
    set->cdsSERV = from.cdsSERV;
    set->cdsTSID = from.cdsTSID;
    set->cdsFTV = from.cdsFTV;
    set->cdsPos = from.cdsPos;
    set->SettingsVersion = from.SettingsVersion;
    set->HighAceNr = from.HighAceNr;
    set->MaxNr = from.MaxNr;
    AddBouquetNodes(*set);
    return set;
}

struct Pair {
    FileSetOptions options;
    bench::QuietUi ui;
    FileSet loaded;
    FileSet other;

    Pair() {
        const std::string db = bench::SyntheticServicesDb(kServices, kServices / 20 + 1);
        ReadServices(db, "lamedb", loaded, false, options, ui);
        AddBouquets(loaded);

        // The other set: the first services missing, the next renamed, new ones on their transponders.
        other.SettingsVersion = loaded.SettingsVersion;
        for (size_t i = kDeleted; i < loaded.cdsSERV.size(); ++i) {
            ServiceRow s = loaded.cdsSERV[i];
            if (i < kDeleted + kUpdated) {
                s.servName += " (new)";
                s.servCleanName += " (new)";
            }
            other.cdsSERV.append(std::move(s));
        }
        for (size_t i = 0; i < kAdded; ++i) {
            ServiceRow s = loaded.cdsSERV[kServices - 1 - i];
            s.servSID = 0x7000 + static_cast<int32_t>(i);
            s.servName = "Added " + std::to_string(i);
            s.servCleanName = s.servName;
            s.servAceNr = static_cast<int32_t>(other.cdsSERV.size() + 1);
            other.cdsSERV.append(std::move(s));
        }
    }
};

const Pair& Sets() {
    static const Pair pair;
    return pair;
}

void BM_CompareSets(benchmark::State& state) {
    const Pair& p = Sets();
    bench::QuietUi ui;
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<DiffRow> diff = CompareSets(p.loaded, p.other, p.options, ui);
        rows = diff.size();
        benchmark::DoNotOptimize(diff.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_CompareSets)->Unit(benchmark::kMillisecond);

void BM_MergeAll(benchmark::State& state) {
    const Pair& p = Sets();
    bench::QuietUi ui;
    EditorHooks hooks;
    std::vector<DiffRow> rows = CompareSets(p.loaded, p.other, p.options, ui);
    for (DiffRow& r : rows)
        r.checked = true;
    MergeCounts counts;
    for (auto _ : state) {
        state.PauseTiming();
        auto set = CopyOf(p.loaded);
        state.ResumeTiming();
        MergeContext c{*set, p.other, nullptr, p.options, ui, hooks, false};
        counts = MergeDifferences(c, rows, "@Kestrova Compare");
        benchmark::DoNotOptimize(counts);
        state.PauseTiming();
        set.reset();
        state.ResumeTiming();
    }
    state.counters["added"] = counts.added;
    state.counters["updated"] = counts.updated;
    state.counters["deleted"] = counts.deleted;
}
BENCHMARK(BM_MergeAll)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

#endif
