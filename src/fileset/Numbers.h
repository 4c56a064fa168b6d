#pragma once
// Number tests and conversions of the file-set's text fields.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// The one strict parser: the whole text, an optional leading "-", digits only, range-checked.
// Hexadecimal values of up to 8 digits give their 32-bit pattern (ffffffff is -1).
std::optional<int32_t> ParseDec(std::string_view s);
std::optional<int32_t> ParseHex(std::string_view s);
// Same, limited to 0..max (identity fields and PIDs use 65535).
std::optional<int32_t> ParseHexInRange(std::string_view s, int32_t max);
std::optional<int32_t> ParseDecInRange(std::string_view s, int32_t min, int32_t max);

// Lenient pre-checks: every character is a digit or "-" (and "," or "." with decPointAllowed);
// an empty text passes.
bool StrIsNumeric(std::string_view s, bool decPointAllowed);
// Every character is 0-9, A-F, a-f or "-"; an empty text passes.
bool StrIsHexadecimal(std::string_view s);

// Blanks trimmed, empty counts as 0, every "." removed, then decimal; nullopt when not a number.
std::optional<int32_t> FormattedStrToInt(std::string_view s);
// Hexadecimal of up to 8 digits as a signed 32-bit pattern; 0 for anything else.
int32_t HexToInt(std::string_view s);

// Hexadecimal writing: at least minDigits digits, negative values as their 32-bit pattern.
std::string HexLower(int32_t v, int minDigits = 0);
std::string HexUpper(int32_t v, int minDigits = 0);
void AppendHexLower(std::string& out, int32_t v, int minDigits = 0);
void AppendHexUpper(std::string& out, int32_t v, int minDigits = 0);
void AppendDec(std::string& out, int64_t v);

inline constexpr char kLowerDigits[] = "0123456789abcdef";
inline constexpr char kUpperDigits[] = "0123456789ABCDEF";

// The same written at `at`, which has room for max(8, minDigits) characters; returns the end.
inline char* WriteHex(char* at, int32_t value, int minDigits, const char* digits) {
    auto v = static_cast<uint32_t>(value);
    char tmp[8];
    int n = 0;
    do {
        tmp[n++] = digits[v & 0xF];
        v >>= 4;
    } while (v != 0);
    for (int i = n; i < minDigits; ++i)
        *at++ = '0';
    while (n > 0)
        *at++ = tmp[--n];
    return at;
}

}  // namespace kestrova
