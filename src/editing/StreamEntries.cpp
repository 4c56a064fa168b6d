/*
 * Turns typed dialog input and pasted bouquet-file lines into stream rows and puts them into the
 * shown bouquet. Dialog input is checked as text, converted, and written into a row by ApplyInput,
 * for a new entry as well as for a change. Pasted lines are parsed separately, because they hold
 * hexadecimal numbers and an address already in stored form. New rows go in through insertRows,
 * which also appends table rows; an edit changes the row in place and therefore has to mark the
 * change and store the bouquet itself. Input is tested before the bouquet is touched, so a refused
 * entry leaves it as it was.
 */
#include "StreamEntries.h"

#include <algorithm>

#include "BouquetLines.h"
#include "CleanText.h"
#include "Numbers.h"
#include "Parsing.h"

namespace kestrova {

namespace {

constexpr std::string_view kIptvPosition = "IPTV";

// The result is built in a second string and the search runs on the old one, so replaced text is
// not searched again. `from` must not be empty: the search position would then never advance.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    for (size_t hit = s.find(from); hit != std::string::npos; hit = s.find(from, pos)) {
        out.append(s, pos, hit - pos).append(to);
        pos = hit + from.size();
    }
    out.append(s, pos, std::string::npos);
    s = std::move(out);
}

// The cast to unsigned matters where char is signed: bytes from 0x80 on would be negative there,
// count as below 0x20, and make names with UTF-8 letters fail.
bool HasControlBytes(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

// A typed decimal number; the empty text is 0. Identity fields are 16-bit, the namespace any 32 bits.
std::optional<int32_t> TypedNumber(std::string_view s, bool nameSpace) {
    if (s.empty()) return 0;
    if (!nameSpace) return ParseDecInRange(s, 0, 65535);
    if (auto v = ParseDec(s)) return v;
    // Namespaces from 80000000 on are typed as their unsigned value.
    if (s.size() > 10 || s.front() == '-') return std::nullopt;
    // Ten digits give at most 9999999999, so the 64-bit sum cannot wrap before the range test
    // below.
    uint64_t u = 0;
    for (char c : s)
        u = u * 10 + static_cast<uint64_t>(c - '0');
    if (u > 0xFFFFFFFFu) return std::nullopt;
    // The bit pattern is kept: 2147483648 becomes -2147483648 and 4294967295 becomes -1, which is
    // how a signed 32-bit field holds them.
    return static_cast<int32_t>(static_cast<uint32_t>(u));
}

struct TypedNumbers {
    int32_t type = 0, sid = 0, tsid = 0, nid = 0, nameSpace = 0;
};

// One number that does not convert fails the whole set, so a caller never gets a partly filled
// result.
std::optional<TypedNumbers> ConvertInput(const StreamEntryInput& in) {
    auto type = TypedNumber(in.type, false), sid = TypedNumber(in.sid, false),
         tsid = TypedNumber(in.tsid, false), nid = TypedNumber(in.nid, false),
         ns = TypedNumber(in.nameSpace, true);
    if (!type || !sid || !tsid || !nid || !ns) return std::nullopt;
    return TypedNumbers{*type, *sid, *tsid, *nid, *ns};
}

void LogData(UiPort& ui, std::string_view prefix, std::string_view line) {
    ui.log('w', std::string(prefix) + std::string(line));
}

// A refused line is logged with its control bytes shown as "?" and at most 200 bytes of it.
std::string Printable(std::string_view line) {
    // The cut comes first, and the length test below looks at the uncut line: 200 bytes are logged
    // without dots, 201 bytes as the first 200 and "...".
    std::string s(line.substr(0, 200));
    for (char& c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = '?';
    }
    if (line.size() > 200) s += "...";
    return s;
}

}  // namespace

