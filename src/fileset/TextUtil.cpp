/*
 * Compares, searches, cuts and splits byte strings. The prefix test is the core: the suffix test
 * and the search each hand it a substring, and the contains test only asks the search for a
 * position. Views returned here point into the caller's text, so that text must outlive them.
 */
#include "TextUtil.h"

#include <cstring>

namespace kestrova {

std::string UpperAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = AsciiUpper(c);
    return r;
}

std::string LowerAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = AsciiLower(c);
    return r;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (AsciiLower(s[i]) != AsciiLower(prefix[i])) return false;
    }
    return true;
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    return StartsWithNoCase(s.substr(s.size() - suffix.size()), suffix);
}

size_t FindNoCase(std::string_view s, std::string_view needle, size_t from) {
    // An empty needle matches at from itself, the end included: in "abc", 3 gives 3 and 4 gives
    // npos.
    if (needle.empty()) return from <= s.size() ? from : std::string_view::npos;
    if (s.size() < needle.size()) return std::string_view::npos;
    for (size_t i = from; i + needle.size() <= s.size(); ++i) {
        if (StartsWithNoCase(s.substr(i), needle)) return i;
    }
    return std::string_view::npos;
}

bool ContainsNoCase(std::string_view s, std::string_view needle) {
    return FindNoCase(s, needle) != std::string_view::npos;
}

int CompareNoCaseAscii(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
        unsigned char x = static_cast<unsigned char>(AsciiUpper(a[i]));
        unsigned char y = static_cast<unsigned char>(AsciiUpper(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::string_view Utf8Prefix(std::string_view s, size_t maxBytes) {
    if (s.size() <= maxBytes) return s;
    // s[n] is the first byte dropped, in range because s is longer than maxBytes. For bytes 61 C3
    // A9 and a limit of 2, s[2] is A9, so n falls to 1.
    size_t n = maxBytes;
    // Step back over continuation bytes so the cut lands on a sequence start.
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return s.substr(0, n);
}

std::string_view SkipBom(std::string_view content) {
    if (content.size() >= 3 && static_cast<unsigned char>(content[0]) == 0xEF &&
        static_cast<unsigned char>(content[1]) == 0xBB && static_cast<unsigned char>(content[2]) == 0xBF) {
        content.remove_prefix(3);
    }
    return content;
}

bool LineReader::next(std::string_view& line) {
    // A closing line end adds no empty last line: "a\n" gives one line, "a\n\nb" gives three.
    if (rest_.empty()) return false;
    const void* nl = std::memchr(rest_.data(), '\n', rest_.size());
    size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - rest_.data()) : rest_.size();
    line = rest_.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Without a '\n', end is already the whole rest, and one more would run past it.
    rest_.remove_prefix(nl ? end + 1 : end);
    return true;
}

std::vector<std::string_view> SplitLines(std::string_view content) {
    std::vector<std::string_view> lines;
    LineReader r(content);
    std::string_view l;
    while (r.next(l))
        lines.push_back(l);
    return lines;
}

}  // namespace kestrova
