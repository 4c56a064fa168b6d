// Opening and saving whole file-sets: the set named by KESTROVA_BENCH_SET (a folder) and generated
// sets of 13,600 services in 150 bouquets and 100,000 services in 500 bouquets. Saves go to tmpfs
// with durable writes; BM_SaveSetContent is the same save without the file system, so the
// difference is the file system's cost.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "Alternatives.h"
#include "LockFile.h"
#include "ProviderBouquets.h"
#include "ServicesDb.h"
#include "SetSession.h"
#include "SyntheticServices.h"
#include "UserBouquets.h"

namespace fs = std::filesystem;
using namespace kestrova;

namespace {

// Drops log rows, and answers a folder choice at once with target instead of asking.
class BenchUi : public BasicUiPort {
  public:
    void log(char, std::string_view) override {}
    bool selectDir(std::string& folder, bool) override {
        folder = target;
        return true;
    }
    std::string target;
};

// The scratch folder lives as long as the program: the object that names it removes it, so the
// removal never runs after the name is gone.
fs::path ScratchRoot() {
    static const bench::ScratchFolder root("kestrova-bench-sets");
    return root.path();
}

// A real-sized set (long data lines, streams of every type) and a large one, written as a save
// writes them.
fs::path MakeSyntheticSet(const std::string& label, size_t services, size_t bouquets, size_t entries,
                          size_t streams, size_t caIds) {
    fs::path dir = ScratchRoot() / label;
    // An empty path stands for failure; Usable looks for it.
    if (!bench::WriteSyntheticSet(dir.string(), services, bouquets, entries, streams, caIds)) return {};
    return dir;
}

// Keyed by the label used in the benchmark names. A set that is not available has its reason in
// errors; one that could not be made has an empty path in dirs.
struct Sets {
    std::map<std::string, fs::path> dirs;
    std::map<std::string, std::string> errors;
};

// The first benchmark to run makes all the sets, through Usable and before its timed loop, so the
// cost is in no result. Later calls return the same object.
Sets& AllSets() {
    static Sets sets = [] {
        Sets s;
        const char* env = std::getenv("KESTROVA_BENCH_SET");
        if (env && *env && fs::is_directory(env)) {
            // The benchmarks open and save this copy, so the folder named in the environment is
            // only read.
            fs::path copy = ScratchRoot() / "real";
            fs::create_directories(copy);
            for (auto& e : fs::directory_iterator(env)) {
                // Files directly in the folder are copied; subfolders are left out.
                if (e.is_regular_file()) fs::copy_file(e.path(), copy / e.path().filename());
            }
            s.dirs["real"] = copy;
        } else {
            s.errors["real"] = "KESTROVA_BENCH_SET is not set to a folder";
        }
        const fs::path real = ScratchRoot() / "synthetic-13600";
        s.dirs["synthetic_13600_150"] = bench::WriteRealSizedSet(real.string()) ? real : fs::path();
        // The entries are a total: 100,000 over 500 bouquets makes 200 for each.
        s.dirs["synthetic_100000_500"] = MakeSyntheticSet("synthetic-100000", 100000, 500, 100000, 0, 0);
        return s;
    }();
    return sets;
}

// Called first by each benchmark body, which returns when this is false. The errors are looked at
// before dirs, because a missing real set has no entry there and indexing would add an empty path
// and give the less exact message.
bool Usable(benchmark::State& state, const std::string& label) {
    Sets& s = AllSets();
    if (s.errors.count(label)) {
        state.SkipWithError(s.errors[label].c_str());
        return false;
    }
    if (s.dirs[label].empty()) {
        state.SkipWithError("the set could not be made");
        return false;
    }
    return true;
}

void OpenBench(benchmark::State& state, const std::string& label) {
    if (!Usable(state, label)) return;
    const fs::path& dir = AllSets().dirs[label];
    size_t services = 0;
    for (auto _ : state) {
        FileSetOptions options;
        // Options, port and hooks are declared before the session, so they are destroyed after it.
        // A new session in each pass makes each open start from nothing; tearing it down is part
        // of the time.
        BenchUi ui;
        SessionHooks hooks;
        SetSession session(options, ui, hooks);
        if (!session.openFolder(dir.string())) {
            state.SkipWithError("open failed");
            break;
        }
        services = session.set().cdsSERV.size();
        benchmark::DoNotOptimize(session.set().cdsFTV.size());
    }
    state.counters["services"] = static_cast<double>(services);
}

void SaveBench(benchmark::State& state, const std::string& label) {
    if (!Usable(state, label)) return;
    FileSetOptions options;
    BenchUi ui;
    SessionHooks hooks;
    SetSession session(options, ui, hooks);
    // Opened once outside the loop, so only the saves are timed. Each pass saves the same session
    // again.
    if (!session.openFolder(AllSets().dirs[label].string())) {
        state.SkipWithError("open failed");
        return;
    }
    for (auto _ : state) {
        if (!session.save()) {
            state.SkipWithError("save failed");
            break;
        }
    }
    state.counters["services"] = static_cast<double>(session.set().cdsSERV.size());
}

// Every file's content as the save makes it, written nowhere.
void SaveContentBench(benchmark::State& state, const std::string& label) {
    if (!Usable(state, label)) return;
    FileSetOptions options;
    BenchUi ui;
    SessionHooks hooks;
    SetSession session(options, ui, hooks);
    if (!session.openFolder(AllSets().dirs[label].string())) {
        state.SkipWithError("open failed");
        return;
    }
    FileSet& set = session.set();
    // Taken once, so the passes produce content with the same stamp.
    WriteStamp stamp{options.AppVersion, std::chrono::system_clock::now()};
    for (auto _ : state) {
        // Inside the loop because it is part of the work of a save, though it gives no text of its
        // own.
        RebuildTransponders(set);
        // Only the sizes are kept. Their sum goes to DoNotOptimize below, so the compiler cannot
        // drop the work that led to it.
        size_t bytes = ServicesContent(set, options, stamp).size() + LockFileContent(set, options).size();
        // One variable serves the bouquets of both kinds and starts at 0 again in each pass.
        int markers = 0;
        for (BouquetKind kind : {BouquetKind::TV, BouquetKind::Radio}) {
            BouquetRoot& root = set.tree.root(kind);
            for (size_t i = 0; i < root.size(); ++i) {
                // UserBouquetContent lists here the alternatives files its bouquet needs, and the
                // loop below makes their content. A new list per bouquet keeps those of an earlier
                // one from being counted twice.
                std::vector<AltFileToWrite> alts;
                bytes += UserBouquetContent(set, kind, root.child(i), markers, alts).size();
                for (const auto& a : alts)
                    bytes += AlternativesContent(set, a.altFileName, a.altName, a.altBName).size();
            }
            // One index per kind, after its bouquets.
            bytes += IndexContent(set, kind, options).size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}

// The initializer exists for its side effect: it registers the benchmarks before main runs them.
// Only labels are bound here; no set is made until a benchmark starts.
const bool kRegistered = [] {
    for (const char* label : {"real", "synthetic_13600_150", "synthetic_100000_500"}) {
        // Captured by value below, as the lambdas outlive this loop.
        std::string l = label;
        benchmark::RegisterBenchmark(("BM_OpenSet/" + l).c_str(), [l](benchmark::State& s) {
            OpenBench(s, l);
        })->Unit(benchmark::kMillisecond);
        // Registered after the open benchmark of the same label, so in the default order the open
        // reads the files before a save has rewritten them.
        benchmark::RegisterBenchmark(("BM_SaveSet/" + l).c_str(), [l](benchmark::State& s) {
            SaveBench(s, l);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_SaveSetContent/" + l).c_str(), [l](benchmark::State& s) {
            SaveContentBench(s, l);
        })->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
