/*
 * Turns the text of a satellites.xml into transponder rows and back, line by line instead of
 * through an XML parser. ParseSatXML keeps the lines before the list as the header, then feeds the
 * others to a Reader, which remembers the last satellite line and copies its name, flags and
 * position into the transponder rows that follow. SatXmlText goes the other way and opens a new
 * satellite element wherever one of those three values changes between rows. Names and unknown
 * attributes pass through undecoded, entities included. The row order, which the two sort
 * functions can set, is the order of writing.
 */
#include "SatellitesXml.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "Numbers.h"
#include "SafeWrite.h"
#include "SatelliteNames.h"
#include "SetFolder.h"
#include "TextUtil.h"

namespace kestrova {

namespace {

// Reader::transponder() uses the positions in this list as indexes into its arrays: 0 to 3 must be
// present in a line, 4 to 7 may be missing. A new order here has to go with the checks and row
// assignments there.
constexpr std::string_view kTransponderAttributes[] = {
    "frequency", "symbol_rate", "polarization", "fec_inner", "system", "modulation", "onid", "tsid"};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The value of name="..." in the element text: the first occurrence of the name that starts an
// attribute, up to the next double quote. nullopt when the attribute is not there.
std::optional<std::string_view> Value(std::string_view element, std::string_view name) {
    size_t from = 0;
    while (true) {
        size_t at = element.find(name, from);
        if (at == std::string_view::npos) return std::nullopt;
        size_t eq = at + name.size();
        // A hit counts only with a blank before it and =" after it. Looking for name in <sat
        // nickname="B" name="A"> passes over the hit inside nickname, because a k stands before
        // it, and returns A.
        if (at > 0 && IsBlank(element[at - 1]) && element.substr(eq, 2) == "=\"") {
            size_t start = eq + 2;
            size_t end = element.find('"', start);
            if (end == std::string_view::npos) return std::nullopt;
            return element.substr(start, end - start);
        }
        from = at + 1;
    }
}

struct AttributeView {
    std::string_view name;
    std::string_view value;
};

// The name="value" pairs of the element in their order, in one pass. False when the element
// holds something else before its end (the named attributes are then looked up by search).
bool Attributes(std::string_view element, std::vector<AttributeView>& out) {
    // The pairs are views into the element's text. Those found before a failure stay in out, and
    // transponder() still uses them.
    out.clear();
    // Steps over the tag name. A tag without any blank has no attributes and counts as well
    // formed.
    size_t i = element.find_first_of(" \t");
    if (i == std::string_view::npos) return true;
    while (true) {
        while (i < element.size() && IsBlank(element[i]))
            ++i;
        if (i >= element.size() || element[i] == '/' || element[i] == '>') return true;
        const size_t nameStart = i;
        while (i < element.size() && !IsBlank(element[i]) && element[i] != '=' && element[i] != '/' &&
               element[i] != '>')
            ++i;
        // The size check has to come before the look at the character after the equals sign.
        // Blanks around the sign, single quotes or a name without a value end the pass here.
        if (i == nameStart || i + 1 >= element.size() || element[i] != '=' || element[i + 1] != '"')
            return false;
        const size_t valueStart = i + 2;
        const size_t end = element.find('"', valueStart);
        if (end == std::string_view::npos) return false;
        out.push_back(
            {element.substr(nameStart, i - nameStart), element.substr(valueStart, end - valueStart)});
        i = end + 1;
    }
}

// The line from the first of the probes it holds on (a satellite part is taken before a
// transponder on the same line).
std::optional<std::string_view> Element(std::string_view line,
                                        std::initializer_list<std::string_view> probes) {
    for (std::string_view probe : probes) {
        size_t at = line.find(probe);
        if (at != std::string_view::npos) return line.substr(at);
    }
    return std::nullopt;
}

// What makes two transponder lines of a file the same: the short key and the attributes that
// tell the streams of one frequency apart.
size_t DuplicateHash(const SatXmlRow& r) {
    // May use only fields that SameTransponder() compares: rows equal there must hash alike, or a
    // duplicate would go unseen.
    size_t h = std::hash<int64_t>{}((static_cast<int64_t>(r.Pos) << 32) ^ r.Freq);
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(std::hash<int32_t>{}(r.Pol));
    mix(std::hash<int32_t>{}(r.Symb));
    mix(std::hash<int32_t>{}(r.FEC));
    for (const SatXmlAttribute& a : r.Extra) {
        mix(std::hash<std::string>{}(a.name));
        mix(std::hash<std::string>{}(a.value));
    }
    return h;
}

bool SameTransponder(const SatXmlRow& a, const SatXmlRow& b) {
    // System, Modulation, ONID and TSID are not compared, so a line that differs from an earlier
    // one only in these counts as its duplicate.
    return a.Pos == b.Pos && a.Freq == b.Freq && a.Pol == b.Pol && a.Symb == b.Symb && a.FEC == b.FEC &&
           a.Extra == b.Extra;
}

void AppendAttribute(std::string& out, std::string_view name, std::string_view value) {
    out.push_back(' ');
    out.append(name);
    out.append("=\"");
    // The value goes out as it stands, so it must already be in the file's encoding with its
    // quotes as entities; a raw double quote would end the attribute early when the file is read
    // again.
    out.append(value);
    out.push_back('"');
}

void AppendAttribute(std::string& out, std::string_view name, int64_t value) {
    out.push_back(' ');
    out.append(name);
    out.append("=\"");
    AppendDec(out, value);
    out.push_back('"');
}

// An empty value before any number.
int64_t OrderKey(const std::optional<int32_t>& v) {
    // The wider type leaves room below INT32_MIN, so an empty value never ties with a number.
    return v ? static_cast<int64_t>(*v) : INT64_MIN;
}

auto DefaultKey(const SatXmlRow& r) {
    return std::make_tuple(r.Pos, r.Freq, r.Pol, r.Symb, r.FEC, OrderKey(r.System), OrderKey(r.Modulation),
                           OrderKey(r.ONID), OrderKey(r.TSID));
}

// Calls have to come in file order, since a transponder belongs to the satellite of the last
// satellite() call. Before the first such call it would get position 0 and an empty name and
// flags. The port and the table are held by reference and must outlive the reader.
class Reader {
  public:
    Reader(UiPort& ui, SatXmlTable& table) : ui_(ui), table_(table) {}

