#pragma once
// Reading the receiver's replies: tag values and the text decoding of names and titles.
// Values stay UTF-8 bytes; the display decodes them.
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// The text between the first "<tag>" and the first "</tag>" after it; empty when either is missing.
std::string TagValue(std::string_view body, std::string_view tag);

// The entity replacements of names and titles, in their fixed order over the whole text
// ("&amp;" becomes "&&" so that a label shows one "&").
std::string DecodeNameEntities(std::string_view value);

// A programme value: "None" reads as empty.
std::string ProgrammeValue(std::string_view value);

// A decimal volume value; nullopt when it is not a number.
std::optional<int> VolumeValue(std::string_view value);

// The signal text: tabs and line feeds removed.
std::string SignalValue(std::string_view value);

}  // namespace kestrova
