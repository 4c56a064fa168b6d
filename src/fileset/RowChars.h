#pragma once
// Fields of a written line gathered on the stack and appended at once, rather than a character at
// a time: a large set's files have tens of thousands of lines of them.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "Numbers.h"

namespace kestrova {

// Holds what one flush's fields need: at most 256 bytes.
class RowChars {
  public:
    // As AppendHexLower/AppendHexUpper: the value's 32 bits, at least minDigits digits.
    void hex(int32_t value, int minDigits, const char* digits) {
        at_ = WriteHex(at_, value, minDigits, digits);
    }
    void dec(int64_t v) { at_ = std::to_chars(at_, buf_ + sizeof buf_, v).ptr; }
    void put(char c) { *at_++ = c; }
    // A short text of the program's own.
    void put(std::string_view text) {
        std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
    }
    void flushTo(std::string& out) {
        out.append(buf_, at_);
        at_ = buf_;
    }

  private:
    char buf_[256];
    char* at_ = buf_;
};

}  // namespace kestrova
