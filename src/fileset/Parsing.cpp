/*
 * Cuts lines into tokens, checks them by position, and derives namespaces and service kinds from
 * field values. The ParseString family shares SplitRest and differs in separators, in the trailing
 * character stripped and in whether a stream URL is kept whole. Tokens point into the caller's
 * text, which must outlive them. CheckStringsOK judges only the shape of a token, so a number that
 * passed it can still fail to convert.
 */
#include "Parsing.h"

#include "Numbers.h"
#include "TextUtil.h"
#include "UiPort.h"

namespace kestrova {

namespace {

// The tokens of `rest`, after those `tokens` holds already, and the final empty one.
template <class IsSep>
void SplitRest(std::string_view rest, TokenList& tokens, bool keepNameWords, IsSep isSep) {
    // One token is taken per pass. Blanks after a separator are trimmed, so "1:  2" gives two
    // tokens, but "1::2" keeps an empty one between them and later fields hold their positions.
    for (;;) {
        // Only the token at index 10 is treated so; the rest of the line goes into it, blanks and
        // colons included.
        if (tokens.size() == 10 && !rest.empty() && rest.front() == '/') {
            // A path stays one token.
            tokens.push_back(rest);
            break;
        }
        // With "x%3ay:My Name" left, index 11 becomes "x%3ay" and the words follow from 12.
        // Without a colon, an empty token fills index 11, so the name words start at 12 either
        // way. The pushed token also keeps this branch from running twice.
        if (keepNameWords && tokens.size() == 11 && rest.find(' ') != std::string_view::npos) {
            // A stream URL (colons written as %3a) stays whole; the name words follow.
            size_t colon = rest.find(':');
            if (colon == std::string_view::npos) {
                tokens.push_back(std::string_view{});
            } else {
                tokens.push_back(rest.substr(0, colon));
                rest = rest.substr(colon + 1);
            }
            rest = Trim(rest);
        }
        if (rest.empty()) break;
        size_t p = 0;
        while (p < rest.size() && !isSep(rest[p]))
            ++p;
        if (p < rest.size()) {
            tokens.push_back(rest.substr(0, p));
            rest = Trim(rest.substr(p + 1));
        } else {
            tokens.push_back(rest);
            rest = {};
        }
    }
    tokens.push_back(std::string_view{});
}

template <class IsSep>
void Split(std::string_view line, TokenList& tokens, char strip, bool keepNameWords, IsSep isSep) {
    tokens.clear();
    std::string_view rest = Trim(line);
    // Otherwise "1:2::" would count three real tokens, the last one empty, instead of two.
    while (!rest.empty() && rest.back() == strip)
        rest.remove_suffix(1);
    SplitRest(rest, tokens, keepNameWords, isSep);
}

bool IsBlankOrColon(char c) {
    return c == ' ' || c == ':';
}

}  // namespace

void ParseString(std::string_view line, TokenList& tokens) {
    Split(line, tokens, ':', true, IsBlankOrColon);
}

// The list is not cleared, because the rules for index 10 and 11 count the tokens already there.
// It must not yet hold its final empty token.
void ParseStringFrom(std::string_view rest, TokenList& tokens) {
    SplitRest(rest, tokens, true, IsBlankOrColon);
}

void ParseString2(std::string_view line, TokenList& tokens) {
    Split(line, tokens, ':', false, [](char c) { return c == ':'; });
}

void ParseString3(std::string_view line, TokenList& tokens) {
    Split(line, tokens, '_', false, [](char c) { return c == ' ' || c == '_'; });
}

void ParseString4(std::string_view line, TokenList& tokens) {
    Split(line, tokens, '.', false, [](char c) { return c == ' ' || c == '.' || c == '-'; });
}

bool CheckStringsOK(std::string_view descr, std::string_view line, const TokenList& tokens, size_t minArgs,
                    std::string_view format, UiPort& ui) {
    auto fail = [&](std::string message) {
        ui.log('e', message);
        ui.log('e', descr);
        ui.log('e', line);
        return false;
    };
    // The size includes the final empty token, so four real tokens get past a minArgs of 5; a
    // format that covers position 5 then refuses the empty one.
    if (tokens.size() < minArgs) {
        return fail(ui.tr("Invalid line in settings found and skipped: not enough parameters:"));
    }
    // The first failing position ends the check and is logged counting from 1. A format letter
    // other than S, H or N leaves its position unchecked.
    for (size_t i = 0; i < format.size(); ++i) {
        std::string_view tok = Token(tokens, i);
        auto pos = [i] { return std::to_string(i + 1); };
        switch (format[i]) {
            case 'S':
                if (Trim(tok).empty())
                    return fail(
                        ui.tr("Invalid line in settings found and skipped: missing parameter %", {pos()}));
                break;
            case 'H':
                if (Trim(tok).empty() || !StrIsHexadecimal(tok))
                    return fail(
                        ui.tr("Invalid line in settings found and skipped: missing or invalid "
                              "not-hexadecimal parameter %",
                              {pos()}));
                break;
            case 'N':
                if (Trim(tok).empty() || !StrIsNumeric(tok, false))
                    return fail(
                        ui.tr("Invalid line in settings found and skipped: missing or invalid not-numeric "
                              "parameter %",
                              {pos()}));
                break;
            default:
                break;
        }
    }
    return true;
}

// The cases are the exceptions: ONID 1 with TSID 1 gives false, with TSID 2 true, and an ONID not
// listed gives true whatever the TSID.
bool ValidOnidTsid(int32_t onid, int32_t tsid) {
    switch (onid) {
        case 0:
        case 0x1111:
        case 0xFFFF:
            return false;
        case 1:
            return tsid > 1;
        case 2:
            return tsid != 0x7E8;
        case 0xB1:
            return tsid != 0xB0;
        default:
            return true;
    }
}

std::optional<std::string> CalcNameSpace(std::string_view stype, std::string_view tsid, std::string_view nid,
                                         std::string_view satpos, std::string_view freq,
                                         int settingsVersion) {
    // These two kinds have a fixed namespace and return before any number is parsed, so their
    // other fields may be blank or malformed.
    if (stype == "t") return std::to_string(static_cast<int32_t>(0xEEEE0000u));
    if (stype == "c") return std::to_string(static_cast<int32_t>(0xFFFF0000u));
    std::string digits;
    for (char c : Trim(satpos)) {
        if (c != ',' && c != '.') digits.push_back(c);
    }
    auto p = ParseDec(digits);
    auto n = ParseDec(Trim(nid));
    auto t = ParseDec(Trim(tsid));
    if (!p || !n || !t) return std::nullopt;
    int64_t pos = *p;
    // Positions are in tenths of a degree, and those above 1800 become negative: 3550 turns into
    // -50. Version 2 keeps -50, giving -3276800 once shifted; other versions go back to 3550,
    // giving 232652800.
    if (pos > 1800) pos -= 3600;
    if (settingsVersion != 2 && pos < 0) pos += 3600;
    uint32_t low = 0;
    if (!ValidOnidTsid(*n, *t)) {
        // The frequency is parsed only when it is needed, so a bad one does no harm beside valid
        // ids. Only its low 16 bits are kept: 70000 becomes 4464.
        auto f = FormattedStrToInt(freq);
        if (!f) return std::nullopt;
        low = static_cast<uint32_t>(*f) & 0xFFFFu;
    }
    uint32_t ns = (static_cast<uint32_t>(pos) << 16) | low;
    return std::to_string(static_cast<int32_t>(ns));
}

std::string TrnsServType(int32_t servType, const FileSetOptions& options) {
    std::string t = std::to_string(servType);
    // The TV list is searched first, so a type in both lists is "TV". Texts are compared, not
    // values: a configured "01" does not match type 1.
    for (const std::string& s : options.TVTypes) {
        if (CompareNoCaseAscii(s, t) == 0) return "TV";
    }
    for (const std::string& s : options.RDTypes) {
        if (CompareNoCaseAscii(s, t) == 0) return "Radio";
    }
    return "Data";
}

}  // namespace kestrova
