// Reading and writing the services database: the set named by KESTROVA_BENCH_SET (a folder with
// lamedb or services) and generated version-4 sets. The write benchmark stores into a tmpfs folder
// the durable way (temporary file, fsync, rename, folder fsync) and reports the file-system part
// apart from producing the content.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "FileSet.h"
#include "Options.h"
#include "QuietUi.h"
#include "ServicesDb.h"
#include "SetFolder.h"
#include "SyntheticServices.h"
#include "UiPort.h"

namespace {

using namespace kestrova;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Log rows and boxes are dropped: the benchmarks read clean sets.
using bench::QuietUi;

// Either error is set and the other two are empty, or error is empty and name and content are
// filled. The benchmark bodies test error before they touch the rest.
struct Input {
    std::string name;  // file name to write
    std::string content;
    std::string error;  // why there is no input
};

// The environment and the file are read on the first call only; later calls return the same
// object. A failure is kept as text in error instead of ending the program, so the synthetic
// inputs still run.
const Input& RealInput() {
    static const Input input = [] {
        Input in;
        const char* dir = std::getenv("KESTROVA_BENCH_SET");
        if (!dir || !*dir) {
            in.error = "KESTROVA_BENCH_SET is not set";
            return in;
        }
        // The order is the preference: a folder holding both files is read through lamedb.
        for (const char* name : {"lamedb", "services"}) {
            if (fs::is_regular_file(fs::path(dir) / name)) {
                in.name = name;
                in.content = ReadWholeFile(fs::path(dir) / name);
                return in;
            }
        }
        in.error = std::string("no lamedb or services in ") + dir;
        return in;
    }();
    return input;
}

// Generates a database once per service count. The references handed out stay valid when another
// count is added, because a std::map does not move its elements; main keeps pointers to two of
// them at once.
const Input& SyntheticInput(size_t services) {
    static std::map<size_t, Input> inputs;
    auto it = inputs.find(services);
    if (it == inputs.end()) {
        // The empty last member marks the input as usable.
        Input in{"lamedb", bench::SyntheticServicesDb(services, 700), {}};
        it = inputs.emplace(services, std::move(in)).first;
    }
    return it->second;
}

// Only a negative result of ReadServices counts as failure and gives null; zero or more gives the
// set. Callers must test for null before using it.
std::unique_ptr<FileSet> Load(const Input& in) {
    auto set = std::make_unique<FileSet>();
    QuietUi ui;
    FileSetOptions options;
    if (ReadServices(in.content, in.name, *set, false, options, ui) < 0) return nullptr;
    return set;
}

// tmpfs when there is one, so the numbers show the program's cost rather than a disk's.
const fs::path& OutputDir() {
    static const fs::path dir = [] {
        fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        // The process id separates the folders of runs at the same time; main removes this one at
        // its end.
        fs::path d = base / ("kestrova-bench-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// Temporary file, fsync, rename over the file, fsync of the folder.
bool WriteDurably(const fs::path& dir, const std::string& name, const std::string& content) {
    // The temporary file lies in the target's own folder because rename works only within one file
    // system.
    const fs::path tmp = dir / (name + ".kestrova-tmp");
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const char* p = content.data();
    size_t left = content.size();
    // write may take fewer bytes than asked: of 100 bytes it may store 60, and the next turn then
    // starts at byte 60 with 40 left.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        // Zero ends the loop too, as no progress would otherwise repeat forever.
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // The data must be on disk before the rename, or a crash could leave the final name on
    // incomplete content.
    bool ok = ::fsync(fd) == 0;
    // close stands on the left so that it runs even when fsync failed and the descriptor is not
    // leaked.
    ok = ::close(fd) == 0 && ok;
    // Skipped after an earlier failure, which leaves a previous file of that name as it was.
    ok = ok && ::rename(tmp.c_str(), (dir / name).c_str()) == 0;
    // The rename is a change to the folder, so the folder needs its own fsync to make the new name
    // last.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ok = ::fsync(dfd) == 0 && ok;
        ::close(dfd);
    }
    return ok;
}

// Call this after the timed loop, when iterations() is the full count. The library wants totals
// and derives the rates: 10 passes over 13,600 services are 136,000 items. The bytes are those of
// the input text, for the write benchmarks as well.
void SetCounters(benchmark::State& state, const Input& in, size_t services) {
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(services));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.content.size()));
    state.counters["services"] = static_cast<double>(services);
}

