// satellites.xml: reading and writing a full file (150 satellites, 15,000 transponders, some of
// them multistream lines), and the update's work against 100,000 generated services.
#if __has_include("SatXmlUpdate.h")

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "FileSet.h"
#include "Options.h"
#include "QuietUi.h"
#include "SatXmlUpdate.h"
#include "SatellitesXml.h"
#include "ServicesDb.h"
#include "SyntheticServices.h"

namespace {

using namespace kestrova;
using bench::QuietUi;

// The counts fix the size of the work: 150 satellites of 100 transponders give 15,000 rows, and
// every tenth row of a satellite is a multistream line, 1,500 in all.
std::string FullFile() {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<!--\n  generated\n-->\n<satellites>\n";
    for (int s = 0; s < 150; ++s) {
        // Keeps the positions distinct: satellites 0 to 29 get -10 down to -300, and 30 to 149 get
        // 300 up to 1490.
        const int pos = s < 30 ? -10 * (s + 1) : 10 * s;
        // The byte fc is u with diaeresis in ISO-8859-1, the encoding the header declares, so
        // names are not plain ASCII. The escape ends at the r, which is no hex digit.
        out += "\t<sat name=\"Satellite " + std::to_string(s) + " T\xfcrksat\" flags=\"1\" position=\"" +
               std::to_string(pos) + "\">\n";
        for (int t = 0; t < 100; ++t) {
            out += "\t\t<transponder frequency=\"" + std::to_string(10700000 + t * 5000) +
                   "\" symbol_rate=\"27500000\" polarization=\"" + std::to_string(t % 2) +
                   "\" fec_inner=\"3\" system=\"1\" modulation=\"2\"";
            // Rows 0, 10, ... 90 carry stream ids 0 to 9.
            if (t % 10 == 0) out += " is_id=\"" + std::to_string(t / 10) + "\" pls_code=\"0\" pls_mode=\"0\"";
            out += "/>\n";
        }
        out += "\t</sat>\n";
    }
    return out + "</satellites>\n";
}

// Built on the first call and kept, so the benchmarks share one text and none of them builds it
// inside a timed loop.
const std::string& Content() {
    static const std::string text = FullFile();
    return text;
}

// A folder in memory when the machine has one, so the numbers are the program's own work.
std::filesystem::path ScratchDir() {
    const std::filesystem::path base =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    // The process id keeps two runs at the same time from removing each other's folder.
    std::filesystem::path dir = base / ("kestrova-bench-satxml-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

void BM_ReadSatellitesXml(benchmark::State& state) {
    const std::filesystem::path dir = ScratchDir();
    const std::filesystem::path file = dir / "satellites.xml";
    {
        FILE* f = std::fopen(file.c_str(), "wb");
        std::fwrite(Content().data(), 1, Content().size(), f);
        std::fclose(f);
    }
    QuietUi ui;
    size_t rows = 0;
    for (auto _ : state) {
        // A new table for each pass, so rows do not pile up; freeing it counts in the time.
        SatXmlTable table;
        ReadSatXML(file, table, ui);
        rows = table.rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["transponders"] = static_cast<double>(rows);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ReadSatellitesXml)->Unit(benchmark::kMillisecond);

void BM_WriteSatellitesXml(benchmark::State& state) {
    const std::filesystem::path dir = ScratchDir();
    QuietUi ui;
    SatXmlTable table;
    // Parsed once before the loop, so only the writing is timed.
    ParseSatXML(Content(), "satellites.xml", table, ui);
    FileSetOptions options;
    options.DeleteBackup = true;
    // A fixed version and a default time give each pass the same stamp.
    const WriteStamp stamp{"1.2.3.4", {}};
    std::string error;
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteSatXML(dir / "satellites.xml", table, options, stamp, ui, &error));
    state.counters["transponders"] = static_cast<double>(table.rows.size());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WriteSatellitesXml)->Unit(benchmark::kMillisecond);

// The update's work on a file read: every satellite transponder of the services compared with the
// file's rows, the missing ones added, the rows ordered for writing.
void BM_SatellitesUpdate(benchmark::State& state) {
    QuietUi ui;
    FileSetOptions fileOptions;
    FileSet set;
    ReadServices(bench::SyntheticServicesDb(100000, 5001), "lamedb", set, false, fileOptions, ui);
    SatXmlTable read;
    ParseSatXML(Content(), "satellites.xml", read, ui);
    SatXmlMergeCounts counts;
    for (auto _ : state) {
        state.PauseTiming();
        // The merge adds rows to its table, so a second pass over the same one would find nothing
        // missing. Each pass therefore starts from a copy of the rows read, made while the clock
        // is stopped.
        SatXmlTable table = read;
        state.ResumeTiming();
        counts = MergeSetTransponders(set, table, state.range(0) == 1, false, ui);
        benchmark::DoNotOptimize(table.rows.data());
    }
    state.SetLabel(state.range(0) == 1 ? "clear" : "update");
    state.counters["services"] = static_cast<double>(set.cdsSERV.size());
    // Counts of the last pass, which starts from the same rows as the others.
    state.counters["added"] = counts.added;
}
// Argument 0 runs as "update", 1 as "clear".
BENCHMARK(BM_SatellitesUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

#endif