    int invalid = 0;

    void reserve(size_t rows) {
        seen_.reserve(rows);
        table_.rows.reserve(rows);
    }

    void satellite(std::string_view line, std::string_view element) {
        // Taken from the element's attributes in order, so that a name holding text such as
        // ` flags=` reads back as written; by search when the element is not well formed.
        const bool clean = Attributes(element, attrs_);
        std::optional<std::string_view> found[3];
        constexpr std::string_view kNames[3] = {"name", "flags", "position"};
        for (size_t i = 0; i < 3; ++i) {
            if (clean) {
                for (const AttributeView& a : attrs_)
                    if (a.name == kNames[i]) {
                        // The first of several attributes with one name counts, as it does in
                        // Value().
                        found[i] = a.value;
                        break;
                    }
            } else {
                found[i] = Value(element, kNames[i]);
            }
        }
        // Only the position is required; a missing name or flags becomes an empty string.
        name_ = std::string(found[0].value_or(std::string_view()));
        flags_ = std::string(found[1].value_or(std::string_view()));
        // A readable satellite line ends the skipping that a refused one before it began.
        problem_.clear();
        std::optional<std::string_view> pos = found[2];
        std::optional<int32_t> value = pos ? ParseDec(*pos) : std::nullopt;
        if (!pos)
            problem_ = ui_.tr("Invalid satellites.xml record skipped: % not found", {"position"});
        else if (!value)
            problem_ = ui_.tr("Invalid satellites.xml record skipped: % is not a number", {"position"});
        // The 0 for a refused position reaches no row, because transponder() returns early while
        // problem_ is set.
        pos_ = value.value_or(0);
        // The satellite line is counted here and its transponders one by one later: a refused
        // satellite with three transponders adds 4 to invalid.
        if (!problem_.empty()) skip(problem_, line);
    }

