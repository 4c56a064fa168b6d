// The transponder editor's key change over 100,000 generated services, 2,000 of them on the
// transponder, each in a bouquet, some locked and some in alternatives groups; and opening the
// details of one service of that set.
#if __has_include("TransponderEditor.h")

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "FileSet.h"
#include "Options.h"
#include "QuietUi.h"
#include "ServiceDetails.h"
#include "ServicesDb.h"
#include "SyntheticServices.h"
#include "TransponderEditor.h"

namespace {

using namespace kestrova;

constexpr size_t kServices = 100000;
constexpr size_t kTransponders = 50;  // 2,000 services each
constexpr int32_t kBouquets = 100;

// Generated on the first call and kept, so both benchmarks read the same text.
const std::string& Database() {
    static const std::string db = bench::SyntheticServicesDb(kServices, kTransponders);
    return db;
}

// A set with its bouquets, locks and alternatives. Each benchmark builds its own, because saving a
// transponder changes the set.
struct Loaded {
    FileSetOptions options;
    bench::QuietUi ui;
    FileSet set;

    Loaded() {
        ReadServices(Database(), "lamedb", set, false, options, ui);
        for (int32_t b = 0; b < kBouquets; ++b)
            set.tree.tv().add("Bouquet " + std::to_string(b),
                              TListData{"userbouquet.b" + std::to_string(b) + ".tv", b});
        const auto& rows = set.cdsSERV.rows();
        // The database deals services over 50 transponders in turn, so rows in file order whose
        // index divides by 50 are all on the first transponder, the one edited below. The locks
        // and alternatives thus gather there instead of being spread over the set.
        for (size_t i = 0; i < rows.size(); ++i) {
            const ServiceRow& s = rows[i];
            EntryRow e;
            e.SeqNr = static_cast<int32_t>(i);
            e.SID = s.servSID;
            e.Uniq = s.servUniq;
            e.TSID = s.servTSID;
            e.NID = s.servNID;
            e.ServType = s.servType;
            e.SetNr = static_cast<int32_t>(i % kBouquets);
            e.AceNr = s.servAceNr;
            set.cdsFTV.append(std::move(e));
            // 1,000 locks in all, each carrying the full key of its service.
            if (i % 100 == 0) {
                LockRow l;
                l.lockI1 = 1;
                l.lockServType = s.servType;
                l.lockSID = s.servSID;
                l.lockTSID = s.servTSID;
                l.lockNID = s.servNID;
                l.lockUniq = s.servUniq;
                set.cdsLock.append(std::move(l));
            }
            if (i % 50 == 0) {
                AltRow a;
                a.altServType = s.servType;
                a.altSID = s.servSID;
                a.altTSID = s.servTSID;
                a.altNID = s.servNID;
                a.altUniq = s.servUniq;
                // As i is a multiple of 50 here, i % 40 is only ever 0, 10, 20 or 30: four groups
                // share the 2,000 rows.
                a.altFileName = "alternatives.g" + std::to_string(i % 40) + ".tv";
                set.cdsAlt.append(std::move(a));
            }
        }
    }
};

void BM_TransponderKeyChange(benchmark::State& state) {
    auto loaded = std::make_unique<Loaded>();
    const int32_t first = loaded->set.cdsSERV[0].servAceNr;
    size_t changed = 0;
    bool up = true;
    for (auto _ : state) {
        state.PauseTiming();
        // Read again in each run, since the previous save changed the key the form has to start
        // from.
        TransponderForm form = *ShowTransponder(loaded->set, first, loaded->options);
        // TSID 1 becomes 30001 and then 1 again. The generated TSIDs end at 50, so the target is
        // not taken.
        TransponderFields f = form.fields;
        // A free TSID and back again, so every run moves the same services.
        f.transponderId = std::to_string(form.key.tsid + (up ? 30000 : -30000));
        up = !up;
        state.ResumeTiming();
        TransponderSaved saved = SaveTransponder(loaded->set, form, f, loaded->options, loaded->ui);
        changed = saved.services;
        benchmark::DoNotOptimize(changed);
    }
    state.counters["services"] = static_cast<double>(changed);
}
// An even number of runs, so the changes cancel out in pairs.
BENCHMARK(BM_TransponderKeyChange)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ShowServiceDetails(benchmark::State& state) {
    auto loaded = std::make_unique<Loaded>();
    // Index 50000 divides by 100 and by 50, so this service has both a lock and an alternatives
    // row for the details to find.
    const int32_t ace = loaded->set.cdsSERV[kServices / 2].servAceNr;
    size_t lines = 0;
    for (auto _ : state) {
        auto form = ShowServiceDetails(loaded->set, DetailsMode::Edit, ace, loaded->options, "/picons");
        lines = form->presentInBouquets.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["bouquets"] = static_cast<double>(lines);
}
BENCHMARK(BM_ShowServiceDetails)->Unit(benchmark::kMicrosecond);

}  // namespace

#endif
