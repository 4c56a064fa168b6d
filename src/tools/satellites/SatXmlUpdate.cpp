/*
 * Brings satellites.xml in line with the transponders of the loaded services. UpdateSatXML asks
 * the user, reads the file into the set's table, has it merged and writes it back;
 * MergeSetTransponders works in memory. Two keys steer the merge: all nine values for an exact
 * match, and the first five to find rows that agree there but differ in the rest or lack it. Rows
 * that have to go are just marked in deleted until the end, so that indexes into the table stay
 * valid meanwhile.
 */
#include "SatXmlUpdate.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "SatelliteNames.h"
#include "SatellitesXml.h"

namespace kestrova {

namespace {

// Lies outside the range of int32_t, so a missing value equals no present one, not even 0.
constexpr int64_t kEmpty = INT64_MIN;

// Position, frequency, polarisation, symbol rate, FEC, system, modulation, network id, transponder
// id; the position with west as negative.
using NineKey = std::array<int64_t, 9>;
// The first five.
using ShortKey = std::array<int64_t, 5>;

template <size_t N>
struct KeyHash {
    // Each value is mixed into the result of those before it, so its place in the key matters. A
    // collision costs time but gives no false match, since the containers compare the whole
    // arrays.
    size_t operator()(const std::array<int64_t, N>& k) const {
        size_t h = 1469598103934665603ull;
        for (int64_t v : k)
            h = (h ^ static_cast<size_t>(v)) * 1099511628211ull + (h >> 29);
        return h;
    }
};

int64_t Opt(const std::optional<int32_t>& v) {
    return v ? *v : kEmpty;
}

// Normalising lets 3300 and -300 meet as the same western position. A row that lacks one of the
// four optional values cannot equal a service's key, which has a number in each place.
NineKey KeyOf(const SatXmlRow& r) {
    return {NormalisedPosition(r.Pos), r.Freq,      r.Pol,      r.Symb, r.FEC, Opt(r.System),
            Opt(r.Modulation),         Opt(r.ONID), Opt(r.TSID)};
}

NineKey KeyOf(const ServiceRow& s) {
    return {NormalisedPosition(s.servPos),
            s.servFreq,
            s.servPol,
            s.servSymb,
            s.servFEC,
            s.servSatSystem,
            s.servModulation,
            s.servNID,
            s.servTSID};
}

ShortKey ShortOf(const NineKey& k) {
    return {k[0], k[1], k[2], k[3], k[4]};
}

// Attributes that tell apart the streams sent on one frequency.
bool IsStreamAttribute(std::string_view name) {
    return name == "is_id" || name == "pls_mode" || name == "pls_code" || name == "t2mi_plp_id" ||
           name == "t2mi_pid";
}

bool CarriesStream(const SatXmlRow& r) {
    return std::any_of(r.Extra.begin(), r.Extra.end(),
                       [](const SatXmlAttribute& a) { return IsStreamAttribute(a.name); });
}

std::vector<SatXmlAttribute> NonStreamAttributes(const SatXmlRow& r) {
    std::vector<SatXmlAttribute> out;
    for (const SatXmlAttribute& a : r.Extra)
        if (!IsStreamAttribute(a.name)) out.push_back(a);
    return out;
}

struct Satellite {
    std::string Name;
    std::string Flags;
    int32_t Pos = 0;
};

// Tries the position as given, then normalised, then with west counted eastwards: -300 is also
// looked up as 3300. Null when none of them is in the table.
const PosRow* FindPos(const PosTable& positions, int32_t pos) {
    if (const PosRow* p = positions.get(pos)) return p;
    const int32_t n = NormalisedPosition(pos);
    if (const PosRow* p = positions.get(n)) return p;
    if (n < 0) return positions.get(n + 3600);
    return nullptr;
}

}  // namespace

// With clear, rows that no service uses go first; with or without it, missing transponders are
// added. From the set it reads the services and the position names, and table may be the set's own
// satellites.xml table.
SatXmlMergeCounts MergeSetTransponders(const FileSet& set, SatXmlTable& table, bool clear, bool newAtBottom,
                                       UiPort& ui) {
    // The distinct transponders of the services, in their nine-value order. Kept apart from the
    // set's own transponder tables, which stay as they are.
    std::unordered_set<NineKey, KeyHash<9>> seen;
    std::vector<NineKey> transponders;
    // The position as the first service with this key gave it, at the same index as in
    // transponders; the key itself holds just the normalised one.
    std::vector<int32_t> rawPos;
    seen.reserve(set.cdsSERV.size() / 4 + 16);
    for (const ServiceRow& s : set.cdsSERV.rows()) {
        if (s.servPos >= kPosTerrestrial) continue;
        if (seen.insert(KeyOf(s)).second) {
            transponders.push_back(KeyOf(s));
            rawPos.push_back(s.servPos);
        }
    }
    std::vector<size_t> order(transponders.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts indexes so that transponders and rawPos still match. Arrays compare value by value, so
    // position comes first, then frequency.
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return transponders[a] < transponders[b]; });