// "rtmp:x<playpath>a" becomes "rtmp%3ax playpath=a". Of the three markers, the play path alone
// brings its own leading space; the other two rely on what was typed before them.
std::string EncodeStreamUrl(std::string_view typed) {
    std::string s(typed);
    ReplaceAll(s, ":", "%3a");
    ReplaceAll(s, "<playpath>", " playpath=");
    ReplaceAll(s, "<swfUrl>", "swfUrl=");
    ReplaceAll(s, "<pageUrl>", "pageUrl=");
    return s;
}

// A key such as " playpath=" stays as it is here, and encoding leaves it alone too, so confirming
// the dialog without a change does not alter it.
std::string DecodeStreamUrl(std::string_view stored) {
    std::string s(stored);
    ReplaceAll(s, "%3a", ":");
    return s;
}

// The length is that of the stored form in bytes, where a typed colon takes three. An address of
// 998 bytes with one colon just fits; one of 999 bytes with one colon is refused.
bool StreamUrlAcceptable(std::string_view stored) {
    return stored.size() <= kMaxStreamUrl && !HasControlBytes(stored);
}

// The checks run from missing fields over the numbers to address and name, and the first failure
// ends them. Numbers typed for a non-TS entry are tested as well, although ApplyInput then sets
// its identity to 0.
std::optional<std::string> CheckStreamEntryInput(const StreamEntryInput& in) {
    const bool missing = in.dvb ? (in.name.empty() || in.url.empty() || in.type.empty() || in.sid.empty() ||
                                   in.tsid.empty() || in.nid.empty() || in.nameSpace.empty())
                                : (in.name.empty() || in.url.empty());
    if (missing) return "Enter something in all fields!";
    const std::pair<const std::string*, const char*> numeric[] = {
        {&in.type, "Service type must be a numeric value!"},
        {&in.sid, "Service ID must be a numeric value!"},
        {&in.nid, "Network ID must be a numeric value!"},
        {&in.tsid, "Transponder ID must be a numeric value!"},
        {&in.nameSpace, "Namespace must be a numeric value!"},
    };
    for (const auto& [text, message] : numeric) {
        // The namespace is recognised by the address of its field, because it alone may exceed
        // 65535.
        const bool isNs = text == &in.nameSpace;
        // The lenient check first; a value it passes that does not convert fails the same way.
        if (!StrIsNumeric(*text, false) || !TypedNumber(*text, isNs)) return std::string(message);
    }
    // The stored address must fit the field whole and keep the line intact.
    if (!StreamUrlAcceptable(EncodeStreamUrl(in.url)))
        return "The stream address is longer than 1000 characters or holds control characters!";
    if (HasControlBytes(in.name)) return "The name holds control characters!";
    return std::nullopt;
}

StreamEntryInput StreamEntryInputFrom(const DetRow& row) {
    StreamEntryInput in;
    in.dvb = row.T != kEntryStream4097;
    // A row without a description offers its caption instead, so the name field is not left blank
    // while the list shows a name.
    in.name = row.Descr.empty() ? row.caption() : row.Descr;
    in.url = DecodeStreamUrl(row.StreamURL);
    in.sid = std::to_string(row.SID);
    in.tsid = std::to_string(row.TSID);
    in.nid = std::to_string(row.NID);
    in.type = std::to_string(row.ServType);
    in.nameSpace = std::to_string(row.Uniq);
    // The choice comes from the displayed type text, not from ServType; a text other than "TV" or
    // "Radio" gives 0, Data.
    in.serviceTypeChoice = row.typeText == "TV" ? 1 : row.typeText == "Radio" ? 2 : 0;
    return in;
}

bool StreamEntriesAllowed(const ShownBouquet& shown) {
    return shown.kind() == BouquetKind::TV || shown.kind() == BouquetKind::Radio;
}

bool IsStreamRow(const DetRow& row) {
    return row.T == kEntryStream || row.T == kEntryStream4097;
}

