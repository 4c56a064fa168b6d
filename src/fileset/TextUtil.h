#pragma once
// Byte-level text helpers: names are raw bytes, compared as unsigned, cased in ASCII only.
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// Removes every byte up to and including the blank (0x20) at both ends.
inline std::string_view Trim(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}
inline std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    return s;
}
inline std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

inline char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
inline char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
std::string UpperAscii(std::string_view s);
std::string LowerAscii(std::string_view s);
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
bool EndsWithNoCase(std::string_view s, std::string_view suffix);
bool ContainsNoCase(std::string_view s, std::string_view needle);
size_t FindNoCase(std::string_view s, std::string_view needle, size_t from = 0);
// Compares with the letters A to Z folded, every other byte as unsigned.
int CompareNoCaseAscii(std::string_view a, std::string_view b);

// The longest prefix of at most maxBytes that does not split a UTF-8 sequence.
std::string_view Utf8Prefix(std::string_view s, size_t maxBytes);

// Splits a file's bytes into lines: LF or CR LF ends a line, a final line without an end counts,
// a UTF-8 byte-order mark at the start is skipped.
std::vector<std::string_view> SplitLines(std::string_view content);
std::string_view SkipBom(std::string_view content);

// Walks lines one at a time without building a vector.
class LineReader {
  public:
    explicit LineReader(std::string_view content) : rest_(SkipBom(content)) {}
    // Next line without its end; false at the end of the text.
    bool next(std::string_view& line);
    bool atEnd() const { return rest_.empty(); }

  private:
    std::string_view rest_;
};

}  // namespace kestrova
