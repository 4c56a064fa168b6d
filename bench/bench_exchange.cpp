// The tab-separated exports and their re-imports over a generated 100,000-service set with 500
// bouquets, and the import of 50 user bouquet files of 1,000 entries each.
#if __has_include("TabExport.h")

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FileSet.h"
#include "Numbers.h"
#include "QuietUi.h"
#include "ServicesDb.h"
#include "SyntheticServices.h"
#include "TabExport.h"
#include "TabReimport.h"
#include "UserBouquetImport.h"

namespace {

using namespace kestrova;
namespace fs = std::filesystem;

constexpr size_t kServices = 100000;
// 500 bouquets of 200 entries make 100,000, as many as there are services, so one turn through the
// set fills them all.
constexpr size_t kEntriesPerBouquet = 200;

// 300 TV, 100 radio and 100 provider bouquets of 200 entries each, over every service in turn.
std::unique_ptr<FileSet> MakeSet() {
    // Static, because MakeSet runs more than once: for the shared set and for the import
    // benchmark's own.
    static const std::string db = bench::SyntheticServicesDb(kServices, kServices / 20 + 1);
    bench::QuietUi ui;
    FileSetOptions options;
    auto set = std::make_unique<FileSet>();
    ReadServices(db, "lamedb", *set, false, options, ui);
    // Shared by the three fills, so each kind goes on with the services where the one before
    // stopped.
    size_t next = 0;
    auto fill = [&](BouquetKind kind, int count) {
        for (int b = 0; b < count; ++b) {
            // Provider bouquets count down from -1 and have no file name; TV and radio both count
            // up from 0 and are told apart by the table that entries(kind) picks.
            int32_t number = kind == BouquetKind::Provider ? -(b + 1) : b;
            // The number is added to a hex base: bouquet 0 is ace00, bouquet 299 is acf2b. TV and
            // radio bouquets of the same number differ only in the ending.
            std::string file = kind == BouquetKind::Provider
                                   ? std::string()
                                   : "userbouquet." + HexLower(0xACE00 + b, 5) +
                                         (kind == BouquetKind::TV ? ".tv" : ".radio");
            set->tree.root(kind).add("Bouquet " + std::to_string(b), TListData{file, number, false});
            for (size_t i = 0; i < kEntriesPerBouquet; ++i) {
                const ServiceRow& s = set->cdsSERV[next++ % set->cdsSERV.size()];
                EntryRow e;
                // Starts at 1 again in each bouquet.
                e.SeqNr = static_cast<int32_t>(i + 1);
                e.Name = s.servCleanName;
                e.SID = s.servSID, e.Uniq = s.servUniq, e.TSID = s.servTSID, e.NID = s.servNID;
                e.ServType = s.servType;
                e.SetNr = number;
                e.AceNr = s.servAceNr;
                set->entries(kind).append(std::move(e));
            }
        }
    };
    fill(BouquetKind::TV, 300);
    fill(BouquetKind::Radio, 100);
    fill(BouquetKind::Provider, 100);
    return set;
}

// One set for all exports, handed out as const so that no benchmark can change what the next one
// measures. Callers fetch it before their loop, which keeps building it out of the timing.
const FileSet& Loaded() {
    static const std::unique_ptr<FileSet> set = MakeSet();
    return *set;
}

void BM_ExportServices(benchmark::State& state) {
    const FileSet& set = Loaded();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = ExportServicesText(set, '.');
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ExportServices)->Unit(benchmark::kMillisecond);

void BM_ExportBouquets(benchmark::State& state) {
    const FileSet& set = Loaded();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = ExportBouquetsText(set, '.');
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ExportBouquets)->Unit(benchmark::kMillisecond);

// An empty program as the re-import into it finds it: the two "Favorites" and version 4.
std::unique_ptr<FileSet> EmptySet() {
    // The file names equal those of the first TV and the first radio bouquet that MakeSet creates.
    auto set = std::make_unique<FileSet>();
    set->tree.tv().add("Favorites", TListData{"userbouquet.ace00.tv", 0, false});
    set->tree.radio().add("Favorites", TListData{"userbouquet.ace00.radio", 0, false});
    return set;
}

// The text is exported once, before the loop. An import adds to its set, so each run gets a new
// one, and both making and destroying it happen while the clock is paused. The counters show the
// last run.
void Reimport(benchmark::State& state, bool bouquets) {
    const std::string text = bouquets ? ExportBouquetsText(Loaded(), '.') : ExportServicesText(Loaded(), '.');
    ExchangeOptions options;
    options.ShowResultMsg = false;
    bench::QuietUi ui;
    ReimportResult r;
    for (auto _ : state) {
        state.PauseTiming();
        auto set = EmptySet();
        state.ResumeTiming();
        r = bouquets ? ReimportBouquetsText(*set, text, "bench.txt", options, ui)
                     : ReimportServicesText(*set, text, "bench.txt", options, ui);
        state.PauseTiming();
        set.reset();
        state.ResumeTiming();
    }
    state.counters["services"] = r.servicesAdded;
    state.counters["entries"] = r.entriesAdded;
}

void BM_ReimportServices(benchmark::State& state) {
    Reimport(state, false);
}
BENCHMARK(BM_ReimportServices)->Unit(benchmark::kMillisecond);
void BM_ReimportBouquets(benchmark::State& state) {
    Reimport(state, true);
}
BENCHMARK(BM_ReimportBouquets)->Unit(benchmark::kMillisecond);

// 50 files of 1,000 entries in a folder (services of the set, some with a name of their own,
// markers and streams among them), imported through the dialog's processing.
void BM_ImportUserBouquets(benchmark::State& state) {
    // Not the shared set, because importing and cleaning up change it.
    auto set = MakeSet();
    const fs::path folder = fs::temp_directory_path() / ("kestrova-bench-ub-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    for (int f = 0; f < 50; ++f) {
        std::ofstream out(folder / ("userbouquet.in" + std::to_string(f) + ".tv"), std::ios::binary);
        out << "#NAME Imported " << f << "\r\n";
        for (int i = 0; i < 1000; ++i) {
            // Takes every second service. The highest index is 49,999 * 2 = 99,998, so with all
            // 100,000 services loaded nothing wraps and no service appears in two files.
            const ServiceRow& s = set->cdsSERV[static_cast<size_t>((f * 1000 + i) * 2) % set->cdsSERV.size()];
            // Ten markers per file, which leaves 990 service lines.
            if (i % 100 == 0) {
                out << "#SERVICE 1:64:" << i << ":0:0:0:0:0:0:0::Marker\r\n#DESCRIPTION Marker\r\n";
                continue;
            }
            // Index 1, 51, 101 and so on make 20 streams per file. They keep the service's key but
            // add an address, its colon escaped as %3a, and a name after the plain colon.
            out << "#SERVICE " << (i % 50 == 1 ? "4097" : "1") << ":0:" << HexUpper(s.servType) << ":"
                << HexUpper(s.servSID) << ":" << HexUpper(s.servTSID) << ":" << HexUpper(s.servNID) << ":"
                << HexUpper(s.servUniq) << ":0:0:0:" << (i % 50 == 1 ? "http%3a//h/s:Stream" : "") << "\r\n";
            // Markers never get here, so 141 entries of each file have a name of their own.
            if (i % 7 == 0) out << "#DESCRIPTION Own name " << i << "\r\n";
        }
    }
    ExchangeOptions options;
    options.ShowResultMsg = false;
    bench::QuietUi ui;
    // Each stream closed at the end of its pass, so the files are complete when the folder is
    // listed. The list is made once and serves every run.
    const std::vector<UserBouquetFileRow> rows = ListUserBouquetFiles(folder.string(), false);
    const size_t tvBefore = set->tree.tv().size();
    // The results are dropped: these lookups are made before the loop so that the first import
    // does not pay for preparing them.
    set->cdsSERV.find({});
    set->cdsFTV.hasSet(0);
    UserBouquetCounts counts;
    for (auto _ : state) {
        counts = ImportUserBouquetFiles(*set, folder.string(), rows, options, ui);
        state.PauseTiming();
        std::vector<int32_t> added;
        // Undoes the import so that every run starts from the same bouquets. Imported bouquets are
        // expected at the end of the tree, and taking them from there leaves the older ones in
        // place. Each number is noted before its node goes, because the entries are found by it.
        while (set->tree.tv().size() > tvBefore) {
            added.push_back(set->tree.tv().child(set->tree.tv().size() - 1).data.Number);
            set->tree.tv().remove(set->tree.tv().size() - 1);
        }
        // Without this the entries of removed bouquets would pile up, and each run would work on a
        // larger table.
        set->cdsFTV.eraseIf(
            [&](const EntryRow& e) { return std::find(added.begin(), added.end(), e.SetNr) != added.end(); });
        set->cdsFTV.hasSet(0);  // the index is rebuilt here, not in the next import
        state.ResumeTiming();
    }
    // Only after the last run, as every import reads the files again.
    fs::remove_all(folder);
    state.counters["entries"] = counts.tvImported;
    state.counters["errors"] = counts.tvErrors;
}
BENCHMARK(BM_ImportUserBouquets)->Unit(benchmark::kMillisecond);

}  // namespace

#endif