    std::vector<SatXmlRow>& rows = table.rows;
    // Name, flags and position of each satellite of the file, from its first row.
    std::unordered_map<int32_t, Satellite> satellites;
    // try_emplace keeps the first entry. Collected before the clear, so that a satellite whose
    // rows all go still lends its name and flags to the added ones.
    for (const SatXmlRow& r : rows)
        satellites.try_emplace(NormalisedPosition(r.Pos), Satellite{r.Name, r.Flags, r.Pos});

    std::vector<bool> deleted(rows.size(), false);
    if (clear) {
        std::unordered_set<ShortKey, KeyHash<5>> usedShort;
        for (const NineKey& k : transponders)
            usedShort.insert(ShortOf(k));
        for (size_t i = 0; i < rows.size(); ++i) {
            const NineKey k = KeyOf(rows[i]);
            // The exact test: a row without an ONID, for instance, fails it even if its frequency
            // is in use. Unless it carries a stream it is deleted, and the full transponder is
            // added below.
            if (seen.count(k)) continue;
            // A stream of a frequency that services use stays: the services cannot tell which one.
            if (CarriesStream(rows[i]) && usedShort.count(ShortOf(k))) continue;
            deleted[i] = true;
        }
    }

    // Number of rows still kept for each nine-value key. An entry stays behind with 0 when its row
    // gives way, so the loop below tests the count and not just the key.
    std::unordered_map<NineKey, int, KeyHash<9>> present;
    std::unordered_map<ShortKey, std::vector<size_t>, KeyHash<5>> byShort;
    // Holds the highest SeqNr kept at first, then the first number to give out: ten rows numbered
    // 0 to 9 make it the larger of 10 and 11, so 11.
    int32_t nextSeq = 0;
    SatXmlMergeCounts counts;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (deleted[i]) continue;
        ++counts.existing;
        const NineKey k = KeyOf(rows[i]);
        ++present[k];
        byShort[ShortOf(k)].push_back(i);
        nextSeq = std::max(nextSeq, rows[i].SeqNr);
    }
    // After the rows read (also when the clear removed some), so that added rows follow them.
    nextSeq = std::max(nextSeq + 1, counts.existing + 1);
    // Attributes without a field of rows that gave way, carried to the row that replaces them.
    std::unordered_map<ShortKey, std::vector<SatXmlAttribute>, KeyHash<5>> carried;
    // Of several deleted rows with the same five values, the first one with attributes provides
    // them.
    if (clear)
        for (size_t i = 0; i < rows.size(); ++i)
            if (deleted[i] && !rows[i].Extra.empty())
                carried.try_emplace(ShortOf(KeyOf(rows[i])), NonStreamAttributes(rows[i]));

    const std::string encoding = SatXmlEncoding(table);
    const int total = static_cast<int>(order.size());
    // The upper bound is at least 1, so the range is not empty when there are no transponders.
    ui.showWait(WaitCommand::Pos, 0, std::max(total, 1), 0);
    int step = 0;
    for (size_t idx : order) {
        if (++step % 5 == 0) ui.showWait(WaitCommand::Pos, 0, std::max(total, 1), step);
        const NineKey& k = transponders[idx];
        auto has = present.find(k);
        if (has != present.end() && has->second > 0) continue;
        const ShortKey sk = ShortOf(k);
        std::vector<size_t>& same = byShort[sk];
        std::erase_if(same, [&](size_t i) { return deleted[i]; });
        // A row with a stream counts as covering this transponder, so nothing is added beside it.
        if (std::any_of(same.begin(), same.end(), [&](size_t i) { return CarriesStream(rows[i]); })) continue;
        // The row agrees in five values but not in all nine, such as one without an ONID where the
        // service has 1. It is replaced instead of doubled: marked, taken out of the count, and
        // its attributes other than stream ones handed on.
        if (!same.empty()) {
            const size_t gone = same.front();
            deleted[gone] = true;
            --present[KeyOf(rows[gone])];
            carried[sk] = NonStreamAttributes(rows[gone]);
            same.erase(same.begin());
        }

        SatXmlRow row;
        const int32_t pos = rawPos[idx];
        // Takes the position in the file's own form as well, so a satellite written as 3300 does
        // not get added rows at -300.
        if (auto sat = satellites.find(NormalisedPosition(pos)); sat != satellites.end()) {
            row.Name = sat->second.Name;
            row.Flags = sat->second.Flags;
            row.Pos = sat->second.Pos;
        } else {
            row.Pos = NormalisedPosition(pos);
            row.Flags = "1";
            if (const PosRow* p = FindPos(set.cdsPos, pos); p && !p->PosName.empty())
                row.Name = SatelliteNameFromUtf8(p->PosName, encoding);
            else
                row.Name = SatelliteNameFromUtf8(
                    ui.tr("Satellite at ") + FormatPosition(NormalisedPosition(pos)), encoding);
            // The next transponder of this satellite then finds the same name and flags.
            satellites.emplace(NormalisedPosition(pos), Satellite{row.Name, row.Flags, row.Pos});
        }
        row.Freq = static_cast<int32_t>(k[1]);
        row.Pol = static_cast<int32_t>(k[2]);
        row.Symb = static_cast<int32_t>(k[3]);
        row.FEC = static_cast<int32_t>(k[4]);
        row.System = static_cast<int32_t>(k[5]);
        row.Modulation = static_cast<int32_t>(k[6]);
        row.ONID = static_cast<int32_t>(k[7]);
        row.TSID = static_cast<int32_t>(k[8]);
        if (auto c = carried.find(sk); c != carried.end()) row.Extra = c->second;
        row.SeqNr = nextSeq++;
        // The index the new row gets from the push_back below; deleted grows along with rows to
        // stay parallel.
        same.push_back(rows.size());
        ++present[k];
        rows.push_back(std::move(row));
        deleted.push_back(false);
        ++counts.added;
    }

    // Closes the gaps in place: with row 1 of four deleted, rows 2 and 3 move to 1 and 2, and w
    // ends at 3. The test of w against i keeps a row from being moved onto itself.
    size_t w = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (!deleted[i]) {
            if (w != i) rows[w] = std::move(rows[i]);
            ++w;
        }
    rows.resize(w);
    // Added rows have higher numbers than the kept ones, so this order puts them after the
    // satellite's earlier rows.
    if (newAtBottom)
        SortSatXmlBySeqNr(rows);
    else
        SortSatXmlDefault(rows);
    return counts;
}

