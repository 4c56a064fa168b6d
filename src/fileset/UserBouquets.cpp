#include "UserBouquets.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "Alternatives.h"
#include "BouquetLines.h"
#include "CleanText.h"
#include "Numbers.h"
#include "Parsing.h"
#include "TextUtil.h"
#include "UiPort.h"

namespace kestrova {

namespace {

// The messages that name the kind.
struct KindTexts {
    const char* suffix;
    const char* selfReference;
    const char* unsupported;
    const char* bouquetReference;
    const char* duplicate;
    const char* noService;
};

const KindTexts kTVTexts{
    ".tv",
    "Unsupported reference in TV User Bouquet (%) to User Bouquet itself skipped:",
    "Unsupported reference in TV User Bouquet (%) skipped:",
    "Reference in TV User Bouquet (%) to bouquet skipped:",
    "Duplicate TV favourite (%) not loaded",
    "TV Favourite (%) without corresponding service not loaded",
};

const KindTexts kRadioTexts{
    ".radio",
    "Unsupported reference in Radio User Bouquet (%) to User Bouquet itself skipped:",
    "Unsupported reference in Radio User Bouquet (%) skipped:",
    "Reference in Radio User Bouquet (%) to bouquet skipped:",
    "Duplicate Radio favourite (%) not loaded",
    "Radio Favourite (%) without corresponding service not loaded",
};

const KindTexts& TextsOf(BouquetKind kind) {
    return kind == BouquetKind::Radio ? kRadioTexts : kTVTexts;
}

// The state of reading one kind's bouquet files.
struct KindReader {
    FileSet& set;
    BouquetKind kind;
    const SetFolder& folder;
    const FileSetOptions& options;
    UiPort& ui;
    const KindTexts& texts;
    EntryTable& table;
    int32_t seq = 0;
    int errors = 0;
    std::unordered_map<std::string, std::vector<size_t>> locksByFile;
    std::vector<bool> takenLocks;

    KindReader(FileSet& s, BouquetKind k, const SetFolder& f, const FileSetOptions& o, UiPort& u)
        : set(s), kind(k), folder(f), options(o), ui(u), texts(TextsOf(k)), table(s.entries(k)) {
        seq = table.maxSeqNr();
        const auto& rows = set.cdsLock.rows();
        takenLocks.assign(rows.size(), false);
        for (size_t i = 0; i < rows.size(); ++i) {
            if (!rows[i].lockFilename.empty()) locksByFile[rows[i].lockFilename].push_back(i);
        }
    }

    bool takeLock(const std::string& fileName) {
        auto it = locksByFile.find(fileName);
        if (it == locksByFile.end()) return false;
        for (size_t i : it->second)
            takenLocks[i] = true;
        locksByFile.erase(it);
        return true;
    }

