#include "ServiceSort.h"

#include <string_view>

#include "TextUtil.h"

namespace kestrova {

namespace {

uint64_t Biased(int32_t v) {
    return static_cast<uint32_t>(v) ^ 0x80000000u;
}
uint64_t Pair(int32_t hi, int32_t lo) {
    return Biased(hi) << 32 | Biased(lo);
}

std::string_view TextOf(const ServiceRow& r, ServiceSortSpec::Text t) {
    switch (t) {
        case ServiceSortSpec::Text::Name:
            return r.servCleanNameUpper;
        case ServiceSortSpec::Text::Package:
            return r.servPackageUpper;
        case ServiceSortSpec::Text::TypeText:
            return r.servTypeTxt;
        default:
            return {};
    }
}

uint64_t TextKey(const ServiceRow& r, ServiceSortSpec::Text t) {
    std::string_view s = TextOf(r, t);
    return TextPrefixKey(s.data(), s.size());
}

// Texts whose keys tie: both are at least eight bytes long and share their first seven.
int CompareTexts(const ServiceRow& x, const ServiceRow& y, ServiceSortSpec::Text t) {
    if (t == ServiceSortSpec::Text::TypeText) return CompareNoCaseAscii(x.servTypeTxt, y.servTypeTxt);
    // The upper-case copies compare as bytes.
    return TextOf(x, t).compare(TextOf(y, t));
}

uint64_t NumericKey(const ServiceRow& r, ServCol c) {
    switch (c) {
        case ServCol::ChNr:
            return r.servNr ? (uint64_t{1} << 32 | Biased(*r.servNr)) : 0;
        case ServCol::Satellite:
        case ServCol::SatPos:
            return Biased(r.servPos) << 32;
        case ServCol::Frequency:
            return Pair(r.servFreq, r.servPol);
        case ServCol::Pol:
            return Biased(r.servPol) << 32;
        case ServCol::Symbolrate:
            return Biased(r.servSymb) << 32;
        case ServCol::FEC:
            return Biased(r.servFEC) << 32;
        case ServCol::System:
            return Biased(r.servSatSystem) << 32;
        case ServCol::Modulation:
            return Pair(r.servModulation, r.servSatSystem);
        case ServCol::SID:
            return Biased(r.servSID) << 32;
        case ServCol::TSID:
            return Biased(r.servTSID) << 32;
        case ServCol::NID:
            return Biased(r.servNID) << 32;
        case ServCol::ServType:
            return Biased(r.servType) << 32;
        case ServCol::VPID:
            return Biased(r.servVPID) << 32;
        case ServCol::APID:
            return Biased(r.servAPID) << 32;
        case ServCol::TPID:
            return Biased(r.servTPID) << 32;
        case ServCol::PPID:
            return Biased(r.servPPID) << 32;
        case ServCol::PID3:
            return Biased(r.serv3PID) << 32;
        case ServCol::Namespace:
            return Biased(r.servUniq) << 32;
        case ServCol::Flags:
            return Biased(r.servFlags) << 32;
        case ServCol::AceNr:
            return Biased(r.servAceNr) << 32;
        default:
            return 0;
    }
}

}  // namespace

uint64_t TextPrefixKey(const char* data, size_t size) {
    uint64_t k = 0;
    size_t n = size < 7 ? size : 7;
    for (size_t i = 0; i < 7; ++i) {
        unsigned char c = i < n ? static_cast<unsigned char>(AsciiUpper(data[i])) : 0;
        k = k << 8 | c;
    }
    return k << 8 | (size < 8 ? size : 8);
}

ServiceSortSpec::ServiceSortSpec(ServiceOrder order, bool sortUseService) : column_(order.column) {
    if (order.namePackage) {
        column_ = ServCol::Service;
        primary_ = Text::Name;
        secondary_ = Text::Package;
        return;
    }
    switch (order.column) {
        case ServCol::Service:
            primary_ = Text::Name;
            break;
        case ServCol::Package:
            primary_ = Text::Package;
            break;
        case ServCol::Type:
            primary_ = Text::TypeText;
            break;
        default:
            break;
    }
    if (sortUseService && order.column != ServCol::Service) secondary_ = Text::Name;
}

std::vector<ServiceSortKey> ServiceSortSpec::buildKeys(const ServiceTable& table) const {
    const auto& rows = table.rows();
    std::vector<ServiceSortKey> keys(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const ServiceRow& r = rows[i];
        ServiceSortKey& k = keys[i];
        k.a = primary_ != Text::None ? TextKey(r, primary_) : NumericKey(r, column_);
        k.b = secondary_ != Text::None ? TextKey(r, secondary_) : 0;
        k.row = static_cast<uint32_t>(i);
    }
    return keys;
}

bool ServiceSortSpec::less(const ServiceTable& table, const ServiceSortKey& x,
                           const ServiceSortKey& y) const {
    if (x.a != y.a) return x.a < y.a;
    if (primary_ != Text::None && (x.a & 0xFF) == 8) {
        int c = CompareTexts(table[x.row], table[y.row], primary_);
        if (c != 0) return c < 0;
    }
    if (x.b != y.b) return x.b < y.b;
    if (secondary_ != Text::None && (x.b & 0xFF) == 8) {
        int c = CompareTexts(table[x.row], table[y.row], secondary_);
        if (c != 0) return c < 0;
    }
    return x.row < y.row;
}

}  // namespace kestrova
