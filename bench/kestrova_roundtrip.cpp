// kestrova_roundtrip IN OUT: reads IN/lamedb (or IN/services), writes OUT/<same name> again and
// prints the number of bad lines. Exit status 0 only when both steps worked.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "FileSet.h"
#include "Options.h"
#include "ServicesDb.h"
#include "SetFolder.h"
#include "UiPort.h"

namespace {

// Prints boxes and log rows on stderr, so a refused file says why.
class ConsoleUi : public kestrova::BasicUiPort {
  public:
    void log(char severity, std::string_view text) override {
        std::cerr << severity << ' ' << text << '\n';
        BasicUiPort::log(severity, text);
    }
    void message(kestrova::BoxKind, std::string_view text) override { std::cerr << text << '\n'; }
};

bool WriteOut(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::path tmp = path;
    tmp += ".roundtrip-tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.flush();
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) std::filesystem::remove(tmp, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: kestrova_roundtrip IN OUT\n";
        return 2;
    }
    const std::filesystem::path in = argv[1];
    const std::filesystem::path out = argv[2];
    std::string name = std::filesystem::is_regular_file(in / "lamedb") ? "lamedb" : "services";
    if (!std::filesystem::is_regular_file(in / name)) {
        std::cerr << "no lamedb or services in " << in.string() << '\n';
        return 1;
    }
    if (!std::filesystem::is_directory(out)) {
        std::cerr << "not a folder: " << out.string() << '\n';
        return 1;
    }
    std::string content;
    try {
        content = kestrova::ReadWholeFile(in / name);
    } catch (const kestrova::IoError& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    kestrova::FileSet set;
    kestrova::FileSetOptions options;
    ConsoleUi ui;
    int errors = kestrova::ReadServices(content, (in / name).string(), set, false, options, ui);
    if (errors < 0) {
        std::cerr << (in / name).string() << " is not a services database\n";
        return 1;
    }
    kestrova::WriteStamp stamp{options.AppVersion, std::chrono::system_clock::now()};
    if (!WriteOut(out / name, kestrova::ServicesContent(set, options, stamp))) {
        std::cerr << "cannot write " << (out / name).string() << '\n';
        return 1;
    }
    std::cout << errors << '\n';
    return 0;
}
