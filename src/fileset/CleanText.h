#pragma once
// The display form of a name held as the receiver's UTF-8 bytes.
#include <string>
#include <string_view>

namespace kestrova {

// Removes the emphasis pairs C2 86 and C2 87 and, with transliteration, replaces the UTF-8 pairs of
// Russian Cyrillic and Greek letters by Latin text. The stored name is never changed.
std::string CleanText(std::string_view text, bool transliteration);

}  // namespace kestrova
