#include "CleanText.h"

#include <array>
#include <cstdint>

namespace kestrova {

namespace {

// Removes every pair (0xC2, second), also pairs that only form once an inner pair is gone.
void RemovePairs(std::string& s, unsigned char second) {
    size_t w = 0;
    for (size_t r = 0; r < s.size(); ++r) {
        s[w++] = s[r];
        if (w >= 2 && static_cast<unsigned char>(s[w - 1]) == second &&
            static_cast<unsigned char>(s[w - 2]) == 0xC2)
            w -= 2;
    }
    s.resize(w);
}

struct Row {
    unsigned char first;
    unsigned char secondFrom;
    std::array<const char*, 17> latin;
};

// Runs of second bytes per first byte; nullptr ends a run.
const Row kRows[] = {
    {0xD0, 0x90, {"A", "B", "V", "G", "D", "E", "Zh", "Z", "I", "J", "K", "L", "M", "N", "O", "P"}},
    {0xD0, 0xA0, {"R", "S", "T", "U", "F", "H", "C", "Ch", "Sh", "Sch", "'", "Y", "''", "E", "Ju", "Ja"}},
    {0xD0, 0xB0, {"a", "b", "v", "g", "d", "e", "zh", "z", "i", "j", "k", "l", "m", "n", "o", "p"}},
    {0xD1, 0x80, {"r", "s", "t", "u", "f", "h", "c", "ch", "sh", "sch", "''", "y", "'", "e", "ju", "ja"}},
    {0xCE, 0x86, {"A"}},
    {0xCE, 0x88, {"E", "H", "I"}},
    {0xCE, 0x8C, {"O"}},
    {0xCE, 0x8E, {"Y", "O"}},
    {0xCE, 0x91, {"A", "V", "G", "D", "E", "Z", "H", "Th", "I", "K", "L", "M", "N", "Ks", "O", "P", "R"}},
    {0xCE, 0xA3, {"S", "T", "Y", "F", "X", "Ps", "O", "I", "Y", "a", "e", "h", "i"}},
    {0xCE, 0xB0, {"y", "a", "v", "g", "d", "e", "z", "h", "th", "i", "k", "l", "m", "n", "ks", "o"}},
    {0xCF, 0x80, {"p", "r"}},
    {0xCF, 0x83, {"s", "t", "y", "f", "x", "ps", "o", "i", "y", "o", "y", "o"}},
};

// Lookup by (first byte - 0xCE) * 64 + (second byte - 0x80): first bytes CE..D1, second 80..BF.
struct Table {
    std::array<const char*, 4 * 64> latin{};
    Table() {
        for (const Row& row : kRows) {
            for (size_t i = 0; i < row.latin.size() && row.latin[i]; ++i) {
                latin[static_cast<size_t>(row.first - 0xCE) * 64 + (row.secondFrom - 0x80) + i] =
                    row.latin[i];
            }
        }
    }
    const char* find(unsigned char a, unsigned char b) const {
        if (a < 0xCE || a > 0xD1 || b < 0x80 || b > 0xBF) return nullptr;
        return latin[static_cast<size_t>(a - 0xCE) * 64 + (b - 0x80)];
    }
};

const Table& Transliterations() {
    static const Table table;
    return table;
}

}  // namespace

std::string CleanText(std::string_view text, bool transliteration) {
    bool high = false;
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            high = true;
            break;
        }
    }
    std::string s(text);
    if (!high) return s;
    RemovePairs(s, 0x86);
    RemovePairs(s, 0x87);
    if (!transliteration) return s;
    // Table pairs cannot overlap (no second byte is a first byte) and the replacements are ASCII,
    // so one left-to-right pass gives the same result as replacing row by row.
    const Table& table = Transliterations();
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (i + 1 < s.size()) {
            if (const char* latin =
                    table.find(static_cast<unsigned char>(s[i]), static_cast<unsigned char>(s[i + 1]))) {
                out.append(latin);
                ++i;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

}  // namespace kestrova