bool UpdateSatXML(FileSet& set, bool clear, const SatXmlCommandOptions& options, const WriteStamp& stamp,
                  UiPort& ui) {
    const std::filesystem::path file = std::filesystem::path(set.Dir) / "satellites.xml";
    std::error_code ec;
    // With the error_code this does not throw; a file that cannot be examined counts as not found.
    if (!std::filesystem::is_regular_file(file, ec)) {
        ui.message(BoxKind::Error, ui.tr("File satellites.xml not found in current directory %", {set.Dir}));
        return false;
    }
    const char* question =
        clear ? "Are you sure you want to delete all transponders not~found in the current settings from "
                "satellites.xml?"
              : "Are you sure you want to add all transponders missing in satellites.xml,~but found in the "
                "current settings, to satellites.xml?";
    // Asked before the file is read, so any answer but Yes leaves both file and table untouched.
    if (ui.ask(BoxKind::Question, ui.tr(question), Buttons::YesNo) != Answer::Yes) return false;

    ui.logTr('i', "Updating satellites.xml with currently loaded transponder data");
    ui.showWait(WaitCommand::Init, 0, 100, 1);
    const SatXmlReadResult read = ReadSatXML(file, set.cdsSatXML, ui);
    if (!read.ok) {
        // Each way out after Init sends Free, and does so before a message box opens.
        ui.showWait(WaitCommand::Free, 0, 0, 0);
        ui.message(BoxKind::Error, read.error);
        return false;
    }
    const SatXmlMergeCounts counts =
        MergeSetTransponders(set, set.cdsSatXML, clear, options.NewSatXMLBottom, ui);
    std::string error;
    // A negative result means the write failed; error then has the text for the log and the box.
    const bool written = WriteSatXML(file, set.cdsSatXML, options.file, stamp, ui, &error) >= 0;
    ui.showWait(WaitCommand::Free, 0, 0, 0);
    if (!written) {
        ui.log('e', error);
        ui.message(BoxKind::Error, error);
        return false;
    }
    const std::string existing = std::to_string(counts.existing);
    const std::string added = std::to_string(counts.added);
    const std::string invalid = std::to_string(read.invalid);
    ui.logTr('i', "% existing transponders, ", {existing});
    ui.logTr('i', "% ... new transponders added,", {added});
    ui.logTr('i', "% ... invalid transponders skipped.", {invalid});
    if (options.ShowResultMsg)
        ui.message(BoxKind::Info,
                   ui.tr("% existing transponders,~% new transponders added,~% invalid transponders skipped.",
                         {existing, added, invalid}));
    ui.logTr('i', "Ready updating satellites.xml");
    return true;
}

}  // namespace kestrova
