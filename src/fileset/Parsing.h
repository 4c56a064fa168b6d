#pragma once
// Splitting the lines of the set's files into tokens and checking them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Options.h"

namespace kestrova {

class UiPort;

// Tokens are views into the line; the list always ends with one empty token, so the real
// tokens are 0 .. size() - 2 and reading one past them gives an empty text.
using TokenList = std::vector<std::string_view>;

// Separators blank and ":" (user bouquet, transponder and service lines).
void ParseString(std::string_view line, TokenList& tokens);
// Goes on as ParseString does after the tokens `tokens` holds: `rest` is what follows the
// separator after the last of them, blanks already trimmed and the line's trailing ":"s removed.
void ParseStringFrom(std::string_view rest, TokenList& tokens);
// Separator ":" only (lock file lines).
void ParseString2(std::string_view line, TokenList& tokens);
// Separators blank and "_" (picon file names).
void ParseString3(std::string_view line, TokenList& tokens);
// Separators blank, "." and "-" (version texts).
void ParseString4(std::string_view line, TokenList& tokens);

// Token i, or empty past the end.
inline std::string_view Token(const TokenList& t, size_t i) {
    return i < t.size() ? t[i] : std::string_view{};
}
// Number of real tokens (the final empty one not counted).
inline size_t RealTokens(const TokenList& t) {
    return t.empty() ? 0 : t.size() - 1;
}

// Checks the tokens against MinArgs and a pattern of "S" (not empty), "H" (hexadecimal) and
// "N" (decimal); logs the reason, descr and line when they fail.
bool CheckStringsOK(std::string_view descr, std::string_view line, const TokenList& tokens, size_t minArgs,
                    std::string_view format, UiPort& ui);

// Whether ONID and TSID are unique enough for the namespace to leave out the frequency.
bool ValidOnidTsid(int32_t onid, int32_t tsid);

// The DVB namespace the receiver derives, as decimal text; nullopt when a number does not convert.
std::optional<std::string> CalcNameSpace(std::string_view stype, std::string_view tsid, std::string_view nid,
                                         std::string_view satpos, std::string_view freq, int settingsVersion);

// "TV", "Radio" or "Data" by the configured type lists.
std::string TrnsServType(int32_t servType, const FileSetOptions& options);

}  // namespace kestrova
