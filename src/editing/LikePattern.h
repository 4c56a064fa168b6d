#pragma once
// The wildcard match of the services list's name and package filters: "%" stands for any run of
// characters, "_" for exactly one character (one UTF-8 sequence), and "\" takes the next character
// literally. The whole text must match. Bytes compare exactly, so callers pass upper-case copies
// of both sides; "*" and "?" are ordinary characters.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class LikePattern {
  public:
    LikePattern() = default;
    explicit LikePattern(std::string_view pattern);

    bool matches(std::string_view text) const;

  private:
    // One run between two "%": literal bytes and single-character wildcards.
    struct Segment {
        std::vector<int16_t> tokens;  // a byte value, or kOne
        bool literal = true;          // no kOne inside
        std::string bytes;            // the literal bytes when literal
    };
    static constexpr int16_t kOne = -1;

    bool segmentAt(const Segment& s, std::string_view text, size_t pos, size_t& end) const;
    // First position from pos (a character boundary) where s matches; npos when none.
    size_t findSegment(const Segment& s, std::string_view text, size_t pos, size_t& end) const;

    std::vector<Segment> segments_;
    bool anyStart_ = false;  // the pattern begins with "%"
    bool anyEnd_ = false;    // the pattern ends with "%"
};

// Bytes of the UTF-8 sequence starting at text[pos] (1 for a byte that starts none).
size_t Utf8SequenceLength(std::string_view text, size_t pos);

}  // namespace kestrova
