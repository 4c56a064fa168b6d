#pragma once
// Reading the receiver's replies: tag values and the text decoding of names and titles.
// Values stay UTF-8 bytes; the display decodes them.
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// The text between the first "<tag>" and the first "</tag>" after it; empty when either is missing.
std::string TagValue(std::string_view body, std::string_view tag);

// A value of a reply: the text of its first <tag> element read as XML, character and entity
// references decoded once; empty when the element is missing. A reply that is not well-formed XML
// is searched for the tag instead, its value decoded by DecodeReplyEntities.
std::string ReplyText(std::string_view body, std::string_view tag);

// Character and entity references decoded in one pass (a decoded "&" never starts another): the
// XML ones ("&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#...;", "&#x...;") and the umlauts
// receivers write ("&auml;" and the like). "&amp;" gives one "&": values are shown as plain text.
std::string DecodeReplyEntities(std::string_view value);

// A programme value: "None" reads as empty.
std::string ProgrammeValue(std::string_view value);

// A decimal volume value; nullopt when it is not a number.
std::optional<int> VolumeValue(std::string_view value);

// The signal text: tabs and line feeds removed.
std::string SignalValue(std::string_view value);

}  // namespace kestrova
