#pragma once
// The row layout of the services list: its columns in data order, their captions and default
// widths, the text of a cell built from a services row, and how a row is drawn.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "Tables.h"

namespace kestrova {

// The columns in data order: the caption, then the sub-items 0 to 22.
enum class ServCol : uint8_t {
    Service,
    Package,
    Type,
    ChNr,
    Satellite,
    Frequency,
    Pol,
    Symbolrate,
    FEC,
    SatPos,
    SID,
    TSID,
    NID,
    ServType,
    VPID,
    APID,
    TPID,
    PPID,
    PID3,
    Namespace,
    Flags,
    AceNr,
    System,
    Modulation,
};
inline constexpr int kServColumnCount = 24;

// The sub-item position of a column (-1 for the caption).
inline int ServSubItem(ServCol c) {
    return static_cast<int>(c) - 1;
}

enum class Align : uint8_t { Left, Center, Right };

struct ColumnInfo {
    const char* caption;  // English title, translated by the view
    int width;            // default width; 0 for a hidden column
    Align align;
};

const ColumnInfo& ServColumnInfo(ServCol c);
// Data columns in the order they are shown: "System" and "Modulation" follow "FEC".
const std::array<ServCol, kServColumnCount>& ServDisplayOrder();

// The text of one cell, appended to out. positions supplies the satellite names; the package is
// shown in its CleanText form.
void AppendServiceCell(const ServiceRow& row, ServCol col, const PosTable& positions, bool transliteration,
                       std::string& out);
std::string ServiceCellText(const ServiceRow& row, ServCol col, const PosTable& positions,
                            bool transliteration);

// The "Flags" cell: L K H P N, then " X", trimmed.
std::string ServiceFlagsText(const ServiceRow& row);

// The positions table row of a position; a west position is also looked for in its other form
// (negative or 3600-based).
const PosRow* FindPosition(const PosTable& positions, int32_t pos);
// One form for east/west positions when positions of two tables are compared.
inline int32_t NormalPosition(int32_t pos) {
    return pos > 1800 && pos < 3600 ? pos - 3600 : pos;
}

enum class ServiceDelivery : uint8_t { Satellite, Cable, Terrestrial };
inline ServiceDelivery DeliveryOf(const ServiceRow& row) {
    if (row.servSTC.size() == 1) {
        if (row.servSTC[0] == 's') return ServiceDelivery::Satellite;
        if (row.servSTC[0] == 't') return ServiceDelivery::Terrestrial;
    }
    return ServiceDelivery::Cable;
}

// Row backgrounds of the lists: even and odd rows alternate (RowColor and the list colour less
// one) unless the row has a colour of its own.
enum class RowShade : uint8_t { Even, Odd, OwnMark, New, LockedBlacklist, LockedWhitelist };
struct Rgb {
    uint8_t r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
inline constexpr Rgb kOwnMarkBack{192, 220, 192};
inline constexpr Rgb kNewBack{255, 223, 170};
inline constexpr Rgb kLockedBlacklistBack{255, 0, 0};
inline constexpr Rgb kLockedWhitelistBack{163, 247, 138};

struct ServiceRowStyle {
    RowShade shade = RowShade::Even;
    bool redFont = false;    // locked while the lock list is a blacklist
    bool encrypted = false;  // the row shows the encryption picture
};
ServiceRowStyle ServiceStyle(const ServiceRow& row, size_t viewRow, bool blackList);

}  // namespace kestrova
