#include "UserBouquets.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "Alternatives.h"
#include "BouquetLines.h"
#include "CleanText.h"
#include "NoteOnlyUi.h"
#include "Numbers.h"
#include "Parsing.h"
#include "RowChars.h"
#include "Shares.h"
#include "TextUtil.h"
#include "UiPort.h"

namespace kestrova {

namespace detail {
namespace {
bool gOneThread = false;
}
void ReadBouquetsOnOneThread(bool on) {
    gOneThread = on;
}
}  // namespace detail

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
    // Bouquet files named inside user bouquets (not by the index), read after the index's files.
    std::vector<std::string> nested;
    std::unordered_set<std::string> knownFiles;
    // Entries of the bouquet being read whose service the services file lacks.
    size_t missing = 0;
    // The bouquet's entries by identity (the first one of each), for the duplicate check: small
    // enough to stay in the cache, unlike an index over every entry of the set.
    FlatIndex<ServiceKey, ServiceKeyHash> bouquetKeys;

    // A reader whose rows go to `into`, on a reading thread: it stops at what needs the set itself
    // (an alternatives group, a nested bouquet), which the calling thread reads.
    bool onThread = false;
    // On a reading thread that fills the table in place: the file's rows go to direct[0 .. directRoom).
    EntryRow* direct = nullptr;
    size_t directRoom = 0;
    size_t directCount = 0;
    size_t rowCount() const { return direct ? directCount : table.size(); }
    const EntryRow& rowAt(size_t i) const { return direct ? direct[i] : table[i]; }

