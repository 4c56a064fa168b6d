/*
 * Packs each service row into four integers whose order is the wanted list order, sorts those
 * integers, and goes back to the rows only for long texts the integers cannot tell apart. The
 * constructor picks what fills the two halves of a key: a number or a text first, then optionally
 * a second text. sort() needs the same unchanged table that buildKeys() read, because a key holds
 * a table position and not the whole texts. It orders by integers alone, then repairs the runs
 * whose length byte says that the text goes on past the key.
 */
#include "ServiceSort.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "TextUtil.h"

namespace kestrova {

namespace {

// Flipping the sign bit makes unsigned order follow signed order: the lowest int32_t becomes 0, -1
// becomes 0x7FFFFFFF and 0 becomes 0x80000000. Without it negative values would sort after the
// positive ones.
uint64_t Biased(int32_t v) {
    return static_cast<uint32_t>(v) ^ 0x80000000u;
}
uint64_t Pair(int32_t hi, int32_t lo) {
    return Biased(hi) << 32 | Biased(lo);
}

const std::string& TextOf(const ServiceRow& r, ServiceSorter::Text t) {
    switch (t) {
        case ServiceSorter::Text::Name:
            return r.servCleanNameUpper;
        case ServiceSorter::Text::Package:
            return r.servPackageUpper;
        default:
            return r.servTypeTxt;
    }
}

// Texts whose keys tie: both are at least sixteen bytes long and share their first fifteen.
int CompareTexts(const ServiceRow& x, const ServiceRow& y, ServiceSorter::Text t) {
    // The type text is compared without regard to case because its key was upper-cased while being
    // built; a case-sensitive result would disagree with the key.
    if (t == ServiceSorter::Text::TypeText) return CompareNoCaseAscii(x.servTypeTxt, y.servTypeTxt);
    // The upper-case copies compare as bytes.
    return std::string_view(TextOf(x, t)).compare(TextOf(y, t));
}

// A column without a case gives 0 for each row, which leaves the order to the secondary text, if
// there is one, and then to the table position.
uint64_t NumericKey(const ServiceRow& r, ServCol c) {
    switch (c) {
        case ServCol::ChNr:
            // Bit 32 marks a row that has a number, so rows without one come first, even before
            // the lowest possible number, whose biased value is 0.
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

namespace {

// The key of a text already in upper case.
TextKey UpperTextKey(const char* data, size_t size) {
    // Zeros fill the unused bytes, so a shorter text sorts before one that continues it; the
    // length byte then separates it from a text that ends in real zero bytes.
    unsigned char b[16] = {};
    const size_t n = size < 15 ? size : 15;
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>(data[i]);
    b[15] = static_cast<unsigned char>(size < kLongText ? size : kLongText);
    uint64_t hi, lo;
    std::memcpy(&hi, b, 8);
    std::memcpy(&lo, b + 8, 8);
    // The first text byte must be the most significant one for an integer compare to follow byte
    // order, so a little-endian machine swaps both halves. "AB" gives hi 0x4142000000000000 and lo
    // 2.
    if constexpr (std::endian::native == std::endian::little) {
        hi = __builtin_bswap64(hi);
        lo = __builtin_bswap64(lo);
    }
    return {hi, lo};
}

}  // namespace

TextKey TextPrefixKey(const char* data, size_t size) {
    char b[15];
    const size_t n = size < 15 ? size : 15;
    for (size_t i = 0; i < n; ++i)
        b[i] = AsciiUpper(data[i]);
    // UpperTextKey() sees at most fifteen bytes here, so for a text of 40 bytes it would record a
    // length of 15, not 16.
    TextKey k = UpperTextKey(b, n);
    // The length byte counts the whole text.
    k.lo = (k.lo & ~uint64_t{0xFF}) | (size < kLongText ? size : kLongText);
    return k;
}

ServiceSorter::ServiceSorter(ServiceOrder order, bool sortUseService) : column_(order.column) {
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

std::vector<ServiceSortKey> ServiceSorter::buildKeys(const ServiceTable& table) const {
    const auto& rows = table.rows();
    const size_t n = rows.size();
    std::vector<ServiceSortKey> keys;
    keys.reserve(n);
    // The rows are large: the lines holding their texts are fetched well ahead, the texts'
    // own bytes a little later.
    constexpr size_t kRowsAhead = 16;
    constexpr size_t kTextsAhead = 8;
    for (size_t i = 0; i < n; ++i) {
        if (i + kRowsAhead < n) {
            const ServiceRow& far = rows[i + kRowsAhead];
            // Taking the address does not read the row, whereas data() below reads the string
            // object, so the row has to be fetched before its text.
            if (primary_ != Text::None) __builtin_prefetch(&TextOf(far, primary_));
            if (secondary_ != Text::None) __builtin_prefetch(&TextOf(far, secondary_));
            if (primary_ == Text::None) __builtin_prefetch(&far.servFreq);
        }
        if (i + kTextsAhead < n) {
            const ServiceRow& next = rows[i + kTextsAhead];
            if (primary_ != Text::None) __builtin_prefetch(TextOf(next, primary_).data());
            if (secondary_ != Text::None) __builtin_prefetch(TextOf(next, secondary_).data());
        }
        const ServiceRow& r = rows[i];
        ServiceSortKey k;
        if (primary_ != Text::None) {
            std::string_view t = TextOf(r, primary_);
            TextKey p = primary_ == Text::TypeText ? TextPrefixKey(t.data(), t.size())
                                                   : UpperTextKey(t.data(), t.size());
            k.k[0] = p.hi;
            k.k[1] = p.lo;
        } else {
            k.k[0] = NumericKey(r, column_);
            k.k[1] = 0;
        }
        if (secondary_ != Text::None) {
            // Secondary texts are names or packages, both kept in upper case, so they need no case
            // conversion.
            TextKey p = UpperTextKey(TextOf(r, secondary_).data(), TextOf(r, secondary_).size());
            k.k[2] = p.hi;
            k.k[3] = p.lo;
        } else {
            k.k[2] = 0;
            k.k[3] = 0;
        }
        k.row = static_cast<uint32_t>(i);
        keys.push_back(k);
    }
    return keys;
}

// Comparing each text with the first is enough, because equality carries over to the others. A run
// of one gives true.
bool ServiceSorter::sameTexts(const ServiceTable& table, const ServiceSortKey* first,
                              const ServiceSortKey* last, Text t) {
    for (const ServiceSortKey* k = first + 1; k < last; ++k) {
        if (CompareTexts(table[first->row], table[k->row], t) != 0) return false;
    }
    return true;
}

void ServiceSorter::sort(const ServiceTable& table, std::vector<ServiceSortKey>& keys) const {
    // Reads no row. The table position settles full ties, so the result is repeatable although
    // std::sort is not stable.
    std::sort(keys.begin(), keys.end(), [](const ServiceSortKey& x, const ServiceSortKey& y) {
        if (x.k[0] != y.k[0]) return x.k[0] < y.k[0];
        if (x.k[1] != y.k[1]) return x.k[1] < y.k[1];
        if (x.k[2] != y.k[2]) return x.k[2] < y.k[2];
        if (x.k[3] != y.k[3]) return x.k[3] < y.k[3];
        return x.row < y.row;
    });
    if (primary_ == Text::None && secondary_ == Text::None) return;
    auto full = comparator(table);
    ServiceSortKey* data = keys.data();
    const size_t n = keys.size();
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        while (j < n && data[j].k[0] == data[i].k[0] && data[j].k[1] == data[i].k[1])
            ++j;
        // Equal primary keys: long primary texts may still differ.
        if (j - i > 1 && primary_ != Text::None && (data[i].k[1] & 0xFF) == kLongText &&
            !sameTexts(table, data + i, data + j, primary_)) {
            // less() also settles the secondary text, so a run sorted here needs no second pass
            // over its secondary keys.
            std::sort(data + i, data + j, full);
        } else if (j - i > 1 && secondary_ != Text::None) {
            // The primary fields are equal throughout this run, so the first sort already grouped
            // it by secondary key. Only long secondary texts that share fifteen bytes are still
            // out of order.
            for (size_t a = i; a < j;) {
                size_t b = a + 1;
                while (b < j && data[b].k[2] == data[a].k[2] && data[b].k[3] == data[a].k[3])
                    ++b;
                if (b - a > 1 && (data[a].k[3] & 0xFF) == kLongText &&
                    !sameTexts(table, data + a, data + b, secondary_))
                    std::sort(data + a, data + b, full);
                a = b;
            }
        }
        i = j;
    }
}

int ServiceSorter::compareLong(const ServiceTable& table, uint32_t x, uint32_t y, Text t) {
    return CompareTexts(table[x], table[y], t);
}

}  // namespace kestrova
