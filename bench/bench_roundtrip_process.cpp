// The whole process a user waits for: kestrova_roundtrip (built beside this program) opening the
// real-sized generated set and saving it into a fresh folder, both on tmpfs where there is one.
// Start-up, the open, the save and the exit's teardown are all in the time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "SyntheticServices.h"

namespace fs = std::filesystem;
using namespace kestrova;

extern char** environ;

namespace {

fs::path Tool() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path() / "kestrova_roundtrip";
}

// Runs the tool with its output thrown away; its exit status, or -1 when it could not be started.
int RunQuietly(const fs::path& tool, const fs::path& in, const fs::path& out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string toolArg = tool.string(), inArg = in.string(), outArg = out.string();
    std::vector<char*> argv = {toolArg.data(), inArg.data(), outArg.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, toolArg.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void RoundTripProcess(benchmark::State& state) {
    const fs::path tool = Tool();
    std::error_code ec;
    if (tool.empty() || !fs::exists(tool, ec)) {
        state.SkipWithError("kestrova_roundtrip is not built beside this program");
        return;
    }
    static const bench::ScratchFolder scratch("kestrova-bench-process");
    const fs::path in = scratch.path() / "set", out = scratch.path() / "out";
    if (!fs::exists(in / "lamedb", ec) && !bench::WriteRealSizedSet(in.string())) {
        state.SkipWithError("the set could not be made");
        return;
    }
    // Single runs vary with what else the machine does: the median of the runs is the figure.
    std::vector<double> ms;
    for (auto _ : state) {
        fs::remove_all(out, ec);
        const auto start = std::chrono::steady_clock::now();
        const int status = RunQuietly(tool, in, out);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        if (status != 0) {
            state.SkipWithError("kestrova_roundtrip failed");
            break;
        }
        ms.push_back(took.count() * 1000);
    }
    fs::remove_all(out, ec);
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p10_ms"] = ms[ms.size() / 10];
    state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
}

BENCHMARK(RoundTripProcess)
    ->Name("BM_RoundTripProcess/synthetic_13600_150")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(61);

}  // namespace
