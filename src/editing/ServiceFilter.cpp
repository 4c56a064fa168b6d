/*
 * Turns the filter's settings into a test over services rows and builds the lists of positions to
 * choose from. ServicePredicate prepares its criteria once, when it is constructed: blank texts
 * are dropped, the others cut and upper-cased, the position normalised. Each call then only
 * compares one row with them. The two list builders scan the services table of a FileSet, take
 * names from its positions table and leave the set unchanged.
 */
#include "ServiceFilter.h"

#include <algorithm>
#include <map>

#include "FileSet.h"
#include "ServiceColumns.h"
#include "TextUtil.h"
#include "UiPort.h"

namespace kestrova {

namespace {

constexpr int32_t kTypeSDH264 = 22;
constexpr int32_t kTypeHD1 = 25;
constexpr int32_t kTypeHD2 = 17;
constexpr size_t kMaxPatternBytes = 255;

// Flags of exactly 0x40 pass; the same value with a bit outside the five masks fails, and so does
// 0.
bool IsNew(int32_t flags) {
    // Bit 0x40 with nothing but keep, hide, cached PIDs and the own mark beside it.
    return (flags & kFlagNew) != 0 &&
           (flags & ~(kFlagNew | kFlagKeep | kFlagHide | kFlagCachedPids | kFlagOwnMark)) == 0;
}

// The size test comes first, so an empty servSTC fails before its first character is read.
bool IsStc(const ServiceRow& r, char c) {
    return r.servSTC.size() == 1 && r.servSTC[0] == c;
}
bool IsTV(const ServiceRow& r) {
    return r.servTypeTxt.size() == 2 && r.servTypeTxt[0] == 'T' && r.servTypeTxt[1] == 'V';
}
bool IsRadio(const ServiceRow& r) {
    return r.servTypeTxt.size() == 5 && std::string_view(r.servTypeTxt) == "Radio";
}

}  // namespace

std::string FilterHint(UiPort& ui) {
    return ui.tr(
        "Use % as substitute for zero or more characters (e.g. %sky% shows all services with \"sky\" in "
        "name),~use _ "
        "as substitute for exactly one character (e.g. _sky_ in package filter shows services of provider "
        "\"BSkyB\"),~use \\ as escape character (e.g. %\\%% shows all services with \"%\" in name)");
}

bool IsBlankFilterText(std::string_view text) {
    return Trim(text).empty();
}

// Upper-casing touches a to z only, so the length stays within the cut made before it. Blanks
// around the typed text are kept as part of the pattern.
std::string FilterPatternText(std::string_view typed) {
    return UpperAscii(Utf8Prefix(typed, kMaxPatternBytes));
}

ServicePredicate::ServicePredicate(const ServiceFilter& f)
    : type_(f.type), satellite_(f.satellite), system_(f.system), crypto_(f.crypto) {
    if (!IsBlankFilterText(f.package)) package_.emplace(FilterPatternText(f.package));
    if (!IsBlankFilterText(f.name)) name_.emplace(FilterPatternText(f.name));
    // Both sides of the comparison must be normalised, here and in operator(), or a west position
    // stored in its other form would not match.
    if (satellite_) satellite_ = NormalPosition(*satellite_);
    // The optionals are tested for holding a value, so a chosen position 0 still makes the filter
    // active.
    active_ = type_ != TypeChoice::All || satellite_ || package_ || name_ || system_ != SystemChoice::Any ||
              crypto_ != CryptoChoice::Any;
}

// Each criterion can only reject, so they combine as AND and a default-constructed predicate
// passes every row.
bool ServicePredicate::operator()(const ServiceRow& r) const {
    // Number tests first, the text patterns last.
    if (satellite_ && NormalPosition(r.servPos) != *satellite_) return false;
    switch (system_) {
        case SystemChoice::Any:
            break;
        case SystemChoice::DVBS:
            // Satellite services only: a cable service's modulation code 1 is no DVB-S.
            if (r.servSatSystem != 0 || r.servModulation != 1 || !IsStc(r, 's')) return false;
            break;
        case SystemChoice::DVBS2:
            if (r.servSatSystem != 1 || !IsStc(r, 's')) return false;
            break;
        case SystemChoice::DVBC:
            if (!IsStc(r, 'c')) return false;
            break;
        case SystemChoice::DVBT:
            if (!IsStc(r, 't')) return false;
            break;
    }
    // One box holds one choice, so encryption, new and locked cannot be combined. A servCrypto
    // other than 0 or 1 matches neither of the first two.
    switch (crypto_) {
        case CryptoChoice::Any:
            break;
        case CryptoChoice::Encrypted:
            if (r.servCrypto != 1) return false;
            break;
        case CryptoChoice::Unencrypted:
            if (r.servCrypto != 0) return false;
            break;
        case CryptoChoice::OnlyNew:
            if (!IsNew(r.servFlags)) return false;
            break;
        case CryptoChoice::OnlyLocked:
            if (r.servLock != 1) return false;
            break;
    }
    // TV, Radio and Data go by the type text, the HD and SD H.264 choices by the type number. Data
    // takes whatever is neither TV nor Radio, an empty type text included.
    switch (type_) {
        case TypeChoice::All:
            break;
        case TypeChoice::TV:
            if (!IsTV(r)) return false;
            break;
        case TypeChoice::TVOnlyHD:
            if (r.servType != kTypeHD1 && r.servType != kTypeHD2) return false;
            break;
        case TypeChoice::TVOnlySDH264:
            if (r.servType != kTypeSDH264) return false;
            break;
        case TypeChoice::Radio:
            if (!IsRadio(r)) return false;
            break;
        case TypeChoice::TVAndRadio:
            if (!IsTV(r) && !IsRadio(r)) return false;
            break;
        case TypeChoice::Data:
            if (IsTV(r) || IsRadio(r)) return false;
            break;
    }
    // The patterns are upper-cased, so they must meet the upper-cased columns; that makes the
    // match ignore ASCII case.
    if (package_ && !package_->matches(r.servPackageUpper)) return false;
    if (name_ && !name_->matches(r.servCleanNameUpper)) return false;
    return true;
}

std::vector<SatelliteChoice> SatelliteChoices(const FileSet& set) {
    // The first service of each position gives its form and its name.
    std::map<int32_t, size_t> first;
    const auto& rows = set.cdsSERV.rows();
    // try_emplace leaves an existing key alone, so the lowest row wins, and the map's key order
    // gives the ascending positions.
    for (size_t i = 0; i < rows.size(); ++i)
        first.try_emplace(NormalPosition(rows[i].servPos), i);
    std::vector<SatelliteChoice> out;
    out.reserve(first.size());
    for (const auto& [pos, i] : first) {
        // The stored form, not the normalised key, is looked up and returned; ServicePredicate
        // normalises it again. Without a named position row, 192 is shown as "192".
        int32_t stored = rows[i].servPos;
        const PosRow* p = FindPosition(set.cdsPos, stored);
        std::string text = p && !p->PosName.empty() ? p->PosName : std::to_string(stored);
        if (!IsBlankFilterText(text)) out.push_back({std::move(text), stored});
    }
    return out;
}

std::vector<SatelliteChoice> DeleteSatelliteChoices(const FileSet& set) {
    std::map<int32_t, size_t> first;
    const auto& rows = set.cdsSERV.rows();
    // The key here is the position as stored, so the two forms of a west position stay separate
    // entries.
    for (size_t i = 0; i < rows.size(); ++i)
        first.try_emplace(rows[i].servPos, i);
    std::vector<SatelliteChoice> out;
    for (const auto& [pos, i] : first) {
        std::string text = ServiceCellText(rows[i], ServCol::Satellite, set.cdsPos, false);
        if (!IsBlankFilterText(text)) out.push_back({std::move(text), pos});
    }
    // Equal names keep the map's ascending position order, because the sort is stable.
    std::stable_sort(out.begin(), out.end(), [](const SatelliteChoice& a, const SatelliteChoice& b) {
        return CompareNoCaseAscii(a.text, b.text) < 0;
    });
    return out;
}

}  // namespace kestrova
