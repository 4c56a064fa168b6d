/*
 * Converts between text and 32-bit numbers. The parsers report unusable text as nullopt, except
 * HexToInt, which answers 0. ParseDecInRange and FormattedStrToInt build on ParseDec, and
 * ParseHexInRange on ParseHex; the hexadecimal writers all end in WriteHex.
 */
#include "Numbers.h"

#include <algorithm>
#include <charconv>

namespace kestrova {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Makes room for the most WriteHex can write, then cuts the text at the end it returns: 0x1f with
// minDigits 4 takes 8 characters and keeps "001f".
void AppendHex(std::string& out, int32_t v, int minDigits, const char* digits) {
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(std::max(8, minDigits)));
    char* end = WriteHex(out.data() + at, v, minDigits, digits);
    out.resize(static_cast<size_t>(end - out.data()));
}

}  // namespace

std::optional<int32_t> ParseDec(std::string_view s) {
    bool neg = false;
    if (!s.empty() && s.front() == '-') {
        neg = true;
        s.remove_prefix(1);
    }
    // Ten digits cannot overflow the int64_t sum, so the range test can wait until the end.
    // Leading zeros count towards the ten, and a lone "-" is refused as empty.
    if (s.empty() || s.size() > 10) return std::nullopt;
    int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    // Negated before the range test, so -2147483648 passes while 2147483648 does not.
    if (neg) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(v);
}

std::optional<int32_t> ParseHex(std::string_view s) {
    bool neg = false;
    if (!s.empty() && s.front() == '-') {
        neg = true;
        s.remove_prefix(1);
    }
    if (s.empty() || s.size() > 8) return std::nullopt;
    uint32_t v = 0;
    for (char c : s) {
        int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    if (neg) {
        // With a sign the digits are a magnitude, at most 80000000; without one, ffffffff is
        // simply the pattern of -1.
        if (v > 0x80000000u) return std::nullopt;
        return static_cast<int32_t>(-static_cast<int64_t>(v));
    }
    return static_cast<int32_t>(v);
}

std::optional<int32_t> ParseHexInRange(std::string_view s, int32_t max) {
    auto v = ParseHex(s);
    // The test below 0 also drops patterns with the top bit set, such as ffffffff.
    if (!v || *v < 0 || *v > max) return std::nullopt;
    return v;
}

std::optional<int32_t> ParseDecInRange(std::string_view s, int32_t min, int32_t max) {
    auto v = ParseDec(s);
    if (!v || *v < min || *v > max) return std::nullopt;
    return v;
}

// The place of "-" is not looked at: "1-2" passes here and fails in ParseDec, so callers must
// still check the conversion.
bool StrIsNumeric(std::string_view s, bool decPointAllowed) {
    for (char c : s) {
        if ((c >= '0' && c <= '9') || c == '-') continue;
        if (decPointAllowed && (c == ',' || c == '.')) continue;
        return false;
    }
    return true;
}

bool StrIsHexadecimal(std::string_view s) {
    for (char c : s) {
        if (HexDigit(c) < 0 && c != '-') return false;
    }
    return true;
}

std::optional<int32_t> FormattedStrToInt(std::string_view s) {
    // The cast keeps bytes from 0x80 up from counting as negative, and so as blanks, where char is
    // signed.
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    if (s.empty()) return 0;
    std::string digits;
    digits.reserve(s.size());
    for (char c : s) {
        if (c != '.') digits.push_back(c);
    }
    // "1.234" gives 1234. A lone "." leaves no digits and gives nullopt, unlike blank text, which
    // gave 0 above.
    return ParseDec(digits);
}

int32_t HexToInt(std::string_view s) {
    if (s.empty() || s.size() > 8) return 0;
    uint32_t v = 0;
    for (char c : s) {
        int d = HexDigit(c);
        if (d < 0) return 0;
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    return static_cast<int32_t>(v);
}

void AppendHexLower(std::string& out, int32_t v, int minDigits) {
    AppendHex(out, v, minDigits, kLowerDigits);
}
void AppendHexUpper(std::string& out, int32_t v, int minDigits) {
    AppendHex(out, v, minDigits, kUpperDigits);
}

std::string HexLower(int32_t v, int minDigits) {
    std::string s;
    AppendHexLower(s, v, minDigits);
    return s;
}

std::string HexUpper(int32_t v, int minDigits) {
    std::string s;
    AppendHexUpper(s, v, minDigits);
    return s;
}

void AppendDec(std::string& out, int64_t v) {
    // The longest int64_t takes 20 characters, so to_chars cannot run out of room.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

}  // namespace kestrova
