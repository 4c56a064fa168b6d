/*
 * Parses service, description and quoted-name lines and builds the matching text. Two routes lead
 * to a ServiceKey: QuickReference reads a regular line in one pass and logs nothing, while
 * LineIdentity takes tokens already split and logs the first value that does not convert.
 * AppendServiceRef writes type, SID, TSID, NID and namespace in the order of token positions 3 to
 * 7, which both routes read. The extracted texts are views into the caller's line, which must
 * outlive them.
 */
#include "BouquetLines.h"

#include "Numbers.h"
#include "Tables.h"
#include "TextUtil.h"
#include "UiPort.h"

namespace kestrova {

std::string_view DescriptionFrom(std::string_view line, size_t from) {
    return from >= line.size() ? std::string_view{} : Trim(line.substr(from));
}

std::string_view DescriptionText(std::string_view line) {
    return DescriptionFrom(line, line.starts_with("#DESCRIPTION:") ? 13 : 12);
}

std::string_view ReferenceTail(std::string_view line) {
    size_t at = line.starts_with("#SERVICE") ? 8 : 0;
    if (at < line.size() && line[at] == ':') ++at;
    std::string_view ref = TrimRight(TrimLeft(line.substr(at)));
    // Each round drops one field with its colon. "#SERVICE 1:0:1:A:B:C:D:0:0:0::News" leaves
    // ":News", from which ReferenceName takes "News" after the empty eleventh field.
    for (int field = 0; field < 10; ++field) {
        size_t colon = ref.find(':');
        if (colon == std::string_view::npos) return {};
        ref.remove_prefix(colon + 1);
    }
    return ref;
}

std::string_view ReferenceName(std::string_view line) {
    std::string_view tail = ReferenceTail(line);
    size_t colon = tail.find(':');
    return colon == std::string_view::npos ? std::string_view{} : Trim(tail.substr(colon + 1));
}

std::string FromBouquetClause(std::string_view fileName) {
    std::string s = "FROM BOUQUET \"";
    s += fileName;
    s += "\" ORDER BY bouquet";
    return s;
}

std::optional<std::string_view> QuotedName(std::string_view line) {
    size_t q1 = line.find(kQuote);
    if (q1 == std::string_view::npos) return std::nullopt;
    size_t q2 = line.find(kQuote, q1 + 1);
    if (q2 == std::string_view::npos) return line.substr(q1 + 1);
    return line.substr(q1 + 1, q2 - q1 - 1);
}

void AppendServiceRef(std::string& out, const ServiceKey& key) {
    out += "1:0:";
    AppendHexUpper(out, key.type);
    out += ':';
    AppendHexUpper(out, key.sid);
    out += ':';
    AppendHexUpper(out, key.tsid);
    out += ':';
    AppendHexUpper(out, key.nid);
    out += ':';
    AppendHexUpper(out, key.uniq);
    out += ":0:0:0:";
}

std::optional<ServiceKey> LineIdentity(const TokenList& tokens, bool typeDecimal, bool typeRequired,
                                       std::string_view descr, std::string_view line, UiPort& ui) {
    ServiceKey k;
    struct Field {
        size_t token;
        int32_t* value;
    } fields[] = {{4, &k.sid}, {5, &k.tsid}, {6, &k.nid}, {7, &k.uniq}};
    // Token indexes count from 0 and logged positions from 1, hence the + 1 below. The first bad
    // field ends the parse, so a line is logged once at most.
    for (const Field& f : fields) {
        auto v = ParseHex(Trim(Token(tokens, f.token)));
        if (!v) {
            LogBadNumber(ui, descr, line, f.token + 1);
            return std::nullopt;
        }
        *f.value = *v;
    }
    std::string_view type = Trim(Token(tokens, 3));
    auto t = typeDecimal ? ParseDec(type) : ParseHex(type);
    // An optional type that does not convert becomes 0 here, before the check that would reject
    // the line.
    if (!t && !typeRequired) t = 0;
    if (!t) {
        LogBadNumber(ui, descr, line, 4);
        return std::nullopt;
    }
    k.type = *t;
    return k;
}

// On false, tokens may already hold part of the line and must be filled again by the caller; key
// is written only on success.
bool QuickReference(std::string_view line, TokenList& tokens, ServiceKey& key) {
    std::string_view rest = Trim(line);
    // Dropping the trailing colons first lets the tenth field end the line whether or not colons
    // follow it.
    while (!rest.empty() && rest.back() == ':')
        rest.remove_suffix(1);
    if (!rest.starts_with("#SERVICE ")) return false;
    tokens.clear();
    // The keyword takes index 0, so a field's number is also its token index, as in LineIdentity.
    tokens.push_back(rest.substr(0, 8));
    uint32_t values[11] = {};
    size_t at = 9;
    for (size_t field = 1; field <= 10; ++field) {
        const size_t from = at;
        uint32_t v = 0;
        for (; at < rest.size(); ++at) {
            const char c = rest[at];
            uint32_t d;
            if (c >= '0' && c <= '9') {
                d = static_cast<uint32_t>(c - '0');
            } else if (c >= 'A' && c <= 'F') {
                d = static_cast<uint32_t>(c - 'A' + 10);
            } else if (c >= 'a' && c <= 'f') {
                d = static_cast<uint32_t>(c - 'a' + 10);
            } else {
                break;
            }
            v = (v << 4) | d;
        }
        // An empty field is refused, and eight digits are the most that fit the 32 bits of v
        // without losing the top ones.
        if (at == from || at - from > 8) return false;
        values[field] = v;
        tokens.push_back(rest.substr(from, at - from));
        if (at < rest.size() && rest[at] != ':') return false;
        // Only the tenth field may end the line. The step after it can put at one past the end,
        // which is why at is compared again before the last substr.
        if (field < 10 && at == rest.size()) return false;
        ++at;
    }
    ParseStringFrom(at < rest.size() ? Trim(rest.substr(at)) : std::string_view{}, tokens);
    // Eight-digit values from 80000000 up turn negative in the signed key: FFFF0000 becomes
    // -65536.
    key.type = static_cast<int32_t>(values[3]);
    key.sid = static_cast<int32_t>(values[4]);
    key.tsid = static_cast<int32_t>(values[5]);
    key.nid = static_cast<int32_t>(values[6]);
    key.uniq = static_cast<int32_t>(values[7]);
    return true;
}

void LogBadNumber(UiPort& ui, std::string_view descr, std::string_view line, size_t position) {
    ui.logTr('e', "Invalid line in settings found and skipped: number out of range in parameter %",
             {std::to_string(position)});
    ui.log('e', descr);
    ui.log('e', line);
}

void LogUnsafeFileName(UiPort& ui, std::string_view descr, std::string_view line) {
    ui.logTr('e', "Invalid file name in % skipped:", {descr});
    ui.log('e', std::string("--data: ") + std::string(line));
}

void EraseMarkedLocks(LockTable& locks, const std::vector<bool>& marked) {
    auto& rows = locks.rows();
    size_t w = 0;
    // Marks refer to positions before the removal, so the rows are compacted in one pass: r reads,
    // w is the next place to keep. With A, B, C and marks {false, true}, A stays, B goes, and C
    // moves to position 1, because rows beyond the marks are kept.
    for (size_t r = 0; r < rows.size(); ++r) {
        if (r < marked.size() && marked[r]) continue;
        if (w != r) rows[w] = std::move(rows[r]);
        ++w;
    }
    rows.resize(w);
}

}  // namespace kestrova
