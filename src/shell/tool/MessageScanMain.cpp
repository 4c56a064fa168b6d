// Regenerates or checks the English language file from the program's sources.
//   kestrova_message_scan --write <English.lng> <source folder>…   rewrite the file
//   kestrova_message_scan --check <English.lng> <source folder>…   exit 1 listing keys the file lacks
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "MessageScan.h"
#include "Version.h"

namespace {

// Opened in binary so that line ends are handled here alone: getline splits at the line feed and
// the carriage return before it is dropped, so files with either ending compare equal. A file that
// cannot be opened gives no lines, just as an empty one does.
std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string Now() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

}  // namespace

// Exit codes: 2 for wrong arguments, 1 for missing keys or a failed write, 0 otherwise. At least
// one source folder is required, hence the minimum of four arguments with the program name.
// Invalid keys are reported in both modes but do not change the exit code.
int main(int argc, char** argv) {
    if (argc < 4 || (std::string(argv[1]) != "--write" && std::string(argv[1]) != "--check")) {
        std::fprintf(stderr, "usage: %s --write|--check <English.lng> <source folder>...\n", argv[0]);
        return 2;
    }
    const bool write = std::string(argv[1]) == "--write";
    const std::string file = argv[2];
    std::vector<std::string> folders(argv + 3, argv + argc);
    const kestrova::MessageScan scan = kestrova::ScanSourceFolders(folders);
    for (const std::string& bad : scan.invalid)
        std::fprintf(stderr, "skipped (holds \"=\" or a line break): %s\n", bad.c_str());
    const std::vector<std::string> existing = ReadLines(file);

    if (!write) {
        const std::vector<std::string> missing = kestrova::MissingKeys(scan, existing);
        for (const std::string& key : missing)
            std::fprintf(stderr, "missing in %s: %s\n", file.c_str(), key.c_str());
        if (!missing.empty()) {
            std::fprintf(stderr,
                         "%zu message(s) missing; regenerate with: cmake --build --preset release "
                         "--target update_english_lng\n",
                         missing.size());
            return 1;
        }
        std::printf("%zu messages, all in %s\n", scan.keys.size(), file.c_str());
        return 0;
    }

    // The date changes only when the entries do, so a regeneration without changes leaves the file.
    std::string date = Now();
    // Takes the text after the marker letter; if several lines start with it, the last one wins.
    // The current time stays when there is none.
    for (const std::string& line : existing)
        if (!line.empty() && (line[0] == 'D' || line[0] == 'd')) date = line.substr(1);
    std::vector<std::string> lines =
        kestrova::EnglishFileLines(scan, existing, kestrova::GetAppVersion(), date);
    // Date lines and empty lines are left out of the comparison. Any other difference, including a
    // changed order, leads to a rewrite.
    std::vector<std::string> oldBody, newBody;
    for (const std::string& l : existing)
        if (!l.empty() && l[0] != 'D' && l[0] != 'd') oldBody.push_back(l);
    for (const std::string& l : lines)
        if (!l.empty() && l[0] != 'D' && l[0] != 'd') newBody.push_back(l);
    if (oldBody == newBody) {
        std::printf("%s is up to date (%zu messages)\n", file.c_str(), scan.keys.size());
        return 0;
    }
    // The date line must be the second entry of lines, as it is overwritten by index.
    lines[1] = std::string(1, 'D').append(Now());
    // Written beside the target, so the rename stays within one folder and the old file remains
    // whole until the new one is complete.
    const std::string temp = file + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        for (const std::string& l : lines)
            out << l << "\r\n";
        // Buffered output can fail as late as the flush, so the stream is tested only after it.
        // The enclosing block closes the file before the rename.
        out.flush();
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", temp.c_str());
            return 1;
        }
    }
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        std::fprintf(stderr, "cannot replace %s\n", file.c_str());
        return 1;
    }
    std::printf("%s written (%zu messages)\n", file.c_str(), scan.keys.size());
    return 0;
}
