// kestrova_roundtrip IN OUT: opens the file-set in folder IN as the program does, saves it into folder
// OUT with save-as (OUT is made when it does not exist), and prints the line errors of the open per
// file. Exit status 0 only when both worked.
// kestrova_roundtrip --satellites IN OUT: reads the satellites.xml file IN and writes it as OUT,
// printing the number of invalid lines skipped.
#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Options.h"
#include "SatellitesXml.h"
#include "SetSession.h"
#include "UiPort.h"

namespace fs = std::filesystem;

namespace {

// Prints boxes and log rows on stderr, so a refused set says why; the folder choice is OUT.
class ConsoleUi : public kestrova::BasicUiPort {
  public:
    explicit ConsoleUi(std::string out) : out_(std::move(out)) {}
    void log(char severity, std::string_view text) override {
        if (severity != 'i') std::cerr << severity << ' ' << text << '\n';
        BasicUiPort::log(severity, text);
    }
    void message(kestrova::BoxKind, std::string_view text) override { std::cerr << text << '\n'; }
    bool selectDir(std::string& folder, bool) override {
        folder = out_;
        return true;
    }

  private:
    std::string out_;
};

// A run's rows and texts take some tens of megabytes: in 2 MB pages the kernel maps them, and frees
// them at exit, with a few dozen faults instead of thousands. The heap is grown once by about what
// the open of `in` will use and advised; malloc then hands that memory out as the rows come.
void UseLargePagesForHeap(const fs::path& in) {
    // A set's memory is about sixteen times its services file (lamedb, or services in the oldest
    // sets); one look at that file, where listing the folder would cost more than it saves.
    std::error_code ec;
    uintmax_t bytes = 0;
    for (const char* name : {"lamedb", "services"}) {
        const uintmax_t size = fs::file_size(in / name, ec);
        if (!ec) bytes = std::max(bytes, size);
    }
    constexpr size_t kBlock = 16 << 20;  // below the mmap threshold, so taken from the heap
    const size_t want = static_cast<size_t>(std::min<uintmax_t>(bytes * 16, uintmax_t{1} << 30));
    std::vector<char*> blocks;
    for (size_t got = 0; got < want; got += kBlock) {
        auto* b = static_cast<char*>(std::malloc(kBlock));
        if (!b) break;
        blocks.push_back(b);
    }
#if defined(MADV_HUGEPAGE)
    if (!blocks.empty()) {
        // The blocks follow one another in the heap: one advice for the span they cover.
        constexpr uintptr_t kLarge = 2 << 20;
        const auto [low, high] = std::minmax_element(blocks.begin(), blocks.end());
        const uintptr_t from = (reinterpret_cast<uintptr_t>(*low) + kLarge - 1) & ~(kLarge - 1);
        const uintptr_t to = (reinterpret_cast<uintptr_t>(*high) + kBlock) & ~(kLarge - 1);
        if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    }
#endif
    for (char* b : blocks)
        std::free(b);
}

int Usage() {
    std::cerr << "usage: kestrova_roundtrip IN OUT\n       kestrova_roundtrip --satellites IN OUT\n";
    return 2;
}

// OUT as an existing folder (made when missing); empty when that fails.
fs::path OutputFolder(std::string_view arg) {
    const fs::path out = fs::absolute(fs::path(arg));
    std::error_code ec;
    fs::create_directories(out, ec);
    if (!fs::is_directory(out, ec)) {
        std::cerr << "not a folder: " << out.string() << '\n';
        return {};
    }
    return out;
}

int RoundTripSet(std::string_view inArg, std::string_view outArg) {
    const fs::path in = fs::absolute(fs::path(inArg));
    const fs::path out = OutputFolder(outArg);
    if (out.empty()) return 1;
    UseLargePagesForHeap(in);
    // The set lives until the process ends: the system takes its memory back at once, where freeing
    // every row and string one by one would cost a good part of the run.
    auto* options = new kestrova::FileSetOptions;
    auto* ui = new ConsoleUi(out.string());
    auto* hooks = new kestrova::SessionHooks;
    auto& session = *new kestrova::SetSession(*options, *ui, *hooks);
    if (!session.openFolder(in.string())) {
        std::cerr << "cannot open the file-set in " << in.string() << '\n';
        return 1;
    }
    const kestrova::OpenErrors& e = session.lastOpenErrors();
    std::cout << "services: " << e.services << "\nbouquets: " << e.bouquets << "\ntv: " << e.tv
              << "\nradio: " << e.radio << '\n';
    if (!session.saveAs()) {
        std::cerr << "cannot save the file-set into " << out.string() << '\n';
        return 1;
    }
    return 0;
}

int RoundTripSatellites(std::string_view inArg, std::string_view outArg) {
    const fs::path in = fs::absolute(fs::path(inArg));
    const fs::path out = fs::absolute(fs::path(outArg));
    kestrova::FileSetOptions options;
    ConsoleUi ui(out.parent_path().string());
    kestrova::SatXmlTable table;
    const kestrova::SatXmlReadResult read = kestrova::ReadSatXML(in, table, ui);
    if (!read.ok) {
        std::cerr << read.error << '\n';
        return 1;
    }
    std::cout << "invalid: " << read.invalid << "\ntransponders: " << table.rows.size() << '\n';
    std::string error;
    const kestrova::WriteStamp stamp{options.AppVersion, std::chrono::system_clock::now()};
    if (kestrova::WriteSatXML(out, table, options, stamp, ui, &error) < 0) {
        std::cerr << error << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

// One command per form of the arguments; a new form is one more line here.
int main(int argc, char** argv) {
    // A run reads and writes files of some megabytes: keep freed memory for the next file rather
    // than mapping and unmapping (and faulting in) fresh pages for each.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 2 && !args[0].starts_with("--")) return RoundTripSet(args[0], args[1]);
    if (args.size() == 3 && args[0] == "--satellites") return RoundTripSatellites(args[1], args[2]);
    return Usage();
}