    KindReader(FileSet& s, BouquetKind k, const SetFolder& f, const FileSetOptions& o, UiPort& u)
        : KindReader(s, k, f, o, u, s.entries(k)) {}
    KindReader(FileSet& s, BouquetKind k, const SetFolder& f, const FileSetOptions& o, UiPort& u,
               EntryTable& into)
        : set(s), kind(k), folder(f), options(o), ui(u), texts(TextsOf(k)), table(into) {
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
    void readBouquet(const std::string& fileName, int32_t setNr, std::string_view content,
                     int32_t indexFlags = 7, bool isNested = false);
    // The bouquet's node in the tree; the entries follow.
    void beginBouquet(const std::string& fileName, const std::string& name, int32_t setNr, int32_t indexFlags,
                      bool isNested);
    void readEntries(const std::string& fileName, const std::string& name, int32_t setNr,
                     std::string_view content);
    void readLines(const std::string& fileName, const std::string& name, int32_t setNr,
                   const std::vector<std::string_view>& collected);
    // The row about the entries of missing services.
    void endBouquet(const std::string& fileName, const std::string& name);
    void readEntry(std::string_view line, std::string_view next, const std::string& fileName,
                   const std::string& bouquetName, int32_t setNr, const std::string& descr, TokenList& t,
                   TokenList& memberTokens);
};

// The bouquet's name: its first line after "#NAME ".
std::string BouquetName(std::string_view content) {
    LineReader lines(content);
    std::string_view first;
    lines.next(first);
    return std::string(first.size() > 6 ? first.substr(6) : std::string_view{});
}

void KindReader::readBouquet(const std::string& fileName, int32_t setNr, std::string_view content,
                             int32_t indexFlags, bool isNested) {
    const std::string name = BouquetName(content);
    beginBouquet(fileName, name, setNr, indexFlags, isNested);
    readEntries(fileName, name, setNr, content);
    endBouquet(fileName, name);
}

void KindReader::beginBouquet(const std::string& fileName, const std::string& name, int32_t setNr,
                              int32_t indexFlags, bool isNested) {
    bool locked = takeLock(fileName);
    TListData data{fileName, setNr, locked};
    data.IndexFlags = indexFlags;
    data.Nested = isNested;
    set.tree.root(kind).add(name, std::move(data));
    missing = 0;
}

// The lines of a bouquet file that make its entries, after its name: "#SERVICE" and "#DESCRIPTION".
std::vector<std::string_view> EntryLines(std::string_view content) {
    LineReader lines(content);
    std::string_view line;
    lines.next(line);  // the name
    std::vector<std::string_view> collected;
    while (lines.next(line)) {
        if (line.starts_with("#SERVICE") || IsDescriptionLine(line)) collected.push_back(line);
    }
    return collected;
}

// The number of entry lines EntryLines gives that are "#SERVICE" lines.
size_t EntryCount(std::string_view content) {
    LineReader lines(content);
    std::string_view line;
    lines.next(line);  // the name
    size_t n = 0;
    while (lines.next(line)) {
        if (line.starts_with("#SERVICE")) ++n;
    }
    return n;
}

void KindReader::readEntries(const std::string& fileName, const std::string& name, int32_t setNr,
                             std::string_view content) {
    readLines(fileName, name, setNr, EntryLines(content));
}

void KindReader::readLines(const std::string& fileName, const std::string& name, int32_t setNr,
                           const std::vector<std::string_view>& collected) {
    const std::string descr = folder.path(fileName).string();
    bouquetKeys.clear();
    bouquetKeys.reserve(collected.size());
    if (onThread) table.reserve(collected.size());
    TokenList t, memberTokens;
    for (size_t j = 0; j < collected.size(); ++j) {
        if (!collected[j].starts_with("#SERVICE")) continue;
        std::string_view next = j + 1 < collected.size() ? collected[j + 1] : std::string_view{};
        readEntry(collected[j], next, fileName, name, setNr, descr, t, memberTokens);
    }
}

void KindReader::endBouquet(const std::string& fileName, const std::string& name) {
    // Kept and written back (the receiver keeps them too); one row says how many there are.
    if (missing != 0) {
        ui.logTr('w',
                 kind == BouquetKind::Radio
                     ? "Radio User Bouquet % (%): % entries whose service is not in the services file kept"
                     : "TV User Bouquet % (%): % entries whose service is not in the services file kept",
                 {name, fileName, std::to_string(missing)});
    }
}

void KindReader::readEntry(std::string_view line, std::string_view next, const std::string& fileName,
                           const std::string& bouquetName, int32_t setNr, const std::string& descr,
                           TokenList& t, TokenList& memberTokens) {
    ServiceKey quickKey;
    const bool quick = QuickReference(line, t, quickKey);
    if (!quick) {
        ParseString(line, t);
        if (!CheckStringsOK(descr, line, t, 8, "SSSHHHHH", ui)) {
            ++errors;
            return;
        }
    }
    const TokenList* tok = &t;

    // An alternatives reference stands for its group: the group's first member gives the identity.
    bool isAlt = false;
    std::string altFile, groupName, memberLine;
    const char* kindType = kind == BouquetKind::Radio ? "2" : "1";
    if (v34() && t[1] == "1" && t[2] == "134" && Token(t, 3) == kindType && t.size() > 11 &&
        line.find(kQuote) != std::string_view::npos) {
        if (onThread) {
            ui.log('i', "group");  // read with the set on the calling thread
            return;
        }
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
    const int32_t flagBits = ParseDec(Trim(flags)).value_or(0);
    // Markers carry the 0x40 bit: 64 a caption, 320 a hidden or fastscan marker, 832 a spacer.
    const bool marker = (flagBits & 0x40) != 0;
    auto identity = quick && tok == &t && v34() ? std::optional<ServiceKey>(quickKey)
                                                : LineIdentity(k, !v34(), !marker, descr, line, ui);
    if (!identity) {
        ++errors;
        return;
    }
    ServiceKey key = *identity;
    auto logData = [&](std::string_view prefix) { ui.log('e', std::string(prefix) + std::string(line)); };

    // A stream of another reference type (5001, 5002, ...) keeps it.
    std::optional<int32_t> ownRefType;
    if (refType != "1" && refType != "4097") {
        ownRefType = ParseDec(Trim(refType));
        if (url.empty() || !ownRefType || marker) {
            ui.logTr('e', texts.selfReference, {fileName});
            logData("--data: ");
            ++errors;
            return;
        }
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
    int32_t refFlags = 0;
    std::string refPath;
    std::string_view shownName;  // a list reference without a text shows the name it points to
    if (marker) {
        if (flagBits == 320 && options.AllowFastscan) {
            entryKind = kEntryFastscan;
            if (IsDescriptionLine(next)) text = DescriptionFrom(next, 12);
        } else {
            // Every marker is kept, also one without a text or with its text only in its own line.
            entryKind = kEntryMarker;
            if (flagBits != 64) refFlags = flagBits;
            text = IsDescriptionLine(next) ? DescriptionText(next) : ReferenceName(line);
        }
        checkDuplicate = false;
        key.type = 0;
    } else if (tok == &t && (flagBits & 0x6) == 0x6 && line.find(kQuote) != std::string_view::npos) {
        // A list reference (a nested or hidden bouquet, a group whose file gave no member) is kept
        // as it stands; a nested bouquet's file is read like the index's.
        refFlags = flagBits;
        refPath = std::string(ReferenceTail(line));
        entryKind = kEntryDescribed;
        checkDuplicate = false;
        std::string_view named = *QuotedName(line);
        if (IsDescriptionLine(next)) text = DescriptionFrom(next, 13);
        if ((flagBits & 0x1) != 0 && !isAlt) {
            if (onThread) {
                ui.log('i', "nested");  // the nested files are listed on the calling thread
                return;
            }
            if (!IsPlainFileName(named)) {
                LogUnsafeFileName(ui, descr, line);
                ++errors;
                return;
            }
            if (knownFiles.insert(std::string(named)).second) nested.emplace_back(named);
        }
        shownName = named;
    }

    // A member of one of this bouquet's groups is never a duplicate.
    if (v34() && checkDuplicate) {
        for (size_t r : set.cdsAlt.withKey(key)) {
            if (set.cdsAlt[r].altBName == bouquetName) {
                checkDuplicate = false;
                break;
            }
        }
    }
    if (checkDuplicate && !url.empty()) checkDuplicate = false;  // streams may repeat
    if (checkDuplicate && text.empty() && !options.AllowDuplicates) {
        long d = bouquetKeys.find(key);
        if (d >= 0) {
            ui.logTr('w', texts.duplicate, {fileName});
            ui.log('w', "-- data: " + std::string(line) + " (service: " + rowAt(static_cast<size_t>(d)).Name +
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
            entryKind = refType == "1" ? kEntryStream : kEntryStream4097;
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
            // Kept in place and shown as missing; the receiver keeps such entries too.
            entryKind = kEntryDescribed;
            if (IsDescriptionLine(next)) text = DescriptionFrom(next, 13);
            ++missing;
        } else if (IsDescriptionLine(next)) {
            entryKind = kEntryRenamed;
            text = DescriptionText(next);
        }
    }

    if (direct && directCount == directRoom) {
        ui.log('i', "room");  // more rows than counted: read on the calling thread
        return;
    }
    EntryRow fresh;
    EntryRow& row = direct ? direct[directCount] : fresh;
    row.SeqNr = ++seq;
    if (isAlt) {
        row.Name = CleanText(groupName, options.Transliteration);
    } else if (service) {
        row.Name = CleanText(service->servName, options.Transliteration);
    } else {
        row.Name = CleanText(text.empty() ? shownName : text, options.Transliteration);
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
    if (ownRefType) row.RefType = *ownRefType;
    row.RefFlags = refFlags;
    row.RefPath = std::move(refPath);
    bouquetKeys.tryEmplace(key, rowCount());
    if (direct) {
        ++directCount;
    } else {
        table.appendDeferred(std::move(fresh));
    }
}

struct IndexName {
    std::string name;
    int32_t flags = 7;
};

// Bouquet files of this many bytes together are read on a few threads.
constexpr size_t kMinBytesForThreads = 256 * 1024;
constexpr size_t kMaxReadThreads = 4;

// One bouquet file read on a reading thread: its rows, when nothing in it had to be said or needs
// the set (otherwise the calling thread reads the file as it always does).
struct BouquetShare {
    bool ready = false;
    std::string name;
    EntryTable rows;
    size_t missing = 0;
};

// One bouquet file read on a reading thread straight into its place in the table.
struct DirectFile {
    std::string name;
    size_t entries = 0;  // its "#SERVICE" lines: a ready file gives one row for each
    size_t missing = 0;
    bool ready = false;
};

// Reads the files of `present` on up to four threads straight into the table: first each file and
// the number of its entries, then, with the room made once, each file's rows in their places, and
// the bouquets in order here. When a file is not ready (something in it had to be said or needs
// the set), the ready files' rows go to shares, the room is given back, and false is returned for
// the shares to be taken in order. False with no shares where threads do not pay.
bool ReadStraightIntoTable(KindReader& reader, const std::vector<IndexName>& names,
                           const std::vector<size_t>& present, size_t bytes,
                           std::vector<BouquetShare>& shares) {
    FileSet& set = reader.set;
    const size_t hardware = std::max(1u, std::thread::hardware_concurrency());
    const size_t threads = std::min({kMaxReadThreads, hardware, present.size()});
    if (threads < 2 || bytes < kMinBytesForThreads || detail::gOneThread) return false;

    std::vector<DirectFile> files(present.size());
    std::atomic<size_t> next{0};
    RunShares(threads, [&](size_t) {
        for (size_t p = next++; p < present.size(); p = next++) {
            DirectFile& file = files[p];
            try {
                const std::string content = reader.folder.read(names[present[p]].name);
                file.name = BouquetName(content);
                file.entries = EntryCount(content);
                file.ready = true;
            } catch (...) {
                file.ready = false;  // read again on the calling thread, which reports the failure
            }
        }
    });

    std::vector<size_t> first(files.size() + 1, 0);  // of each file, counted from the first new row
    for (size_t p = 0; p < files.size(); ++p)
        first[p + 1] = first[p] + (files[p].ready ? files[p].entries : 0);
    const size_t rowCount = first.back();
    const size_t sizeBefore = reader.table.size();
    const int32_t seqBefore = reader.seq;
    // The lazily built indexes the readers look into are built before they are shared.
    set.cdsSERV.find(ServiceKey{});
    set.cdsAlt.withKey(ServiceKey{});

    // The room is made here file by file, in order, while the others fill in the files already
    // made, so each file's rows are written while they are still in the cache. Where the reserved
    // room is too small (growing would move rows being filled) it is made at once first. A file
    // whose room was never made is not ready.
    const std::vector<EntryRow>& held = reader.table.rows();
    const bool inOrder = held.capacity() - held.size() >= rowCount;
    std::vector<EntryRow*> fileRows(files.size(), nullptr);
    std::vector<std::atomic<int>> made(files.size());  // 0 not yet, 1 made, -1 never
    auto makeRoom = [&] {
        size_t p = 0;
        try {
            if (!inOrder) {
                EntryRow* all = reader.table.appendBlank(rowCount);
                for (size_t f = 0; f < files.size(); ++f)
                    fileRows[f] = all + first[f];
            }
            for (; p < files.size(); ++p) {
                if (inOrder) fileRows[p] = reader.table.appendBlank(first[p + 1] - first[p]);
                made[p].store(1, std::memory_order_release);
                made[p].notify_all();
            }
        } catch (...) {
            for (; p < files.size(); ++p) {
                made[p].store(-1, std::memory_order_release);
                made[p].notify_all();
            }
            throw;
        }
    };
    next = 0;
    RunShares(threads, [&](size_t t) {
        if (t == 0) makeRoom();
        NoteOnlyUi quiet;
        EntryTable unused;
        KindReader fill(set, reader.kind, reader.folder, reader.options, quiet, unused);
        fill.onThread = true;
        for (size_t p = next++; p < present.size(); p = next++) {
            DirectFile& file = files[p];
            made[p].wait(0, std::memory_order_acquire);
            if (made[p].load(std::memory_order_acquire) < 0) file.ready = false;
            if (!file.ready) continue;
            quiet.said = false;
            fill.errors = 0;
            fill.missing = 0;
            fill.direct = fileRows[p];
            fill.directRoom = file.entries;
            fill.directCount = 0;
            fill.seq = seqBefore + static_cast<int32_t>(first[p]);
            try {
                // Read again rather than kept from the count: the memory of one file at a time is
                // used over and over, where that of every file at once would be fresh.
                const std::string content = reader.folder.read(names[present[p]].name);
                file.name = BouquetName(content);
                fill.readEntries(names[present[p]].name, file.name, static_cast<int32_t>(present[p]),
                                 content);
                file.missing = fill.missing;
                file.ready = !quiet.said && fill.errors == 0 && fill.directCount == file.entries;
            } catch (...) {
                file.ready = false;
            }
        }
    });

    if (std::all_of(files.begin(), files.end(), [](const DirectFile& f) { return f.ready; })) {
        reader.seq += static_cast<int32_t>(rowCount);
        for (size_t p = 0; p < present.size(); ++p) {
            const size_t i = present[p];
            reader.beginBouquet(names[i].name, files[p].name, static_cast<int32_t>(i), names[i].flags, false);
            reader.missing = files[p].missing;
            reader.endBouquet(names[i].name, files[p].name);
        }
        return true;
    }
    shares.resize(files.size());
    EntryRow* rows = rowCount > 0 ? &reader.table.mutableRow(sizeBefore) : nullptr;
    for (size_t p = 0; p < files.size(); ++p) {
        if (!files[p].ready) continue;
        BouquetShare& share = shares[p];
        share.ready = true;
        share.name = std::move(files[p].name);
        share.missing = files[p].missing;
        share.rows.reserve(files[p].entries);
        for (size_t r = first[p]; r < first[p + 1]; ++r)
            share.rows.appendDeferred(std::move(rows[r]));
    }
    reader.table.truncate(sizeBefore);
    return false;
}

// The file names an index file lists, in order, with their lines' flags. Lines that name no
// bouquet (markers, spacers) go to the set's index lines with the name of the bouquet after them.
std::vector<IndexName> IndexNames(FileSet& set, BouquetKind kind, std::string_view content,
                                  const std::string& descr, UiPort& ui, int& errors) {
    const char* suffix = TextsOf(kind).suffix;
    std::vector<IndexName> names;
    std::vector<IndexLine>& kept = set.indexLines(kind);
    kept.clear();
    size_t waiting = 0;  // kept lines still without the bouquet that follows them
    const std::vector<std::string_view> all = SplitLines(content);
    TokenList t;
    for (size_t n = 0; n < all.size(); ++n) {
        std::string_view line = TrimRight(all[n]);
        if (!StartsWithNoCase(line, "#service")) continue;
        std::string_view name;
        size_t q1 = line.find(kQuote);
        int32_t flags = 7;
        if (set.SettingsVersion == 2) {
            if (!EndsWithNoCase(line, suffix)) continue;
            size_t slash = line.rfind('/');
            name = slash == std::string_view::npos ? line : line.substr(slash + 1);
        } else {
            ParseString(line, t);
            flags = ParseDec(Trim(Token(t, 2))).value_or(7);
            if ((flags & 0x40) != 0 && q1 == std::string_view::npos) {
                IndexLine marker;
                marker.lines.append(line).append("\r\n");
                if (n + 1 < all.size() && IsDescriptionLine(all[n + 1]))
                    marker.lines.append(TrimRight(all[++n])).append("\r\n");
                kept.push_back(std::move(marker));
                ++waiting;
                continue;
            }
            if (q1 != std::string_view::npos) {
                name = *QuotedName(line);
            } else {
                size_t colon = line.rfind(':');
                name = Trim(colon == std::string_view::npos ? line : line.substr(colon + 1));
            }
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
        for (; waiting > 0; --waiting)
            kept[kept.size() - waiting].beforeFile = std::string(name);
        names.push_back({std::string(name), flags});
    }
    return names;
}

// The shortest line that makes an entry, with its line end: "#SERVICE" and seven one-digit fields.
constexpr size_t kMinEntryLine = 23;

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
        std::vector<IndexName> names =
            IndexNames(set, kind, content, folder.path(index).string(), ui, reader.errors);
        // The table grows once: a "#SERVICE" line takes at least kMinEntryLine bytes, so the files'
        // sizes bound the entries (room reserved and never used costs no memory that is touched).
        std::vector<size_t> present;
        size_t lines = 0, bytes = 0;
        for (size_t i = 0; i < names.size(); ++i) {
            reader.knownFiles.insert(names[i].name);
            const std::optional<uintmax_t> size = folder.regularFileSize(names[i].name);
            if (!size) continue;
            present.push_back(i);
            lines += static_cast<size_t>(*size) / kMinEntryLine + 1;
            bytes += static_cast<size_t>(*size);
        }
        reader.table.reserve(reader.table.size() + lines);
        // The files are read on a few threads where that pays; each is then taken into the set in
        // order, or read here when its share is not ready (or a group read here has changed what
        // a share looked at).
        std::vector<BouquetShare> shares;
        const bool taken = ReadStraightIntoTable(reader, names, present, bytes, shares);
        const size_t groupsBefore = set.cdsAlt.size();
        size_t readyRows = 0;
        for (const BouquetShare& share : shares) {
            if (!share.ready) break;
            readyRows += share.rows.size();
        }
        // While the rows move into the table here, a helper faults in the pages the later ones
        // go to (the kernel's work for fresh pages would otherwise all fall on this thread).
        std::jthread prefault;
        const std::vector<EntryRow>& held = reader.table.rows();
        if (!taken && readyRows > 0 && held.capacity() - held.size() >= readyRows) {
            const char* room = reinterpret_cast<const char*>(held.data() + held.size());
            const size_t skip = readyRows / 4;
            prefault = std::jthread([room, skip, readyRows] {
                PrefaultForWrite(room + skip * sizeof(EntryRow), (readyRows - skip) * sizeof(EntryRow));
            });
        }
        for (size_t p = 0; !taken && p < present.size(); ++p) {
            const size_t i = present[p];
            if (p < shares.size() && shares[p].ready && set.cdsAlt.size() == groupsBefore) {
                BouquetShare& share = shares[p];
                reader.beginBouquet(names[i].name, share.name, static_cast<int32_t>(i), names[i].flags,
                                    false);
                for (size_t r = 0; r < share.rows.size(); ++r) {
                    EntryRow& row = share.rows.mutableRow(r);
                    row.SeqNr = ++reader.seq;
                    reader.table.appendDeferred(std::move(row));
                }
                reader.missing = share.missing;
                reader.endBouquet(names[i].name, share.name);
                share.rows.clear();
                continue;
            }
            const std::string text = folder.read(names[i].name);
            reader.readBouquet(names[i].name, static_cast<int32_t>(i), text, names[i].flags);
        }
        // Bouquets named inside bouquets get the set numbers after the index's.
        int32_t number = static_cast<int32_t>(names.size());
        for (size_t n = 0; n < reader.nested.size(); ++n) {
            const std::string name = reader.nested[n];
            if (!folder.exists(name)) continue;
            reader.readBouquet(name, number++, folder.read(name), 7, true);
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
    // Kept lines go before the bouquet they stood before, the others at the end.
    const std::vector<IndexLine>& kept = set.indexLines(kind);
    std::vector<bool> keptWritten(kept.size(), false);
    auto writeKeptBefore = [&](const std::string& file) {
        for (size_t k = 0; k < kept.size(); ++k) {
            if (!keptWritten[k] && kept[k].beforeFile == file) {
                out += kept[k].lines;
                keptWritten[k] = true;
            }
        }
    };
    const bool keepLines = set.SettingsVersion != 2 && !kept.empty();
    for (size_t i = 0; i < root.size(); ++i) {
        const TListData& data = root.child(i).data;
        if (data.Nested) continue;
        const std::string& file = data.FileName;
        if (keepLines) writeKeptBefore(file);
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
            out += "#SERVICE: 1:";
            AppendDec(out, data.IndexFlags);
            out += radio ? ":2:0:0:0:0:0:0:0:" : ":1:0:0:0:0:0:0:0:";
            if (set.V3OrderBy1.empty()) {
                out += file;
            } else {
                out += set.V3OrderBy1 + file + set.V3OrderBy2;
            }
            out += "\r\n";
        } else {
            out += "#SERVICE 1:";
            AppendDec(out, data.IndexFlags);
            out += radio ? ":2:0:0:0:0:0:0:0:" : ":1:0:0:0:0:0:0:0:";
            out += FromBouquetClause(file);
            out += "\r\n";
        }
    }
    if (keepLines) {
        for (size_t k = 0; k < kept.size(); ++k) {
            if (!keptWritten[k]) out += kept[k].lines;
        }
    }
    return out;
}

namespace {

// The group that entry e of node's file is written as (an alternatives line), or nullptr.
const AltRow* GroupWritten(const FileSet& set, const BouquetNode& node, const EntryRow& e) {
    if (set.SettingsVersion == 2 || e.AltFilename.empty() || !IsPlainFileName(e.AltFilename)) return nullptr;
    for (size_t a : set.cdsAlt.withKey(e.key())) {
        const AltRow& m = set.cdsAlt[a];
        if (m.altDescr == e.Name && m.altBName == node.text && m.altFileName == e.AltFilename) return &m;
    }
    return nullptr;
}

}  // namespace

std::optional<std::vector<int>> MarkerStarts(const FileSet& set, BouquetKind kind, int& markerCounter) {
    const BouquetRoot& root = set.tree.root(kind);
    std::unordered_map<int32_t, size_t> byNumber;
    for (size_t i = 0; i < root.size(); ++i) {
        if (!byNumber.emplace(root.child(i).data.Number, i).second) return std::nullopt;
    }
    std::vector<int> count(root.size(), 0);
    const EntryTable& table = set.entries(kind);
    if (set.cdsAlt.size() == 0) {
        // No marker is written as a group: the set index counts them.
        for (size_t i = 0; i < root.size(); ++i) {
            const int32_t number = root.child(i).data.Number;
            count[i] = static_cast<int>(table.countOfSet(number) - table.numberedCount(number));
        }
    } else {
        for (const EntryRow& e : table.rows()) {
            if (e.T != kEntryMarker) continue;
            auto it = byNumber.find(e.SetNr);
            if (it != byNumber.end() && !GroupWritten(set, root.child(it->second), e)) ++count[it->second];
        }
    }
    std::vector<int> starts(root.size());
    for (size_t i = 0; i < root.size(); ++i) {
        starts[i] = markerCounter;
        markerCounter += count[i];
    }
    return starts;
}

std::string UserBouquetContent(const FileSet& set, BouquetKind kind, const BouquetNode& node,
                               int& markerCounter, std::vector<AltFileToWrite>& alternatives) {
    const int version = set.SettingsVersion;
    const std::string_view x = version == 2 ? ":" : "";
    const EntryTable& table = set.entries(kind);
    const std::vector<size_t> rows = table.rowsOfSet(node.data.Number);
    std::string out;
    out.reserve(node.text.size() + 8 + 64 * rows.size());
    out.append("#NAME ").append(node.text).append("\r\n");
    RowChars c;
    // The identity's five fields, each after a ":".
    auto identity = [&](const ServiceKey& key, const char* typeDigits, const char* digits, bool decimalType) {
        c.put(':');
        if (decimalType)
            c.dec(key.type);
        else
            c.hex(key.type, 0, typeDigits);
        for (int32_t v : {key.sid, key.tsid, key.nid, key.uniq}) {
            c.put(':');
            c.hex(v, 0, digits);
        }
    };
    for (size_t r : rows) {
        const EntryRow& e = table[r];
        const ServiceKey key = e.key();

        if (const AltRow* member = GroupWritten(set, node, e)) {
            out += kind == BouquetKind::Radio ? "#SERVICE 1:134:2:0:0:0:0:0:0:0:"
                                              : "#SERVICE 1:134:1:0:0:0:0:0:0:0:";
            out += FromBouquetClause(member->altFileName);
            out += "\r\n";
            AltFileToWrite file{member->altFileName, member->altDescrOrg, member->altBName};
            if (std::find(alternatives.begin(), alternatives.end(), file) == alternatives.end())
                alternatives.push_back(std::move(file));
            continue;
        }

        const bool stream = e.T == kEntryStream || e.T == kEntryStream4097;
        switch (e.T) {
            case kEntryMarker:
                c.put("#SERVICE");
                c.put(x);
                c.put(" 1:");
                c.dec(e.RefFlags != 0 ? e.RefFlags : 64);
                c.put(':');
                c.hex(++markerCounter, 0, kUpperDigits);
                c.put(":0:0:0:0:0:0:0:");
                c.flushTo(out);
                if (version == 4) out.append(":").append(e.Descr);
                break;
            case kEntryFastscan:
                out.append("#SERVICE 1:320:0:0:0:0:0:0:0:0::").append(e.Descr);
                break;
            default:
                if (e.RefFlags != 0) {
                    // A list reference as it was read.
                    c.put("#SERVICE");
                    c.put(x);
                    c.put(" 1:");
                    c.dec(e.RefFlags);
                    identity(key, kUpperDigits, kUpperDigits, false);
                    c.put(":0:0:0:");
                    c.flushTo(out);
                    out.append(e.RefPath);
                } else if (version == 4) {
                    if (e.T == kEntryStream4097) {
                        c.put("#SERVICE ");
                        c.dec(e.RefType != 0 ? e.RefType : 4097);
                        c.put(":0");
                    } else {
                        c.put("#SERVICE 1:0");
                    }
                    identity(key, kUpperDigits, kUpperDigits, false);
                    c.put(":0:0:0:");
                    c.flushTo(out);
                    if (stream) out.append(e.StreamURL);
                    if (!e.Descr.empty()) out.append(":").append(e.Descr);
                } else {
                    c.put("#SERVICE");
                    c.put(x);
                    c.put(" 1:0");
                    identity(key, kUpperDigits, kLowerDigits, version == 2);
                    c.put(":0:0:0:");
                    c.flushTo(out);
                }
                break;
        }
        out += "\r\n";
        // A marker always has its description line, also an empty one, so it reads back.
        if (!e.Descr.empty() || e.T == kEntryMarker) {
            out.append("#DESCRIPTION").append(x).append(" ").append(e.Descr).append("\r\n");
        }
    }
    return out;
}

}  // namespace kestrova
