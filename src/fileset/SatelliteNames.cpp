#include "SatelliteNames.h"

#include <optional>
#include <string_view>

#include "Numbers.h"
#include "TextUtil.h"

namespace kestrova {

namespace {

// The text between attr + Q and the next Q of the line.
std::optional<std::string_view> Attribute(std::string_view line, std::string_view attr) {
    size_t at = line.find(attr);
    if (at == std::string_view::npos) return std::nullopt;
    size_t start = at + attr.size();
    size_t end = line.find('"', start);
    if (end == std::string_view::npos) return std::nullopt;
    return line.substr(start, end - start);
}

// One form for east/west positions: sets may hold west as negative or as 3600 - west.
int32_t Normalised(int32_t p) {
    return p > 1800 ? p - 3600 : p;
}

void NamePosition(PosTable& pos, int32_t position, std::string_view name) {
    const int32_t n = Normalised(position);
    bool found = false;
    for (int32_t key : {position, n, n + 3600}) {
        if (Normalised(key) != n) continue;
        if (PosRow* row = pos.getMutable(key)) {
            row->PosName = std::string(name);
            found = true;
        }
    }
    if (!found) pos.add(PosRow{position, FormatPosition(position), std::string(name)});
}

}  // namespace

void ReadSatelliteNames(const SetFolder& folder, PosTable& pos) {
    if (!folder.exists("satellites.xml")) return;
    const std::string content = folder.read("satellites.xml");
    LineReader lines(content);
    std::string_view line;
    while (lines.next(line)) {
        std::optional<std::string_view> posText = Attribute(line, "position=\"");
        if (!posText) continue;
        std::optional<int32_t> position = ParseDec(*posText);
        std::optional<std::string_view> name = Attribute(line, "name=\"");
        if (!position || !name || name->empty()) continue;
        NamePosition(pos, *position, *name);
    }
}

}  // namespace kestrova
