/*
 * Backs the tests' work with logs and files: it searches the rows a ScriptedUi recorded, makes and
 * removes scratch folders, and reads and writes files as raw bytes. CopyFolder fills a TempDir
 * from a FixturePath folder, and ReadFile, FilesOf and TempFilesIn then show what a run left
 * there. ReadFile and WriteFile throw when a file cannot be opened, so a wrong path does not pass
 * for empty content.
 */
#include "TestSupport.h"

#include "SafeWrite.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace kestrova::test {

// Counts rows, not occurrences: a row holding needle twice adds one. Severity is not searched, and
// an empty needle matches every row.
size_t ScriptedUi::logCount(std::string_view needle) const {
    size_t n = 0;
    for (const LogRow& r : runLog.rows()) {
        if (r.Text.find(needle) != std::string::npos) ++n;
    }
    return n;
}

std::string ScriptedUi::logText() const {
    std::string s;
    for (const LogRow& r : runLog.rows())
        s += r.Severity + " " + r.Text + "\n";
    return s;
}

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (int i = 0; i < 100; ++i) {
        auto p = base / ("kestrova-test-" + std::to_string(rd()));
        // create_directory returns false for a name already taken, and the loop then draws another
        // number; a real failure, such as a missing parent, throws from here at once.
        if (std::filesystem::create_directory(p)) {
            path_ = p;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // Restore write bits first: tests make folders read-only.
    for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec)) {
        std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    // The walk above does not visit path_ itself, and without its write bit its entries could not
    // be removed.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(path_, ec);
}

std::map<std::string, std::string> FilesOf(const std::filesystem::path& dir) {
    std::map<std::string, std::string> m;
    for (auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.is_regular_file()) m[e.path().filename().string()] = ReadFile(e.path());
    }
    return m;
}

std::vector<std::string> TempFilesIn(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        if (IsTempFileName(n)) out.push_back(n);
    }
    return out;
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream ss;
    // An empty file sets the fail bit on ss, but str() still returns "".
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const std::filesystem::path& p, std::string_view content) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + p.string());
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

void CopyFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
    for (auto& e : std::filesystem::directory_iterator(from)) {
        if (e.is_regular_file()) {
            std::filesystem::copy_file(e.path(), to / e.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
            // A read-only fixture can pass its mode on to the copy, and tests must be able to save
            // over it.
            std::filesystem::permissions(to / e.path().filename(), std::filesystem::perms::owner_read |
                                                                       std::filesystem::perms::owner_write);
        }
    }
}

std::filesystem::path FixturePath(std::string_view name) {
    return std::filesystem::path(KESTROVA_TEST_FIXTURES) / name;
}

}  // namespace kestrova::test