    void transponder(std::string_view line, std::string_view element) {
        // A satellite that could not be read takes its transponders with it.
        if (!problem_.empty()) return skip(problem_, line);
        const bool clean = Attributes(element, attrs_);
        std::optional<std::string_view> v[8];
        std::vector<SatXmlAttribute> extra;
        for (const AttributeView& a : attrs_) {
            const auto* known =
                std::find(std::begin(kTransponderAttributes), std::end(kTransponderAttributes), a.name);
            // Unknown attributes are kept in their order, so that SatXmlText() can write them back
            // and SameTransponder() can compare them.
            if (known == std::end(kTransponderAttributes)) {
                extra.push_back({std::string(a.name), std::string(a.value)});
                continue;
            }
            // The distance from the start of the list is the slot: polarization is the third name
            // and lands in v[2]. A repeated attribute does not replace the first.
            std::optional<std::string_view>& slot =
                v[static_cast<size_t>(known - std::begin(kTransponderAttributes))];
            if (!slot) slot = a.value;
        }
        // The search fills only the slots still empty, so values read in order before the
        // malformed spot are kept.
        if (!clean)
            for (size_t i = 0; i < 8; ++i)
                if (!v[i]) v[i] = Value(element, kTransponderAttributes[i]);
        // The first attribute found missing ends the line, so a line that lacks several gives one
        // message and counts once.
        if (!v[1]) return skip(ui_.tr("Invalid satellites.xml record skipped: symbol_rate not found"), line);
        if (!v[2]) return skip(ui_.tr("Invalid satellites.xml record skipped: polarization not found"), line);
        if (!v[3]) return skip(ui_.tr("Invalid satellites.xml record skipped: fec_inner not found"), line);
        if (!v[0])
            return skip(ui_.tr("Invalid satellites.xml record skipped: % not found", {"frequency"}), line);
        std::optional<int32_t> n[8];
        for (size_t i = 0; i < 8; ++i) {
            // A missing optional attribute stays empty, but one that is present and not a number
            // refuses the whole line.
            if (!v[i]) continue;
            n[i] = ParseDec(*v[i]);
            if (!n[i])
                return skip(ui_.tr("Invalid satellites.xml record skipped: % is not a number",
                                   {kTransponderAttributes[i]}),
                            line);
        }
        SatXmlRow row;
        row.Pos = pos_;
        row.Name = name_;
        row.Flags = flags_;
        // The checks above have filled the first four, so they can be dereferenced; the other four
        // go over as optionals.
        row.Freq = *n[0];
        row.Symb = *n[1];
        row.Pol = *n[2];
        row.FEC = *n[3];
        row.System = n[4];
        row.Modulation = n[5];
        row.ONID = n[6];
        row.TSID = n[7];
        row.Extra = std::move(extra);

        // The row has to be complete by now, extra attributes included, because the hash reads
        // them.
        const size_t hash = DuplicateHash(row);
        auto [first, last] = seen_.equal_range(hash);
        for (auto it = first; it != last; ++it) {
            // Equal hashes do not prove equal rows, so the stored row itself is compared. The
            // first of two duplicates stays.
            if (SameTransponder(table_.rows[it->second], row)) {
                ui_.log('i',
                        ui_.tr("Duplicate record skipped. Satellite: % (%):", {name_, std::to_string(pos_)}));
                ui_.log('i', "-->" + std::string(line));
                return;
            }
        }
        // The number is the row's index, counted over the whole file without gaps for skipped
        // lines: if the third transponder line is a duplicate, the fourth gets 2. The index also
        // goes into seen_, so both are taken before the row is appended.
        row.SeqNr = static_cast<int32_t>(table_.rows.size());
        seen_.emplace(hash, table_.rows.size());
        table_.rows.push_back(std::move(row));
    }

