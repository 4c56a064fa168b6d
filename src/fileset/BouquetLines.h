#pragma once
// Pieces shared by the readers and writers of the lock, bouquet, index and alternatives files.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <vector>

#include "Parsing.h"
#include "ServiceKey.h"

namespace kestrova {

class UiPort;

inline constexpr char kQuote = '"';

// The text of a "#DESCRIPTION" line from byte offset `from` on, blanks removed at both ends.
std::string_view DescriptionFrom(std::string_view line, size_t from);
// From the 14th byte when the line begins "#DESCRIPTION:", else from the 13th.
std::string_view DescriptionText(std::string_view line);
inline bool IsDescriptionLine(std::string_view line) {
    return line.starts_with("#DESCRIPTION");
}

// The text of a "#SERVICE" line after the reference's tenth field ("" when it has fewer).
std::string_view ReferenceTail(std::string_view line);
// The name a reference line carries after its eleventh field, blanks removed at both ends.
std::string_view ReferenceName(std::string_view line);

// "FROM BOUQUET " + Q + name + Q + " ORDER BY bouquet".
std::string FromBouquetClause(std::string_view fileName);
// The name between the first two quotes of a line (to its end when the second is missing);
// nullopt when the line holds no quote.
std::optional<std::string_view> QuotedName(std::string_view line);

// "1:0:" + upper-case hex of type, SID, TSID, NID and namespace + ":0:0:0:".
void AppendServiceRef(std::string& out, const ServiceKey& key);

// The identity of a bouquet or alternatives line: SID token 4, TSID 5, NID 6, namespace 7 (hex),
// type token 3 (hex, or decimal when typeDecimal; a marker's number, when !typeRequired, may be
// anything and gives 0). Logs and returns nullopt when a needed value does not convert.
std::optional<ServiceKey> LineIdentity(const TokenList& tokens, bool typeDecimal, bool typeRequired,
                                       std::string_view descr, std::string_view line, UiPort& ui);

// The common shape of a reference line, read in one pass: "#SERVICE " and ten fields of 1 to 8
// hexadecimal digits joined by ":", then nothing, ":"s or what follows (a stream's address and
// name). Gives the tokens ParseString gives, which pass CheckStringsOK(.., 8, "SSSHHHHH", ..),
// and the identity LineIdentity gives with a hexadecimal type; false for any other line.
bool QuickReference(std::string_view line, TokenList& tokens, ServiceKey& key);

// A value that passed the lenient check but does not convert (1-based position).
void LogBadNumber(UiPort& ui, std::string_view descr, std::string_view line, size_t position);
// A file name read from a set's file that is not a plain name: never used as a path.
void LogUnsafeFileName(UiPort& ui, std::string_view descr, std::string_view line);

class LockTable;
// Removes the lock rows whose positions are marked (bouquet locks taken by their bouquets).
void EraseMarkedLocks(LockTable& locks, const std::vector<bool>& marked);

}  // namespace kestrova