void ReadBench(benchmark::State& state, const Input& in) {
    if (!in.error.empty()) {
        state.SkipWithError(in.error.c_str());
        return;
    }
    FileSetOptions options;
    QuietUi ui;
    size_t services = 0;
    for (auto _ : state) {
        // Each pass fills a new set, whose allocation belongs to the timed work.
        auto set = std::make_unique<FileSet>();
        int errors = ReadServices(in.content, in.name, *set, false, options, ui);
        benchmark::DoNotOptimize(errors);
        services = set->cdsSERV.size();
        // Freeing the old set is not part of reading the new one.
        state.PauseTiming();
        // Freed by hand here, since the end of the loop body would free it with the clock running.
        set.reset();
        state.ResumeTiming();
    }
    SetCounters(state, in, services);
}

void ContentBench(benchmark::State& state, const Input& in) {
    if (!in.error.empty()) {
        state.SkipWithError(in.error.c_str());
        return;
    }
    auto set = Load(in);
    if (!set) {
        state.SkipWithError("not a services database");
        return;
    }
    FileSetOptions options;
    // One stamp for the whole run, so taking the time is not measured.
    WriteStamp stamp{options.AppVersion, std::chrono::system_clock::now()};
    for (auto _ : state) {
        std::string out = ServicesContent(*set, options, stamp);
        benchmark::DoNotOptimize(out.data());
    }
    SetCounters(state, in, set->cdsSERV.size());
}

// The whole write: content, then the durable store; content_ms and fs_ms split it per iteration.
void WriteBench(benchmark::State& state, const Input& in) {
    if (!in.error.empty()) {
        state.SkipWithError(in.error.c_str());
        return;
    }
    auto set = Load(in);
    if (!set) {
        state.SkipWithError("not a services database");
        return;
    }
    FileSetOptions options;
    const fs::path& dir = OutputDir();
    double contentSeconds = 0;
    double fsSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        // The stamp is taken anew here, as part of producing the content.
        std::string out =
            ServicesContent(*set, options, WriteStamp{options.AppVersion, std::chrono::system_clock::now()});
        auto t1 = Clock::now();
        if (!WriteDurably(dir, in.name, out)) {
            state.SkipWithError("write failed");
            // After SkipWithError the loop has to be left by hand.
            break;
        }
        auto t2 = Clock::now();
        contentSeconds += std::chrono::duration<double>(t1 - t0).count();
        fsSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    SetCounters(state, in, set->cdsSERV.size());
    // kAvgIterations divides the sum by the number of passes: 0.5 seconds over 100 passes is 500
    // ms in total, shown as 5.
    state.counters["content_ms"] =
        benchmark::Counter(contentSeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["fs_ms"] = benchmark::Counter(fsSeconds * 1e3, benchmark::Counter::kAvgIterations);
}

}  // namespace

int main(int argc, char** argv) {
    struct Named {
        std::string label;
        const Input* input;
    };
    // Filling this list reads the real set and generates both synthetic ones, even when a filter
    // on the command line leaves them out. The pointers refer to function statics, so they outlive
    // the benchmarks.
    std::vector<Named> inputs = {{"real", &RealInput()},
                                 {"synthetic_13600", &SyntheticInput(13600)},
                                 {"synthetic_100000", &SyntheticInput(100000)}};
    for (const Named& n : inputs) {
        const Input* in = n.input;
        // The lambda runs long after this turn of the loop, so it captures the pointer by value.
        benchmark::RegisterBenchmark(("BM_ReadServices/" + n.label).c_str(), [in](benchmark::State& s) {
            ReadBench(s, *in);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_ServicesContent/" + n.label).c_str(), [in](benchmark::State& s) {
            ContentBench(s, *in);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_WriteServices/" + n.label).c_str(), [in](benchmark::State& s) {
            WriteBench(s, *in);
        })->Unit(benchmark::kMillisecond);
    }
    // Initialize takes the library's own flags out of argv; what is left over is reported as
    // unknown and ends the program with status 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // OutputDir makes the folder if no write benchmark has run, and it is removed at once. With
    // the error code a failed removal neither throws nor changes the exit status.
    fs::remove_all(OutputDir(), ec);
    return 0;
}
