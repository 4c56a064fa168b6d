// kestrova_roundtrip IN OUT: opens the file-set in folder IN as the program does, saves it into folder
// OUT with save-as, and prints the line errors of the open per file. Exit status 0 only when both worked.
// kestrova_roundtrip --satellites IN OUT: reads the satellites.xml file IN and writes it as OUT,
// printing the number of invalid lines skipped.
#include <filesystem>
#include <iostream>

#include "Options.h"
#include "SatellitesXml.h"
#include "SetSession.h"
#include "UiPort.h"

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

int RoundTripSatellites(const std::filesystem::path& in, const std::filesystem::path& out) {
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

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "--satellites")
        return RoundTripSatellites(std::filesystem::absolute(argv[2]), std::filesystem::absolute(argv[3]));
    if (argc != 3) {
        std::cerr << "usage: kestrova_roundtrip IN OUT\n       kestrova_roundtrip --satellites IN OUT\n";
        return 2;
    }
    const std::filesystem::path in = std::filesystem::absolute(argv[1]);
    const std::filesystem::path out = std::filesystem::absolute(argv[2]);
    if (!std::filesystem::is_directory(out)) {
        std::cerr << "not a folder: " << out.string() << '\n';
        return 1;
    }
    kestrova::FileSetOptions options;
    ConsoleUi ui(out.string());
    kestrova::SessionHooks hooks;
    kestrova::SetSession session(options, ui, hooks);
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