namespace {

// Fills the fields a stream row takes from the input; the caller has checked it.
void ApplyInput(DetRow& r, const StreamEntryInput& in, const TypedNumbers& n, const FileSetOptions& options) {
    // The name is kept twice: as typed in Descr, and in the form CleanText makes of it in Name,
    // which is the caption of a stream row.
    r.Descr = in.name;
    r.Name = CleanText(in.name, options.Transliteration);
    r.StreamURL = EncodeStreamUrl(in.url);
    r.satPos = std::string(kIptvPosition);
    if (in.dvb) {
        r.T = kEntryStream;
        // Kind x stands for reference type 1, so a type kept from reading has to go. The non-TS
        // branch leaves RefType alone, so a row pasted with 5001 keeps that type when it is edited
        // as non-TS.
        r.RefType = 0;
        r.ServType = n.type;
        r.SID = n.sid;
        r.TSID = n.tsid;
        r.NID = n.nid;
        r.Uniq = n.nameSpace;
    } else {
        r.T = kEntryStream4097;
        r.ServType = std::clamp(in.serviceTypeChoice, 0, 2);
        r.SID = r.TSID = r.NID = r.Uniq = 0;
    }
    // This has to follow both branches, since each sets ServType from a different source.
    r.typeText = TrnsServType(r.ServType, options);
}

}  // namespace

// Input that does not convert still gives a row, with its numbers at 0, so the caller must have
// run CheckStreamEntryInput before.
DetRow StreamRowFrom(const StreamEntryInput& in, const FileSetOptions& options) {
    DetRow r;
    const auto n = ConvertInput(in);
    ApplyInput(r, in, n.value_or(TypedNumbers{}), options);
    return r;
}

bool AddStreamEntry(FileSet& set, ShownBouquet& shown, const FileSetOptions& options,
                    const StreamEntryInput& input) {
    // A value from CheckStreamEntryInput is an error text, so having one means refusal.
    if (!StreamEntriesAllowed(shown) || CheckStreamEntryInput(input)) return false;
    std::vector<DetRow> rows;
    rows.push_back(StreamRowFrom(input, options));
    shown.insertRows(set, shown.size(), std::move(rows));
    return true;
}

bool EditStreamEntry(FileSet& set, ShownBouquet& shown, size_t row, const FileSetOptions& options,
                     const StreamEntryInput& input) {
    if (!StreamEntriesAllowed(shown) || row >= shown.size() || !IsStreamRow(shown.row(row))) return false;
    if (CheckStreamEntryInput(input)) return false;
    // Reading the result without a test relies on the check above, which has put the same five
    // fields through TypedNumber.
    const auto n = ConvertInput(input);
    ApplyInput(shown.mutableRow(row), input, *n, options);
    // mutableRow neither marks the change nor reaches the entry table, so both steps follow here.
    // Numbering stays valid, because the row keeps its place and does not become a marker.
    shown.markChanged();
    shown.StoreDetails(set);
    return true;
}