    bool v34() const { return set.SettingsVersion != 2; }
    void readBouquet(const std::string& fileName, int32_t setNr, std::string_view content);
    void readEntry(std::string_view line, std::string_view next, const std::string& fileName,
                   const std::string& bouquetName, int32_t setNr, const std::string& descr, TokenList& t,
                   TokenList& memberTokens);
};

void KindReader::readBouquet(const std::string& fileName, int32_t setNr, std::string_view content) {
    const std::string descr = folder.path(fileName).string();
    LineReader lines(content);
    std::string_view first;
    lines.next(first);
    std::string name(first.size() > 6 ? first.substr(6) : std::string_view{});
    bool locked = takeLock(fileName);
    set.tree.root(kind).add(name, TListData{fileName, setNr, locked});

    std::vector<std::string_view> collected;
    std::string_view line;
    while (lines.next(line)) {
        if (line.starts_with("#SERVICE") || IsDescriptionLine(line)) collected.push_back(line);
    }
    TokenList t, memberTokens;
    for (size_t j = 0; j < collected.size(); ++j) {
        if (!collected[j].starts_with("#SERVICE")) continue;
        std::string_view next = j + 1 < collected.size() ? collected[j + 1] : std::string_view{};
        readEntry(collected[j], next, fileName, name, setNr, descr, t, memberTokens);
    }
}

void KindReader::readEntry(std::string_view line, std::string_view next, const std::string& fileName,
                           const std::string& bouquetName, int32_t setNr, const std::string& descr,
                           TokenList& t, TokenList& memberTokens) {
    ParseString(line, t);
    if (!CheckStringsOK(descr, line, t, 8, "SSSHHHHH", ui)) {
        ++errors;
        return;
    }
    const TokenList* tok = &t;

    // An alternatives reference stands for its group: the group's first member gives the identity.
    bool isAlt = false;
    std::string altFile, groupName, memberLine;
    const char* kindType = kind == BouquetKind::Radio ? "2" : "1";
    if (v34() && t[1] == "1" && t[2] == "134" && Token(t, 3) == kindType && t.size() > 11 &&
        line.find(kQuote) != std::string_view::npos) {
        std::string_view a = *QuotedName(line);
        if (!IsPlainFileName(a)) {
            LogUnsafeFileName(ui, descr, line);
            ++errors;
            return;
        }
        isAlt = true;
        altFile = std::string(a);
        if (folder.exists(altFile)) {
            AlternativesRead r =
                ReadAlternatives(set, folder, altFile, bouquetName, fileName, options, ui, errors);
            groupName = std::move(r.groupName);
            if (r.hasMember) {
                memberLine = std::move(r.memberLine);
                ParseString(memberLine, memberTokens);
                tok = &memberTokens;
            }
        }
    }
    const TokenList& k = *tok;
    std::string_view refType = Token(k, 1), flags = Token(k, 2), url = Token(k, 11);
    bool marker = flags == "64" || flags == "320";
    auto identity = LineIdentity(k, !v34(), !marker, descr, line, ui);
    if (!identity) {
        ++errors;
        return;
    }
    ServiceKey key = *identity;
    auto logData = [&](std::string_view prefix) { ui.log('e', std::string(prefix) + std::string(line)); };

    if (refType != "1" && refType != "4097") {
        ui.logTr('e', texts.selfReference, {fileName});
        logData("--data: ");
        ++errors;
        return;
    }
    if (flags == "15") {
        ui.logTr('e', key.type == -3 ? texts.bouquetReference : texts.unsupported, {fileName});
        logData("--data: ");
        ++errors;
        return;
    }

    char entryKind = kEntryService;
    std::string_view text;
    bool checkDuplicate = true;
    if (flags == "64") {
        if (!IsDescriptionLine(next)) {
            ui.logTr('w', "Empty marker ignored (%)", {fileName});
            ++errors;
            return;
        }
        entryKind = kEntryMarker;
        text = DescriptionText(next);
    } else if (flags == "320") {
        if (!options.AllowFastscan) {
            ui.logTr('w', "fastscan / hidden marker (%) not loaded", {fileName});
            ui.log('w', "-- data: " + std::string(line) + " bouquet: " + bouquetName + ")");
            ++errors;
            return;
        }
        entryKind = kEntryFastscan;
        if (IsDescriptionLine(next)) text = DescriptionFrom(next, 12);
        checkDuplicate = false;
    }
    if (entryKind == kEntryMarker || entryKind == kEntryFastscan) key.type = 0;

    // A member of one of this bouquet's groups is never a duplicate.
    if (v34()) {
        for (size_t r : set.cdsAlt.withKey(key)) {
            if (set.cdsAlt[r].altBName == bouquetName) {
                checkDuplicate = false;
                break;
            }
        }
    }
    if (checkDuplicate && !url.empty()) checkDuplicate = false;  // streams may repeat
    if (checkDuplicate && text.empty() && !options.AllowDuplicates) {
        long d = table.find(setNr, key);
        if (d >= 0) {
            ui.logTr('w', texts.duplicate, {fileName});
            ui.log('w', "-- data: " + std::string(line) + " (service: " + table[static_cast<size_t>(d)].Name +
                            ", " + " bouquet: " + bouquetName + ")");
            ++errors;
            return;
        }
    }

    const ServiceRow* service = nullptr;
    std::string streamText;
    if (entryKind == kEntryService) {
        if (!url.empty()) {
            // A 4097 reference keeps its type, also when a service has the identity.
            entryKind = refType == "4097" ? kEntryStream4097 : kEntryStream;
            if (IsDescriptionLine(next)) {
                text = DescriptionFrom(next, 13);
            } else {
                for (size_t i = 12; i < RealTokens(k); ++i) {
                    if (!streamText.empty()) streamText += ' ';
                    streamText += k[i];
                }
                text = streamText;
            }
        } else if (service = set.cdsSERV.get(key); !service) {
            if (!IsDescriptionLine(next)) {
                ui.logTr('e', texts.noService, {fileName});
                logData("-- data: ");
                ++errors;
                return;
            }
            entryKind = kEntryDescribed;
            text = DescriptionFrom(next, 13);
        } else if (IsDescriptionLine(next)) {
            entryKind = kEntryRenamed;
            text = DescriptionText(next);
        }
    }

    EntryRow row;
    row.SeqNr = ++seq;
    if (isAlt) {
        row.Name = CleanText(groupName, options.Transliteration);
    } else if (service) {
        row.Name = CleanText(service->servName, options.Transliteration);
    } else {
        row.Name = CleanText(text, options.Transliteration);
    }
    row.SID = key.sid;
    row.Uniq = key.uniq;
    row.TSID = key.tsid;
    row.NID = key.nid;
    row.ServType = key.type;
    row.SetNr = setNr;
    if (!isAlt) row.Descr = std::string(text);
    row.AceNr = service ? service->servAceNr : 0;
    row.T = entryKind;
    if (isAlt) row.AltFilename = altFile;
    if (entryKind == kEntryStream || entryKind == kEntryStream4097) row.StreamURL = std::string(url);
    table.append(std::move(row));
}

// The file names an index file lists, in order.
std::vector<std::string> IndexNames(FileSet& set, BouquetKind kind, std::string_view content,
                                    const std::string& descr, UiPort& ui, int& errors) {
    const char* suffix = TextsOf(kind).suffix;
    std::vector<std::string> names;
    LineReader lines(content);
    std::string_view raw;
    while (lines.next(raw)) {
        std::string_view line = TrimRight(raw);
        if (!StartsWithNoCase(line, "#service")) continue;
        std::string_view name;
        size_t q1 = line.find(kQuote);
        if (set.SettingsVersion == 2) {
            if (!EndsWithNoCase(line, suffix)) continue;
            size_t slash = line.rfind('/');
            name = slash == std::string_view::npos ? line : line.substr(slash + 1);
        } else if (q1 != std::string_view::npos) {
            name = *QuotedName(line);
        } else {
            size_t colon = line.rfind(':');
            name = Trim(colon == std::string_view::npos ? line : line.substr(colon + 1));
        }
        if (!name.empty() && !IsPlainFileName(name)) {
            LogUnsafeFileName(ui, descr, line);
            ++errors;
            continue;
        }
        if (set.SettingsVersion != 2 && q1 != std::string_view::npos && set.V3OrderBy1.empty()) {
            size_t colon = line.rfind(':', q1);
            size_t from = colon == std::string_view::npos ? 0 : colon + 1;
            set.V3OrderBy1 = std::string(line.substr(from, q1 + 1 - from));
            size_t q2 = line.find(kQuote, q1 + 1);
            set.V3OrderBy2 = q2 == std::string_view::npos ? std::string() : std::string(line.substr(q2));
        }
        names.emplace_back(name);
    }
    return names;
}

// An upper bound of the entries a bouquet file holds.
size_t CountServiceLines(std::string_view content) {
    size_t n = 0;
    for (size_t p = content.find("#SERVICE"); p != std::string_view::npos;
         p = content.find("#SERVICE", p + 8))
        ++n;
    return n;
}

const char* RootSuffix(BouquetKind kind) {
    return TextsOf(kind).suffix;
}

}  // namespace

int ReadUserBouquets(FileSet& set, BouquetKind kind, const SetFolder& folder, const FileSetOptions& options,
                     UiPort& ui) {
    KindReader reader(set, kind, folder, options, ui);
    const std::string& index = kind == BouquetKind::Radio ? set.EplRDFilename : set.EplTVFilename;
    if (folder.exists(index)) {
        const std::string content = folder.read(index);
        std::vector<std::string> names =
            IndexNames(set, kind, content, folder.path(index).string(), ui, reader.errors);
        // All files first, so that the table grows once.
        std::vector<std::pair<size_t, std::string>> files;
        size_t lines = 0;
        for (size_t i = 0; i < names.size(); ++i) {
            if (!folder.exists(names[i])) continue;
            files.emplace_back(i, folder.read(names[i]));
            lines += CountServiceLines(files.back().second);
        }
        reader.table.reserve(reader.table.size() + lines);
        for (auto& [i, text] : files) {
            reader.readBouquet(names[i], static_cast<int32_t>(i), text);
            std::string().swap(text);
        }
    }
    EraseMarkedLocks(set.cdsLock, reader.takenLocks);
    BouquetRoot& root = set.tree.root(kind);
    if (root.empty())
        root.add("Favorites", TListData{std::string("userbouquet.ace00") + RootSuffix(kind), 0, false});
    return reader.errors;
}

void RenameV2BouquetFiles(FileSet& set) {
    if (set.SettingsVersion != 2) return;
    for (BouquetKind kind : {BouquetKind::TV, BouquetKind::Radio}) {
        BouquetRoot& root = set.tree.root(kind);
        const std::string suffix = RootSuffix(kind);
        std::unordered_set<std::string> used;
        for (size_t i = 0; i < root.size(); ++i)
            used.insert(root.child(i).data.FileName);
        int32_t counter = 0xFFFFF;
        for (size_t i = 0; i < root.size(); ++i) {
            std::string& file = root.child(i).data.FileName;
            std::string_view id = file;
            if (id.starts_with("userbouquet.")) id.remove_prefix(12);
            if (id.ends_with(suffix)) id.remove_suffix(suffix.size());
            if (id.size() <= 5 && HexToInt(id) >= 0xACE00) continue;
            std::string candidate;
            do {
                candidate = "userbouquet." + HexLower(counter--, 5) + suffix;
            } while (used.count(candidate) && counter >= 0);
            used.insert(candidate);
            file = std::move(candidate);
        }
    }
}

std::string IndexContent(const FileSet& set, BouquetKind kind, const FileSetOptions& options) {
    const bool radio = kind == BouquetKind::Radio;
    std::string out = radio ? "#NAME User - bouquets (Radio)\r\n" : "#NAME User - bouquets (TV)\r\n";
    const BouquetRoot& root = set.tree.root(kind);
    for (size_t i = 0; i < root.size(); ++i) {
        const std::string& file = root.child(i).data.FileName;
        if (set.SettingsVersion == 2) {
            std::string_view id = file;
            size_t a = id.find('.');
            id = a == std::string_view::npos ? std::string_view{} : id.substr(a + 1);
            id = id.substr(0, id.find('.'));
            out += "#SERVICE: 4097:7:0:";
            out += id;
            out += ":0:0:0:0:0:0:" + options.PathUserBouquets + file + "\r\n#TYPE 16385\r\n";
            out += options.PathUserBouquets + file + "\r\n";
        } else if (set.SettingsVersion == 3) {
            out += radio ? "#SERVICE: 1:7:2:0:0:0:0:0:0:0:" : "#SERVICE: 1:7:1:0:0:0:0:0:0:0:";
            if (set.V3OrderBy1.empty()) {
                out += file;
            } else {
                out += set.V3OrderBy1 + file + set.V3OrderBy2;
            }
            out += "\r\n";
        } else {
            out += radio ? "#SERVICE 1:7:2:0:0:0:0:0:0:0:" : "#SERVICE 1:7:1:0:0:0:0:0:0:0:";
            out += FromBouquetClause(file);
            out += "\r\n";
        }
    }
    return out;
}

std::string UserBouquetContent(const FileSet& set, BouquetKind kind, const BouquetNode& node,
                               int& markerCounter, std::vector<AltFileToWrite>& alternatives) {
    const int version = set.SettingsVersion;
    const char* x = version == 2 ? ":" : "";
    const EntryTable& table = set.entries(kind);
    std::string out = "#NAME " + node.text + "\r\n";
    for (size_t r : table.rowsOfSet(node.data.Number)) {
        const EntryRow& e = table[r];
        const ServiceKey key = e.key();

        if (version != 2 && !e.AltFilename.empty() && IsPlainFileName(e.AltFilename)) {
            const AltRow* member = nullptr;
            for (size_t a : set.cdsAlt.withKey(key)) {
                const AltRow& m = set.cdsAlt[a];
                if (m.altDescr == e.Name && m.altBName == node.text && m.altFileName == e.AltFilename) {
                    member = &m;
                    break;
                }
            }
            if (member) {
                out += kind == BouquetKind::Radio ? "#SERVICE 1:134:2:0:0:0:0:0:0:0:"
                                                  : "#SERVICE 1:134:1:0:0:0:0:0:0:0:";
                out += FromBouquetClause(member->altFileName);
                out += "\r\n";
                AltFileToWrite file{member->altFileName, member->altDescrOrg, member->altBName};
                if (std::find(alternatives.begin(), alternatives.end(), file) == alternatives.end())
                    alternatives.push_back(std::move(file));
                continue;
            }
        }

        const bool stream = e.T == kEntryStream || e.T == kEntryStream4097;
        switch (e.T) {
            case kEntryMarker:
                out += "#SERVICE";
                out += x;
                out += " 1:64:";
                AppendHexUpper(out, ++markerCounter);
                out += ":0:0:0:0:0:0:0:";
                if (version == 4) out += ":" + e.Descr;
                break;
            case kEntryFastscan:
                out += "#SERVICE 1:320:0:0:0:0:0:0:0:0::" + e.Descr;
                break;
            default:
                if (version == 4) {
                    if (e.T == kEntryStream4097 && e.StreamRefType > 0) {
                        out += "#SERVICE ";
                        AppendDec(out, e.StreamRefType);
                        out += ":0:";
                    } else {
                        out += e.T == kEntryStream4097 ? "#SERVICE 4097:0:" : "#SERVICE 1:0:";
                    }
                    AppendHexUpper(out, key.type);
                    for (int32_t v : {key.sid, key.tsid, key.nid, key.uniq}) {
                        out += ':';
                        AppendHexUpper(out, v);
                    }
                    out += ":0:0:0:";
                    if (stream) out += e.StreamURL;
                    if (!e.Descr.empty()) out += ":" + e.Descr;
                } else {
                    out += "#SERVICE";
                    out += x;
                    out += " 1:0:";
                    if (version == 2) {
                        AppendDec(out, key.type);
                    } else {
                        AppendHexUpper(out, key.type);
                    }
                    for (int32_t v : {key.sid, key.tsid, key.nid, key.uniq}) {
                        out += ':';
                        AppendHexLower(out, v);
                    }
                    out += ":0:0:0:";
                }
                break;
        }
        out += "\r\n";
        if (!e.Descr.empty()) {
            out += "#DESCRIPTION";
            out += x;
            out += " " + e.Descr + "\r\n";
        }
    }
    return out;
}

}  // namespace kestrova