  private:
    void skip(const std::string& message, std::string_view line) {
        ui_.log('w', message);
        ui_.log('w', "--> " + std::string(line));
        ++invalid;
    }

    UiPort& ui_;
    SatXmlTable& table_;
    std::string name_;
    std::string flags_;
    int32_t pos_ = 0;
    std::string problem_;  // why the current satellite line was refused
    // DuplicateHash() to index in table_.rows. Indexes stay valid when the vector grows, where
    // pointers would not, and a multimap lets different rows share a hash.
    std::unordered_multimap<size_t, size_t> seen_;
    std::vector<AttributeView> attrs_;
};

}  // namespace

SatXmlReadResult ParseSatXML(std::string_view content, std::string_view source, SatXmlTable& table,
                             UiPort& ui) {
    SatXmlReadResult result;
    // Filled in place of table, so that a refusal leaves the caller's rows and header as they
    // were.
    SatXmlTable fresh;
    LineReader lines(content);
    std::string_view line;
    bool body = false;
    while (lines.next(line)) {
        if (line.find("<satellites>") != std::string_view::npos) {
            body = true;
            break;
        }
        fresh.header.emplace_back(line);
    }
    if (!body) {
        // Writing such a file back would put all of it before an empty list.
        result.error = ui.tr("No <satellites> element found in %", {source});
        ui.log('e', result.error);
        return result;
    }
    // The reserve below is only capacity: a text of 1,000,000 bytes makes room for 10016 rows, and
    // more rows still fit by regrowth.
    Reader reader(ui, fresh);
    // About one transponder a line of 100 bytes: no rehashing or regrowth on a full file.
    reader.reserve(content.size() / 100 + 16);
    // The loop tests at its end because line still holds the one with <satellites>, on which the
    // first satellite may follow. Lines that match no probe, such as </sat>, pass without a
    // message and are not counted as invalid.
    do {
        if (std::optional<std::string_view> sat = Element(line, {"<sat name=\"", "<sat flags=\""}))
            reader.satellite(line, *sat);
        else if (std::optional<std::string_view> tp =
                     Element(line, {"<transponder frequency=\"", "<transponder fec_inner=\""}))
            reader.transponder(line, *tp);
    } while (lines.next(line));
    table = std::move(fresh);
    result.ok = true;
    result.invalid = reader.invalid;
    return result;
}

SatXmlReadResult ReadSatXML(const std::filesystem::path& file, SatXmlTable& table, UiPort& ui) {
    std::string content;
    // Only IoError becomes a refusal; any other exception goes on to the caller. The table has not
    // been touched at this point.
    try {
        content = ReadWholeFile(file);
    } catch (const IoError& e) {
        SatXmlReadResult result;
        result.error = e.what();
        ui.log('e', result.error);
        return result;
    }
    return ParseSatXML(content, file.string(), table, ui);
}

std::string SatXmlEncoding(const SatXmlTable& table) {
    std::string head;
    for (const std::string& line : table.header) {
        // The declaration may run over several lines, so they are joined again up to the one that
        // closes it.
        head.append(line).push_back('\n');
        if (line.find("?>") != std::string::npos) break;
    }
    return XmlDeclaredEncoding(head);
}

std::string SatXmlStampLine(const WriteStamp& stamp) {
    // The line closes a comment that it does not open: SatXmlText() places it where an earlier
    // header line holds the opening.
    return FooterLine(stamp) + " -->";
}

std::string SatXmlText(SatXmlTable& table, const WriteStamp& stamp) {
    const std::string stampLine = SatXmlStampLine(stamp);
    bool stamped = false;
    // An earlier stamp is replaced where it stands, so saving again does not pile up stamps.
    for (std::string& line : table.header) {
        if (line.find("Edited with Kestrova") != std::string::npos && line.find("-->") != std::string::npos) {
            line = stampLine;
            stamped = true;
        }
    }
    if (!stamped && !table.header.empty()) {
        std::string& last = table.header.back();
        size_t end = last.find("-->");
        // Without an old stamp, the last header line must close a comment opened on an earlier
        // line. Its --> is cut off and the stamp line closes the comment instead. With any other
        // ending the header stays unstamped, as the stamp would otherwise stand outside a comment.
        if (end != std::string::npos && last.find("<!--") == std::string::npos) {
            last.erase(end);
            // last must not be used after this, since the append may move the header's lines.
            table.header.push_back(stampLine);
        }
    }

    std::string out;
    size_t size = 64;
    for (const std::string& line : table.header)
        size += line.size() + 1;
    out.reserve(size + table.rows.size() * 120);
    for (const std::string& line : table.header) {
        out.append(line);
        out.push_back('\n');
    }
    out.append("<satellites>\n");
    const SatXmlRow* open = nullptr;
    for (const SatXmlRow& r : table.rows) {
        // Only neighbouring rows share an element: positions 192, 130, 192 give three satellite
        // elements. A satellite without transponders has no row and is not written.
        if (!open || r.Name != open->Name || r.Flags != open->Flags || r.Pos != open->Pos) {
            if (open) out.append("\t</sat>\n");
            out.append("\t<sat");
            // The name has to come first and the element needs its own line, because ParseSatXML()
            // recognises a satellite by the text <sat name=" and reads one element a line.
            AppendAttribute(out, "name", r.Name);
            AppendAttribute(out, "flags", r.Flags);
            AppendAttribute(out, "position", r.Pos);
            out.append(">\n");
            open = &r;
        }
        out.append("\t\t<transponder");
        // Has to stay the first attribute, for the reader's probe looks for it right after the tag
        // name.
        AppendAttribute(out, "frequency", r.Freq);
        AppendAttribute(out, "symbol_rate", r.Symb);
        AppendAttribute(out, "polarization", r.Pol);
        AppendAttribute(out, "fec_inner", r.FEC);
        // Values that were missing are left out rather than written as 0, so they read back as
        // missing.
        if (r.System) AppendAttribute(out, "system", *r.System);
        if (r.Modulation) AppendAttribute(out, "modulation", *r.Modulation);
        if (r.ONID) AppendAttribute(out, "onid", *r.ONID);
        if (r.TSID) AppendAttribute(out, "tsid", *r.TSID);
        for (const SatXmlAttribute& a : r.Extra)
            AppendAttribute(out, a.name, a.value);
        out.append("/>\n");
    }
    // An empty table opened no element, so there is none to close.
    if (open) out.append("\t</sat>\n");
    out.append("</satellites>\n");
    return out;
}

int WriteSatXML(const std::filesystem::path& file, SatXmlTable& table, const FileSetOptions& options,
                const WriteStamp& stamp, UiPort& ui, std::string* error) {
    // Stamps table.header before the write, so the new stamp stays in the table even when the
    // write fails.
    const std::string content = SatXmlText(table, stamp);
    std::filesystem::path folder = file.parent_path();
    // A bare file name has no parent path; it means the current folder.
    if (folder.empty()) folder = ".";
    if (!WriteSetFile(SetFolder(folder.string()), file.filename().string(), content, options, ui, error))
        return -1;
    return static_cast<int>(table.rows.size());
}

void SortSatXmlDefault(std::vector<SatXmlRow>& rows) {
    // Positions compare as stored, not through NormalisedPosition(): 3500 sorts after 192,
    // although its west form is -100.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const SatXmlRow& a, const SatXmlRow& b) { return DefaultKey(a) < DefaultKey(b); });
}

void SortSatXmlBySeqNr(std::vector<SatXmlRow>& rows) {
    // Within a position this brings back the order of the file. Rows from one read have distinct
    // SeqNr values, so the default keys decide only between rows that share a number.
    std::stable_sort(rows.begin(), rows.end(), [](const SatXmlRow& a, const SatXmlRow& b) {
        if (a.Pos != b.Pos) return a.Pos < b.Pos;
        if (a.SeqNr != b.SeqNr) return a.SeqNr < b.SeqNr;
        return DefaultKey(a) < DefaultKey(b);
    });
}

}  // namespace kestrova