// Works in two passes: the first keeps the service and description lines, so blank or other lines
// between a service and its description do not separate them; the second builds the rows. When
// pasting is not possible or the text is empty, the counts are 0 and no box appears.
PasteOutcome PasteStreamEntries(FileSet& set, ShownBouquet& shown, const FileSetOptions& options,
                                const ListOptions& listOptions, std::string_view text, UiPort& ui) {
    PasteOutcome out;
    if (!StreamEntriesAllowed(shown) || text.empty()) return out;

    std::vector<std::string_view> kept;
    // The bound includes text.size(), so text ending in a line break yields one last empty line,
    // which the prefix test drops. A last line without a break sets pos past the end and stops the
    // loop.
    for (size_t pos = 0; pos <= text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.starts_with("#SERVICE") || line.starts_with("#DESCRIPTION")) kept.push_back(line);
        pos = end + 1;
    }

    std::vector<DetRow> rows;
    TokenList t;
    for (size_t j = 0; j < kept.size(); ++j) {
        const std::string_view line = kept[j];
        // A description is read by looking ahead from its service line; one that follows no
        // service line is passed over without being counted.
        if (!line.starts_with("#SERVICE")) continue;
        const std::string_view next = j + 1 < kept.size() ? kept[j + 1] : std::string_view{};
        ParseString(line, t);
        const std::string_view refType = Token(t, 1), flags = Token(t, 2), url = Token(t, 11);
        const auto ref = ParseDecInRange(refType, 1, 0x7FFFFFFF);
        // Other reference types are streams only with an address (5001, 5002, ...).
        if (!ref || (refType != "1" && refType != "4097" && url.empty())) {
            ++out.ignored;
            LogData(ui, "--data: ", line);
            continue;
        }
        // The flag tests come before the address test, so lines with flags 15 or 64 are ignored
        // even when they carry an address. Those with 64 are counted but not logged.
        if (flags == "15") {
            ++out.ignored;
            LogData(ui, "--data: ", line);
            continue;
        }
        if (flags == "64") {
            ++out.ignored;
            continue;
        }
        if (url.empty()) {
            ++out.ignored;
            if (!IsDescriptionLine(next)) LogData(ui, "-- data: ", line);
            continue;
        }
        // These fields are hexadecimal, unlike the dialog's decimal ones: "1F4" here is what the
        // dialog shows as 500.
        const auto type = ParseHex(Token(t, 3));
        const auto sid = ParseHexInRange(Token(t, 4), 65535);
        const auto tsid = ParseHexInRange(Token(t, 5), 65535);
        const auto nid = ParseHexInRange(Token(t, 6), 65535);
        const auto ns = ParseHex(Token(t, 7));
        if (!type || !sid || !tsid || !nid || !ns) {
            ++out.ignored;
            LogData(ui, "-- data: ", line);
            continue;
        }
        std::string name;
        if (IsDescriptionLine(next)) {
            name = std::string(DescriptionFrom(next, 13));
        } else {
            // Without a description line the name is taken from the tokens after the address,
            // joined by spaces: "News" and "HD" give "News HD". Empty tokens in front add no
            // leading space.
            for (size_t i = 12; i < RealTokens(t); ++i) {
                if (!name.empty()) name += ' ';
                name += t[i];
            }
        }
        // Taken whole or not at all: a cut address plays something else, and a line break inside
        // a name would split the written line.
        if (!StreamUrlAcceptable(url) || HasControlBytes(name)) {
            ++out.ignored;
            ui.log('w',
                   ui.tr("Stream entry refused (address longer than % characters, or control characters in "
                         "its address or name):",
                         {std::to_string(kMaxStreamUrl)}) +
                       " " + Printable(line));
            continue;
        }
        DetRow r;
        r.Descr = name;
        r.Name = CleanText(name, options.Transliteration);
        r.satPos = std::string(kIptvPosition);
        r.ServType = *type;
        r.SID = *sid;
        r.TSID = *tsid;
        r.NID = *nid;
        r.Uniq = *ns;
        r.T = refType == "1" ? kEntryStream : kEntryStream4097;
        // Types 1 and 4097 follow from the kind and are held as 0. Another type, such as 5001, is
        // also kind y, so its number has to be kept here or it would be lost.
        r.RefType = (refType == "1" || refType == "4097") ? 0 : *ref;
        r.StreamURL = std::string(url);
        r.typeText = TrnsServType(r.ServType, options);
        rows.push_back(std::move(r));
        ++out.imported;
    }
    // One renumbering for the whole paste.
    shown.insertRows(set, shown.size(), std::move(rows));

    // Ignored lines bring up the box even when ShowResultMsg is off; a paste without them respects
    // the option.
    if (listOptions.ShowResultMsg || out.ignored > 0) {
        const std::string imported = std::to_string(out.imported);
        if (out.ignored == 0) {
            ui.message(BoxKind::Info, ui.tr("Imported % IPTV services from clipboard.", {imported}));
        } else {
            ui.message(BoxKind::Error,
                       ui.tr("Imported % IPTV services from clipboard.~~% service(s) with errors have been "
                             "ignored.~See the log file for details about the errors.",
                             {imported, std::to_string(out.ignored)}));
        }
    }
    return out;
}

}  // namespace kestrova
