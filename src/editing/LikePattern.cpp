/*
 * Compiles a wildcard pattern into segments, the stretches between "%" signs, and tests whole
 * texts against them. The constructor fills segments_ and the flags that say whether the pattern
 * is open at its start or end; matches() only reads them. It ties the first segment to the start
 * with segmentAt, places the middle ones left to right with findSegment and checks the tail
 * against the end. Positions are byte offsets that move by whole UTF-8 sequences wherever "_" is
 * involved.
 */
#include "LikePattern.h"

namespace kestrova {

size_t Utf8SequenceLength(std::string_view text, size_t pos) {
    unsigned char b = static_cast<unsigned char>(text[pos]);
    size_t want = b >= 0xF0 && b <= 0xF7 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    // The chain above gives 3 for 0xF8 and up; such bytes start no sequence, so they count as 1.
    if (b >= 0xF8) want = 1;
    size_t n = 1;
    // A cut-off sequence counts only the bytes present: E2 82 at the end of the text gives 2, so
    // pos + n never passes text.size().
    while (n < want && pos + n < text.size() && (static_cast<unsigned char>(text[pos + n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

LikePattern::LikePattern(std::string_view pattern) {
    Segment current;
    bool open = false;  // current holds tokens or follows a "%"
    auto close = [&] {
        segments_.push_back(std::move(current));
        current = Segment{};
    };
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '%') {
            if (i == 0) anyStart_ = true;
            if (!current.tokens.empty()) close();
            open = true;
            anyEnd_ = true;
            continue;
        }
        anyEnd_ = false;
        if (c == '_') {
            current.tokens.push_back(kOne);
            current.literal = false;
        } else {
            // A lone "\" at the very end of the pattern has nothing to escape and stays a literal
            // backslash.
            if (c == '\\' && i + 1 < pattern.size()) c = pattern[++i];
            current.tokens.push_back(static_cast<unsigned char>(c));
            current.bytes.push_back(c);
        }
    }
    // Only the empty pattern gets here with no tokens and open still false; its empty segment then
    // matches the empty text alone.
    if (!current.tokens.empty() || !open) close();
}

bool LikePattern::segmentAt(const Segment& s, std::string_view text, size_t pos, size_t& end) const {
    if (s.literal) {
        if (text.size() - pos < s.bytes.size() || text.compare(pos, s.bytes.size(), s.bytes) != 0)
            return false;
        end = pos + s.bytes.size();
        return true;
    }
    for (int16_t t : s.tokens) {
        if (pos >= text.size()) return false;
        if (t == kOne) {
            pos += Utf8SequenceLength(text, pos);
        } else {
            if (static_cast<unsigned char>(text[pos]) != t) return false;
            ++pos;
        }
    }
    end = pos;
    return true;
}

size_t LikePattern::findSegment(const Segment& s, std::string_view text, size_t pos, size_t& end) const {
    if (s.literal) {
        // Names are short: a plain scan beats the library's search set-up.
        const size_t n = s.bytes.size();
        if (n == 0 || text.size() < n) {
            if (n == 0 && pos <= text.size()) {
                end = pos;
                return pos;
            }
            return std::string_view::npos;
        }
        const char first = s.bytes[0];
        const char* b = s.bytes.data();
        for (size_t i = pos, last = text.size() - n; i <= last; ++i) {
            if (text[i] != first) continue;
            size_t j = 1;
            while (j < n && text[i + j] == b[j])
                ++j;
            if (j == n) {
                end = i + n;
                return i;
            }
        }
        return std::string_view::npos;
    }
    while (pos < text.size()) {
        if (segmentAt(s, text, pos, end)) return pos;
        pos += Utf8SequenceLength(text, pos);
    }
    return std::string_view::npos;
}

bool LikePattern::matches(std::string_view text) const {
    size_t n = segments_.size();
    if (n == 0) return anyStart_ || text.empty();  // "%" alone, or the empty pattern
    size_t pos = 0;
    size_t first = 0;
    if (!anyStart_) {
        size_t end;
        if (!segmentAt(segments_[0], text, 0, end)) return false;
        if (n == 1 && !anyEnd_) return end == text.size();
        pos = end;
        first = 1;
    }
    // The last segment is tied to the end unless the pattern ends with "%".
    size_t last = anyEnd_ ? n : n - 1;
    // Taking the earliest place for each middle segment leaves the most text for the later ones,
    // so no backtracking is needed.
    for (size_t i = first; i < last; ++i) {
        size_t end;
        if (findSegment(segments_[i], text, pos, end) == std::string_view::npos) return false;
        pos = end;
    }
    if (anyEnd_) return true;
    // The tail segment: it must end exactly at the end, starting at a character boundary >= pos.
    const Segment& tail = segments_[n - 1];
    // The size check stops the tail overlapping what is already matched: "A%A" fails on "A", where
    // pos is 1 and no bytes remain.
    if (tail.literal) return text.size() - pos >= tail.bytes.size() && text.ends_with(tail.bytes);
    // "A%B_" on "ABCBD": at 1 the tail ends at 3, not 5, so the scan goes on and succeeds at 3.
    while (true) {
        size_t end;
        if (segmentAt(tail, text, pos, end) && end == text.size()) return true;
        if (pos >= text.size()) return false;
        pos += Utf8SequenceLength(text, pos);
    }
}

}  // namespace kestrova
