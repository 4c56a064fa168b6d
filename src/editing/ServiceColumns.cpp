/*
 * Turns a services row into what the list draws: the text of a cell and the style of the row.
 * AppendServiceCell works out the delivery (satellite, cable or terrestrial) first and picks the
 * field and its format by column, since several columns read differently or stay blank for some
 * deliveries. Satellite names come from the positions table through FindPosition, which the hints
 * use as well. The two constant tables hold the layout and are tied to the order of ServCol.
 */
#include "ServiceColumns.h"

#include <charconv>
#include <cstring>

#include "CleanText.h"
#include "TextUtil.h"

namespace kestrova {

namespace {

// Indexed by the value of ServCol, so the entries must stand in the enum's order and not in the
// order shown. The caption "Type" occurs twice: first for the type's text, later for its number
// (ServType).
constexpr std::array<ColumnInfo, kServColumnCount> kColumns{{
    {"Service", 125, Align::Left}, {"Package", 125, Align::Left},     {"Type", 40, Align::Center},
    {"Ch.Nr.", 45, Align::Right},  {"Satellite", 90, Align::Left},    {"Frequency", 40, Align::Center},
    {"Pol", 30, Align::Center},    {"Symbolrate", 45, Align::Center}, {"FEC", 35, Align::Center},
    {"SatPos", 40, Align::Right},  {"SID", 35, Align::Right},         {"TSID", 35, Align::Right},
    {"NID", 35, Align::Right},     {"Type", 35, Align::Right},        {"VPID", 35, Align::Right},
    {"APID", 36, Align::Right},    {"TPID", 35, Align::Right},        {"PPID", 35, Align::Right},
    {"3PID", 35, Align::Right},    {"Namespace", 75, Align::Right},   {"Flags", 55, Align::Left},
    {"AceNr", 0, Align::Right},    {"System", 50, Align::Center},     {"Modulation", 65, Align::Center},
}};

// Each column must stand here exactly once. A forgotten entry would still compile: the array's
// last place would be filled with value 0, which is Service, and that column would show twice.
constexpr std::array<ServCol, kServColumnCount> kDisplayOrder{
    ServCol::Service,    ServCol::Package,   ServCol::Type,       ServCol::ChNr,  ServCol::Satellite,
    ServCol::Frequency,  ServCol::Pol,       ServCol::Symbolrate, ServCol::FEC,   ServCol::System,
    ServCol::Modulation, ServCol::SatPos,    ServCol::SID,        ServCol::TSID,  ServCol::NID,
    ServCol::ServType,   ServCol::VPID,      ServCol::APID,       ServCol::TPID,  ServCol::PPID,
    ServCol::PID3,       ServCol::Namespace, ServCol::Flags,      ServCol::AceNr,
};

// The longest 64-bit number takes 20 characters with its sign, so 24 are enough and the result
// needs no error check. to_chars writes no terminating null, hence the append up to r.ptr.
void AppendInt(std::string& out, int64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// The decimal text without its last `drop` digits.
void AppendDropped(std::string& out, int32_t v, size_t drop) {
    // Digits are cut off, not rounded: 11836000 without 3 gives 11836, and 474000000 without 6
    // gives 474. A number with no more than drop characters, such as 0, leaves the cell empty.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    size_t n = static_cast<size_t>(r.ptr - buf);
    if (n > drop) out.append(buf, n - drop);
}

// Every value other than 0, 1 and 2 reads "R"; there is no "invalid" here as there is for FEC.
const char* PolText(int32_t pol) {
    switch (pol) {
        case 0:
            return "H";
        case 1:
            return "V";
        case 2:
            return "L";
        default:
            return "R";
    }
}

const char* FecText(int32_t fec) {
    static constexpr const char* kFec[] = {"auto", "1/2", "2/3", "3/4", "5/6",
                                           "7/8",  "8/9", "3/5", "4/5", "9/10"};
    return fec >= 0 && fec <= 9 ? kFec[fec] : "invalid";
}

const char* SystemText(const ServiceRow& r, ServiceDelivery d) {
    if (d == ServiceDelivery::Cable) return "DVB-C";
    if (d == ServiceDelivery::Terrestrial) return "DVB-T";
    return r.servSatSystem == 0 ? "DVB-S" : r.servSatSystem == 1 ? "DVB-S2" : "invalid";
}

// servModulation has two meanings, so its range is checked per delivery: value 2 is QAM32 on cable
// and 8PSK on a satellite service whose servSatSystem is 1. Every other satellite service reads
// QPSK without a look at servModulation.
const char* ModulationText(const ServiceRow& r, ServiceDelivery d) {
    if (d == ServiceDelivery::Terrestrial) return "";
    if (d == ServiceDelivery::Cable) {
        static constexpr const char* kQam[] = {"Auto", "QAM16", "QAM32", "QAM64", "QAM128", "QAM256"};
        return r.servModulation >= 0 && r.servModulation <= 5 ? kQam[r.servModulation] : "invalid";
    }
    if (r.servSatSystem != 1) return "QPSK";
    static constexpr const char* kSat[] = {"Auto", "QPSK", "8PSK"};
    return r.servModulation >= 0 && r.servModulation <= 2 ? kSat[r.servModulation] : "invalid";
}

// The hints search this text for single letters, so a new flag needs a letter not yet in use.
// start marks where out ended on entry, because out may hold earlier text: X gets its space only
// after another flag of this row, giving "LN X" but "X" alone.
void AppendFlags(const ServiceRow& r, std::string& out) {
    size_t start = out.size();
    if (r.servLock == 1) out += 'L';
    if (r.servFlags & kFlagKeep) out += 'K';
    if (r.servFlags & kFlagHide) out += 'H';
    if (r.servFlags & kFlagCachedPids) out += 'P';
    if (r.servFlags & kFlagNew) out += 'N';
    if (r.servFlags & kFlagOwnMark) out += out.size() == start ? "X" : " X";
}

// A position that is unknown, or known without a name, is shown as the bare servPos, such as 192,
// so the cell is not left empty. DeleteServicesOfPosition compares these texts to choose what it
// deletes.
void AppendSatellite(const ServiceRow& r, ServiceDelivery d, const PosTable& positions, std::string& out) {
    if (d == ServiceDelivery::Terrestrial) {
        out += "Terrestrial";
    } else if (d == ServiceDelivery::Cable) {
        out += "Cable";
    } else if (const PosRow* p = FindPosition(positions, r.servPos); p && !p->PosName.empty()) {
        out += p->PosName;
    } else {
        AppendInt(out, r.servPos);
    }
}

}  // namespace

const ColumnInfo& ServColumnInfo(ServCol c) {
    return kColumns[static_cast<size_t>(c)];
}

const std::array<ServCol, kServColumnCount>& ServDisplayOrder() {
    return kDisplayOrder;
}

// The form given is tried first, then the same place counted the other way round: 3592 is also
// looked for as -8, and -8 as 3592. Values from 0 to 1800 have one form only. Null means neither
// form is in the table.
const PosRow* FindPosition(const PosTable& positions, int32_t pos) {
    if (const PosRow* p = positions.get(pos)) return p;
    if (pos > 1800 && pos < 3600) return positions.get(pos - 3600);
    if (pos < 0 && pos > -1800) return positions.get(pos + 3600);
    return nullptr;
}

// Only appends, so a caller that reuses one buffer for several cells must clear it in between. The
// switch has no default: a new ServCol value stays blank until it gets a case here.
void AppendServiceCell(const ServiceRow& r, ServCol col, const PosTable& positions, bool transliteration,
                       std::string& out) {
    const ServiceDelivery d = DeliveryOf(r);
    const bool sat = d == ServiceDelivery::Satellite;
    switch (col) {
        case ServCol::Service:
            out += r.servCleanName;
            break;
        case ServCol::Package:
            // Only the emphasis pairs (C2 86, C2 87) and transliteration change a package.
            if (!transliteration && std::memchr(r.servPackage.data(), 0xC2, r.servPackage.size()) == nullptr)
                out += r.servPackage;
            else
                out += CleanText(r.servPackage, transliteration);
            break;
        case ServCol::Type:
            out += r.servTypeTxt;
            break;
        case ServCol::ChNr:
            // A service without a number shows an empty cell, not 0.
            if (r.servNr) AppendInt(out, *r.servNr);
            break;
        case ServCol::Satellite:
            AppendSatellite(r, d, positions, out);
            break;
        case ServCol::Frequency:
            // Terrestrial frequencies lose six digits and the others three, so 474000000 shows as
            // 474 and 11836000 as 11836.
            AppendDropped(out, r.servFreq, d == ServiceDelivery::Terrestrial ? 6 : 3);
            break;
        case ServCol::Pol:
            if (sat) out += PolText(r.servPol);
            break;
        case ServCol::Symbolrate:
            if (d != ServiceDelivery::Terrestrial) AppendDropped(out, r.servSymb, 3);
            break;
        case ServCol::FEC:
            if (sat) out += FecText(r.servFEC);
            break;
        case ServCol::SatPos:
            if (sat)
                out += FormatPosition(r.servPos);
            else
                out += d == ServiceDelivery::Terrestrial ? "T" : "C";
            break;
        case ServCol::SID:
            AppendInt(out, r.servSID);
            break;
        case ServCol::TSID:
            AppendInt(out, r.servTSID);
            break;
        case ServCol::NID:
            AppendInt(out, r.servNID);
            break;
        case ServCol::ServType:
            AppendInt(out, r.servType);
            break;
        case ServCol::VPID:
            AppendInt(out, r.servVPID);
            break;
        case ServCol::APID:
            AppendInt(out, r.servAPID);
            break;
        case ServCol::TPID:
            AppendInt(out, r.servTPID);
            break;
        case ServCol::PPID:
            AppendInt(out, r.servPPID);
            break;
        case ServCol::PID3:
            AppendInt(out, r.serv3PID);
            break;
        case ServCol::Namespace:
            // Decimal here, while HintReference writes the same value in hexadecimal.
            AppendInt(out, r.servUniq);
            break;
        case ServCol::Flags:
            AppendFlags(r, out);
            break;
        case ServCol::AceNr:
            AppendInt(out, r.servAceNr);
            break;
        case ServCol::System:
            out += SystemText(r, d);
            break;
        case ServCol::Modulation:
            out += ModulationText(r, d);
            break;
    }
}

std::string ServiceCellText(const ServiceRow& row, ServCol col, const PosTable& positions,
                            bool transliteration) {
    std::string s;
    AppendServiceCell(row, col, positions, transliteration, s);
    return s;
}

std::string ServiceFlagsText(const ServiceRow& row) {
    std::string s;
    AppendFlags(row, s);
    return s;
}

// The shade follows a fixed rank: a row that is both marked and new gets OwnMark. Only a row with
// neither flag alternates, by its place in the view and not in the table, so the stripes stay
// regular after sorting or filtering.
ServiceRowStyle ServiceStyle(const ServiceRow& row, size_t viewRow, bool blackList) {
    ServiceRowStyle st;
    if (row.servFlags & kFlagOwnMark)
        st.shade = RowShade::OwnMark;
    else if (row.servFlags & kFlagNew)
        st.shade = RowShade::New;
    else
        st.shade = viewRow % 2 == 0 ? RowShade::Even : RowShade::Odd;
    // servLock alone does not colour the font; under a whitelist a row with servLock 1 keeps the
    // normal one.
    st.redFont = blackList && row.servLock == 1;
    st.encrypted = row.servExtra.find("C:") != std::string::npos;
    return st;
}

}  // namespace kestrova
