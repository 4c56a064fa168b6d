#include "ServicesDb.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <latch>
#include <numeric>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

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
void ServicesOnOneThread(bool on) {
    gOneThread = on;
}
}  // namespace detail

namespace {

constexpr std::string_view kMissingSections =
    "Invalid or damaged services file found, unable to continue loading!The services file is missing one or "
    "more "
    "required sections.~~Check that the file contains the following sections:~~transponders~ -- data --~ "
    "end~~services~ -- data --~end";
constexpr std::string_view kOldVersion =
    "The directory you selected contains either no services data or an old version of the setting "
    "files.~This "
    "version of Kestrova only supports file-sets belonging to (unofficial) images 1.04.a.5 released after "
    "february "
    "14th 2003.~~To edit older file-sets use Kestrova version 1.41 or older.";
constexpr std::string_view kNotHex =
    "Invalid line in settings found and skipped: missing or invalid not-hexadecimal parameter %";
constexpr std::string_view kNotNumeric =
    "Invalid line in settings found and skipped: missing or invalid not-numeric parameter %";
constexpr std::string_view kNoTransponder = "Service without corresponding transponder definition not loaded";
constexpr std::string_view kBadItem = "Invalid cache or flags item kept as it is: %";
constexpr std::string_view kSecondFlags = "Repeated flags item not loaded: %";

constexpr int32_t kMaxPid = 0xFFFF;

// The cache items by their number; the gaps (05, 06) are items the program does not take.
using IntField = int32_t ServiceRow::*;
constexpr std::array<IntField, 15> kCacheFields = {
    &ServiceRow::servVPID,
    &ServiceRow::servAPID,
    &ServiceRow::servTPID,
    &ServiceRow::servPPID,
    &ServiceRow::serv3PID,
    nullptr,
    nullptr,
    &ServiceRow::servC07BSDelay,
    &ServiceRow::servC08PCMDelay,
    &ServiceRow::servC09Subtitle,
    &ServiceRow::servC10AudioType,
    &ServiceRow::servC11AudioPID,
    &ServiceRow::servC12PliHEAAC,
    &ServiceRow::servC13PliEAC3,
    &ServiceRow::servC14PliAAC,
};
constexpr bool IsDelayOrSubtitle(int code) {
    return code >= 7 && code <= 9;
}

struct SectionScan {
    bool complete = false;
    size_t transponderLines = 0;
    size_t serviceLines = 0;
    std::vector<std::string_view> services;  // the lines of the services section, "end" excluded
};

// The four section lines in their order; the line counts size the tables.
SectionScan ScanSections(std::string_view content) {
    SectionScan scan;
    LineReader lines(content);
    std::string_view line;
    int state = 0;
    while (state < 4 && lines.next(line)) {
        switch (state) {
            case 0:
                if (line == "transponders") state = 1;
                break;
            case 1:
                if (line == "end")
                    state = 2;
                else
                    ++scan.transponderLines;
                break;
            case 2:
                if (line == "services") state = 3;
                break;
            case 3:
                if (line == "end") {
                    state = 4;
                } else {
                    ++scan.serviceLines;
                    scan.services.push_back(line);
                }
                break;
        }
    }
    scan.complete = state == 4;
    return scan;
}

// 2, 3 or 4 from the header line; 0 when it names none of them.
int HeaderVersion(std::string_view first) {
    if (first.find("/2/") != std::string_view::npos) return 2;
    if (first.find("/3/") != std::string_view::npos) return 3;
    if (first.find("/4/") != std::string_view::npos) return 4;
    return 0;
}

// 1 to 8 hexadecimal digits, no sign; a PID is limited to 16 bits.
std::optional<int32_t> ParseItemValue(std::string_view s, bool pid) {
    if (s.empty() || s.front() == '-') return std::nullopt;
    auto v = ParseHex(s);
    if (v && pid && (*v < 0 || *v > kMaxPid)) return std::nullopt;
    return v;
}

// Where the package ends: the first ",c:" or ",f:" (any case) from `from`, else the line's end.
size_t PackageEnd(std::string_view line, size_t from) {
    for (size_t i = line.find(',', from); i != std::string_view::npos; i = line.find(',', i + 1)) {
        if (i + 2 < line.size() && line[i + 2] == ':') {
            char k = AsciiLower(line[i + 1]);
            if (k == 'c' || k == 'f') return i;
        }
    }
    return line.size();
}

bool IsFlagsItem(std::string_view item) {
    return item.size() >= 2 && item[0] == 'f' && item[1] == ':';
}

// Calls f on each ","-separated item of part (an empty part has none).
template <class F>
void ForEachItem(std::string_view part, F&& f) {
    if (part.empty()) return;
    size_t start = 0;
    for (;;) {
        size_t comma = part.find(',', start);
        if (comma == std::string_view::npos) {
            f(part.substr(start));
            return;
        }
        f(part.substr(start, comma - start));
        start = comma + 1;
    }
}

// A large services section is read on this many threads at most.
constexpr size_t kMaxReadThreads = 4;
// Below this many services the threads cost more than they save.
constexpr size_t kMinServicesPerThread = 2048;

class ServicesReader {
  public:
    ServicesReader(std::string_view content, std::string_view filename, FileSet& set, bool compare,
                   const FileSetOptions& options, UiPort& ui)
        : lines_(content),
          set_(set),
          compare_(compare),
          options_(options),
          ui_(ui),
          trDescr_(std::string(filename) + " - Transponders"),
          svDescr_(std::string(filename) + " - Services") {}

    int run(const SectionScan& scan) {
        scanned_ = &scan.services;
        set_.cdsTSID.clear();
        set_.cdsSERV.clear();
        set_.cdsSERV.reserve(scan.serviceLines / 3 + 1);
        set_.unusedTransponders.clear();
        readTransponders();
        readServices(scan.serviceLines);
        keepUnusedTransponders();
        set_.cdsSERV.find(ServiceKey{});  // the identity index is complete now, not at the first lookup
        return errors_;
    }

  private:
    // Transponders no service lies on go to their own store, so the save writes them back.
    void keepUnusedTransponders() {
        const auto& rows = set_.cdsTSID.rows();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (i >= usedTransponders_.size() || !usedTransponders_[i]) set_.unusedTransponders.add(rows[i]);
        }
    }

    // Reads n lines; the last one read ends in `last`. False at the end of the file.
    bool skipLines(int n, std::string_view& last) {
        for (int i = 0; i < n; ++i) {
            if (!lines_.next(last)) return false;
        }
        return true;
    }

    bool skipPast(std::string_view section) {
        std::string_view line;
        while (lines_.next(line)) {
            if (line == section) return true;
        }
        return false;
    }

    // A token that passed its pattern but does not convert (or is out of range). Always false.
    bool badParam(std::string_view descr, std::string_view line, std::string_view message, size_t index) {
        ui_.logTr('e', message, {std::to_string(index + 1)});
        ui_.log('e', descr);
        ui_.log('e', line);
        return false;
    }

    void warnItem(std::string_view message, std::string_view item, std::string_view line) {
        ui_.logTr('w', message, {item});
        ui_.log('w', svDescr_);
        ui_.log('w', line);
    }

    void readTransponders() {
        if (!skipPast("transponders")) return;
        std::string_view key;
        bool more = lines_.next(key);
        while (more && key != "end") {
            TransponderRow row;
            if (!transponderKey(key, row)) {
                ++errors_;
                more = skipLines(3, key);
                continue;
            }
            std::string_view data;
            if (!lines_.next(data)) {
                set_.cdsTSID.append(std::move(row));
                return;
            }
            if (Trim(data) == "/") {
                // No data line: the "/" logs itself as too short.
                ParseString(data, tok_);
                CheckStringsOK(trDescr_, data, tok_, 6, "SNNNNN", ui_);
                ++errors_;
                more = lines_.next(key);
                continue;
            }
            if (!transponderData(data, row)) {
                ++errors_;
                row.tsidRaw.assign(data);
            }
            set_.cdsTSID.append(std::move(row));
            more = skipLines(2, key);
        }
    }

    bool transponderKey(std::string_view line, TransponderRow& row) {
        ParseString(line, tok_);
        if (!CheckStringsOK(trDescr_, line, tok_, 3, "HHH", ui_)) return false;
        auto uniq = ParseHex(tok_[0]);
        if (!uniq) return badParam(trDescr_, line, kNotHex, 0);
        auto tsid = ParseHexInRange(tok_[1], kMaxPid);
        if (!tsid) return badParam(trDescr_, line, kNotHex, 1);
        auto nid = ParseHexInRange(tok_[2], kMaxPid);
        if (!nid) return badParam(trDescr_, line, kNotHex, 2);
        row.tsidUniq = *uniq;
        row.tsidTsid = *tsid;
        row.tsidNid = *nid;
        return true;
    }

    // Fills the data fields only when the whole line is good.
    bool transponderData(std::string_view line, TransponderRow& row) {
        ParseString(line, tok_);
        const size_t real = RealTokens(tok_);
        std::string kind = LowerAscii(Token(tok_, 0));
        if (set_.SettingsVersion == 2 && kind == "c") {
            set_.SatCable = "c";
            if (!compare_) ui_.setStatusPanel(2, ui_.tr("Cable"));
            // Version-2 cable lines have no position.
            if (tok_.size() >= 6) tok_[5] = "0";
        }
        if (!CheckStringsOK(trDescr_, line, tok_, 6, "SNNNNN", ui_)) return false;
        int32_t v[6] = {};
        for (size_t i = 1; i <= 5; ++i) {
            auto x = ParseDec(tok_[i]);
            if (!x) return badParam(trDescr_, line, kNotNumeric, i);
            v[i] = *x;
        }
        std::optional<int32_t> sat[6];
        const bool satellite = kind == "s";
        if (satellite) {
            for (size_t i = 6; i < real && i <= 11; ++i) {
                if (tok_[i].empty()) continue;
                sat[i - 6] = ParseDec(tok_[i]);
                if (!sat[i - 6]) return badParam(trDescr_, line, kNotNumeric, i);
            }
        }
        row.tsidSTC = std::move(kind);
        row.tsidFreq = v[1];
        row.tsidSymb = v[2];
        row.tsidPol = v[3];
        row.tsidFEC = v[4];
        row.tsidPos = v[5];
        row.tsidExtra.clear();
        for (size_t i = satellite ? 6 : 2; i < real; ++i) {
            row.tsidExtra.push_back(':');
            row.tsidExtra.append(tok_[i]);
        }
        if (satellite) {
            row.tsidInversion = sat[0].value_or(0);
            row.tsidFlags = sat[1].value_or(0);
            row.tsidSatSystem = sat[2];
            row.tsidModulation = sat[3].value_or(0);
            row.tsidRolloff = sat[4].value_or(0);
            row.tsidPilot = sat[5].value_or(0);
            if (!set_.cdsPos.contains(row.tsidPos)) {
                std::string text = FormatPosition(row.tsidPos);
                set_.cdsPos.add(PosRow{row.tsidPos, text, text});
            }
        } else if (row.tsidSTC == "c") {
            row.tsidModulation = v[4];
        }
        return true;
    }

    void readServices(size_t expectedLines) {
        if (!skipPast("services")) return;
        if (readServicesInParallel(expectedLines)) return;
        int32_t n = 0;
        std::string_view id;
        bool more = lines_.next(id);
        while (more && id != "end") {
            ServiceRow row;
            if (!serviceIdentity(id, row)) {
                // Each following line is tried as an identity line in turn, data lines excepted.
                ++errors_;
                more = lines_.next(id);
                while (more && id.starts_with("p:"))
                    more = lines_.next(id);
                continue;
            }
            const long tpAt = set_.cdsTSID.find(row.transponderKey());
            if (tpAt < 0) {
                ui_.logTr('w', kNoTransponder);
                ui_.log('w', std::string("-- line 1 of 3: ").append(id));
                std::string_view l;
                more = lines_.next(l);
                if (more) ui_.log('w', std::string("-- line 2 of 3: ").append(l));
                more = more && lines_.next(l);
                if (more) ui_.log('w', std::string("-- line 3 of 3: ").append(l));
                ++errors_;
                more = more && lines_.next(id);
                continue;
            }
            const TransponderRow* tp = &set_.cdsTSID[static_cast<size_t>(tpAt)];
            if (usedTransponders_.size() < set_.cdsTSID.size()) usedTransponders_.resize(set_.cdsTSID.size());
            usedTransponders_[static_cast<size_t>(tpAt)] = true;
            row.servAceNr = ++n;
            if (!compare_) set_.MaxNr = std::max(set_.MaxNr, *row.servNr);

            std::string_view name, data;
            more = lines_.next(name);
            more = more && lines_.next(data);
            fillService(*tp, name, data, row);
            notePosition(row.servPos);
            // The identity index grows with the rows, while each row is still in the cache.
            set_.cdsSERV.appendIndexed(std::move(row));
            more = more && lines_.next(id);
        }
        set_.HighAceNr = n;
    }

    // Everything of a service after its identity: name, data line and transponder.
    void fillService(const TransponderRow& tp, std::string_view name, std::string_view data,
                     ServiceRow& row) {
        row.servTypeTxt = typeText(row.servType);
        row.servName.assign(TrimRight(name));
        row.servCleanName = CleanText(row.servName, options_.Transliteration);
        row.servCleanNameUpper = UpperAscii(row.servCleanName);
        serviceData(data, row);
        row.servCrypto = row.servExtra.find("C:") != std::string::npos ? 1 : 0;
        copyTransponder(tp, row);
    }

    // The position rows a service brings with it (terrestrial and cable have one each).
    void notePosition(int32_t pos) {
        if (pos == kPosTerrestrial && !set_.cdsPos.contains(kPosTerrestrial))
            set_.cdsPos.add(PosRow{kPosTerrestrial, "Ter", "Terrestrial"});
        else if (pos == kPosCable && !set_.cdsPos.contains(kPosCable))
            set_.cdsPos.add(PosRow{kPosCable, "Cab", "Cable"});
    }

    // A large section of well-formed services (three lines each) is read on a few threads, each
    // filling its share of the rows in place. Whatever a row would have to say (a bad line, a
    // missing transponder, an odd item) sends the whole section back to the one-thread reading,
    // which says it in order; false then, with nothing of the set changed.
    bool readServicesInParallel(size_t expectedLines) {
        const size_t hardware = std::max(1u, std::thread::hardware_concurrency());
        const size_t threads =
            std::min({kMaxReadThreads, hardware, expectedLines / 3 / kMinServicesPerThread});
        if (threads < 2 || detail::gOneThread) return false;
        const LineReader start = lines_;
        // The scan met these same lines, in whole blocks up to the "end" after them: what the
        // loop below would gather.
        if (scanned_ && !scanned_->empty() && scanned_->size() % 3 == 0) {
            LineReader peek = lines_;
            std::string_view first;
            if (peek.next(first) && first.data() == scanned_->front().data())
                return readShares(*scanned_, threads);
        }
        std::vector<std::string_view> lines;
        lines.reserve(expectedLines + 3);
        for (std::string_view id, name, data;;) {
            if (!lines_.next(id)) break;
            if (id == "end") {
                return readShares(lines, threads) || (lines_ = start, false);
            }
            if (!lines_.next(name) || !lines_.next(data)) break;
            lines.insert(lines.end(), {id, name, data});
        }
        lines_ = start;
        return false;
    }

    bool readShares(const std::vector<std::string_view>& lines, size_t threads) {
        const size_t n = lines.size() / 3;
        set_.cdsTSID.find(TransponderKey{});  // the transponder index is built before it is shared
        // While this thread makes the rows, the others fault in the pages of their shares (the
        // kernel's work for fresh pages would otherwise all fall on this thread), then wait.
        const std::vector<ServiceRow>& held = set_.cdsSERV.rows();
        const bool roomKept = held.capacity() - held.size() >= n;
        const char* room = reinterpret_cast<const char*>(held.data() + held.size());
        std::latch made(1);
        ServiceRow* rows = nullptr;
        std::vector<long> transponderOf;
        std::vector<char> ok(threads, 0);
        std::vector<ShareNotes> notes(threads);
        const bool onlyRows = held.empty();  // the index can then be built from the notes alone
        auto readShare = [&](size_t t) {
            const size_t from = n * t / threads, to = n * (t + 1) / threads;
            if (t == 0) {
                try {
                    rows = set_.cdsSERV.appendBlank(n);
                    transponderOf.assign(n, -1);
                } catch (...) {
                    rows = nullptr;
                }
                made.count_down();
            } else {
                if (roomKept)
                    PrefaultForWrite(room + from * sizeof(ServiceRow), (to - from) * sizeof(ServiceRow));
                made.wait();
            }
            if (!rows) return;
            try {
                NoteOnlyUi quiet;
                ServicesReader reader({}, svDescr_, set_, compare_, options_, quiet);
                notes[t].keys.reserve(to - from);
                ok[t] = reader.fillShare(lines, from, to, rows, transponderOf, notes[t], quiet);
            } catch (...) {
                ok[t] = 0;  // read again on this thread, which reports what went wrong
            }
        };
        std::vector<std::thread> helpers;
        helpers.reserve(threads - 1);
        for (size_t t = 1; t < threads; ++t)
            helpers.emplace_back(readShare, t);
        readShare(0);
        for (std::thread& h : helpers)
            h.join();
        if (std::find(ok.begin(), ok.end(), 0) != ok.end()) {
            set_.cdsSERV.clear();
            set_.cdsSERV.reserve(n + 1);
            return false;
        }
        usedTransponders_.assign(set_.cdsTSID.size(), false);
        for (size_t i = 0; i < n; ++i)
            usedTransponders_[static_cast<size_t>(transponderOf[i])] = true;
        size_t firstTerrestrial = SIZE_MAX, firstCable = SIZE_MAX;
        for (const ShareNotes& share : notes) {
            if (!compare_ && !share.keys.empty()) set_.MaxNr = std::max(set_.MaxNr, share.maxNr);
            firstTerrestrial = std::min(firstTerrestrial, share.firstTerrestrial);
            firstCable = std::min(firstCable, share.firstCable);
        }
        // The terrestrial and cable position rows in the order the one-thread reading adds them.
        if (firstCable < firstTerrestrial) notePosition(kPosCable);
        if (firstTerrestrial != SIZE_MAX) notePosition(kPosTerrestrial);
        if (firstCable != SIZE_MAX) notePosition(kPosCable);
        set_.HighAceNr = static_cast<int32_t>(n);
        if (onlyRows) {
            size_t t = 0;
            set_.cdsSERV.indexKeys([&](size_t i) {
                while (i >= n * (t + 1) / threads)
                    ++t;
                return notes[t].keys[i - n * t / threads];
            });
        }
        return true;
    }

    // What a share notes of its rows while they are in the cache, for the work after the shares:
    // their identities (which build the index), the highest number and the first terrestrial and
    // cable services.
    struct ShareNotes {
        std::vector<ServiceKey> keys;
        int32_t maxNr = INT32_MIN;
        size_t firstTerrestrial = SIZE_MAX;
        size_t firstCable = SIZE_MAX;
    };

    // Rows [from, to) of a section read in shares; false at the first row that had something to say.
    bool fillShare(const std::vector<std::string_view>& lines, size_t from, size_t to, ServiceRow* rows,
                   std::vector<long>& transponderOf, ShareNotes& notes, const NoteOnlyUi& quiet) {
        for (size_t i = from; i < to; ++i) {
            ServiceRow& row = rows[i];
            if (!serviceIdentity(lines[3 * i], row)) return false;
            const long tpAt = set_.cdsTSID.find(row.transponderKey());
            if (tpAt < 0) return false;
            row.servAceNr = static_cast<int32_t>(i + 1);
            fillService(set_.cdsTSID[static_cast<size_t>(tpAt)], lines[3 * i + 1], lines[3 * i + 2], row);
            if (quiet.said) return false;
            transponderOf[i] = tpAt;
            notes.keys.push_back(row.key());
            notes.maxNr = std::max(notes.maxNr, *row.servNr);
            if (row.servPos == kPosTerrestrial && notes.firstTerrestrial == SIZE_MAX)
                notes.firstTerrestrial = i;
            if (row.servPos == kPosCable && notes.firstCable == SIZE_MAX) notes.firstCable = i;
        }
        return true;
    }

    bool serviceIdentity(std::string_view line, ServiceRow& row) {
        ParseString(line, tok_);
        if (!CheckStringsOK(svDescr_, line, tok_, 6, "HHHHNN", ui_)) return false;
        auto sid = ParseHexInRange(tok_[0], kMaxPid);
        if (!sid) return badParam(svDescr_, line, kNotHex, 0);
        auto uniq = ParseHex(tok_[1]);
        if (!uniq) return badParam(svDescr_, line, kNotHex, 1);
        auto tsid = ParseHexInRange(tok_[2], kMaxPid);
        if (!tsid) return badParam(svDescr_, line, kNotHex, 2);
        auto nid = ParseHexInRange(tok_[3], kMaxPid);
        if (!nid) return badParam(svDescr_, line, kNotHex, 3);
        auto type = ParseDec(tok_[4]);
        if (!type) return badParam(svDescr_, line, kNotNumeric, 4);
        auto nr = ParseDec(tok_[5]);
        if (!nr) return badParam(svDescr_, line, kNotNumeric, 5);
        row.servSID = *sid;
        row.servUniq = *uniq;
        row.servTSID = *tsid;
        row.servNID = *nid;
        row.servType = *type;
        row.servNr = *nr;
        // Fields after the sixth are kept as they stand (tokens are views into the line).
        const size_t afterSixth = static_cast<size_t>(tok_[5].data() + tok_[5].size() - line.data());
        row.servIdExtra.assign(TrimRight(line.substr(afterSixth)));
        return true;
    }

    // The data line in one pass: the package, the cache items and the first "f:" go to their
    // fields; every other item stays in servExtra in file order.
    void serviceData(std::string_view line, ServiceRow& row) {
        size_t p = line.find("p:");
        if (p == std::string_view::npos) {
            row.servPackage.assign(line);
            row.servPackageUpper = UpperAscii(line);
            return;
        }
        size_t end = PackageEnd(line, p + 2);
        std::string_view package = line.substr(p + 2, end - (p + 2));
        row.servPackage.assign(package);
        row.servPackageUpper = UpperAscii(package);

        std::string_view before = line.substr(0, p);
        if (!before.empty() && before.back() == ',') before.remove_suffix(1);
        std::string_view after = line.substr(end);
        if (!after.empty()) after.remove_prefix(1);  // the "," that ended the package

        ItemState state;
        bool kept = false;
        auto item = [&](std::string_view it) {
            if (takeItem(it, row, state, line)) return;
            if (kept) row.servExtra.push_back(',');
            row.servExtra.append(it);
            kept = true;
        };
        ForEachItem(before, item);
        ForEachItem(after, item);
        size_t lead = row.servExtra.find_first_not_of(',');
        row.servExtra.erase(0, lead == std::string::npos ? row.servExtra.size() : lead);
    }

    struct ItemState {
        std::array<bool, 15> cacheTaken{};
        bool flagsSeen = false;
    };

    // True when the item went into a field (or is a repeated "f:" that is dropped).
    bool takeItem(std::string_view item, ServiceRow& row, ItemState& state, std::string_view line) {
        if (item.size() >= 4 && item[0] == 'c' && item[1] == ':' && item[2] >= '0' && item[2] <= '9' &&
            item[3] >= '0' && item[3] <= '9') {
            const auto code = static_cast<size_t>((item[2] - '0') * 10 + (item[3] - '0'));
            if (code >= kCacheFields.size() || !kCacheFields[code]) return false;
            // A repeated key stays as it is.
            if (state.cacheTaken[code]) return false;
            auto v = ParseItemValue(item.substr(4), !IsDelayOrSubtitle(static_cast<int>(code)));
            if (!v) {
                warnItem(kBadItem, item, line);
                return false;
            }
            row.*kCacheFields[code] = *v;
            if (*v == 0) row.servZeroItems = static_cast<uint16_t>(row.servZeroItems | (1u << code));
            state.cacheTaken[code] = true;
            return true;
        }
        if (IsFlagsItem(item)) {
            if (state.flagsSeen) {
                // A line carries one flags item; the first one counts.
                warnItem(kSecondFlags, item, line);
                return true;
            }
            state.flagsSeen = true;
            auto v = ParseItemValue(item.substr(2), false);
            if (!v) {
                warnItem(kBadItem, item, line);
                return false;
            }
            row.servFlags = *v;
            row.servFileFlag80 = (*v & kFlagOwnMark) != 0;
            return true;
        }
        return false;
    }

    void copyTransponder(const TransponderRow& tp, ServiceRow& row) {
        row.servSTC = tp.tsidSTC;
        row.servFreq = tp.tsidFreq;
        row.servSymb = tp.tsidSymb;
        row.servPol = tp.tsidPol;
        row.servFEC = tp.tsidFEC;
        row.servTrExtra = tp.tsidExtra;
        row.servTrRaw = tp.tsidRaw;
        row.servSatSystem = tp.tsidSatSystem.value_or(0);
        row.servModulation = tp.tsidModulation;
        if (tp.tsidSTC == "s") {
            if (!tp.tsidSatSystem) {
                row.servSatSystem = 0;
                row.servModulation = 1;
            }
            row.servPos = tp.tsidPos;
        } else if (tp.tsidSTC == "t") {
            row.servPos = kPosTerrestrial;
        } else {
            row.servPos = kPosCable;
        }
    }

    // The type lists are short, but a set has few distinct types and many services.
    const std::string& typeText(int32_t type) {
        for (const auto& [t, text] : typeTexts_) {
            if (t == type) return text;
        }
        typeTexts_.emplace_back(type, TrnsServType(type, options_));
        return typeTexts_.back().second;
    }

    LineReader lines_;
    FileSet& set_;
    const bool compare_;
    const FileSetOptions& options_;
    UiPort& ui_;
    const std::string trDescr_;
    const std::string svDescr_;
    TokenList tok_;
    int errors_ = 0;
    const std::vector<std::string_view>* scanned_ = nullptr;  // the services section as the scan met it
    std::vector<std::pair<int32_t, std::string>> typeTexts_;
    std::vector<bool> usedTransponders_;  // by cdsTSID position
};

// ---- writer

std::string_view PackageToWrite(std::string_view package) {
    if (!package.empty() && package.back() == ',') package.remove_suffix(1);
    return package;
}

// An item starts the text or follows a ",".
bool HasFlagsItem(std::string_view extra) {
    return IsFlagsItem(extra) || extra.find(",f:") != std::string_view::npos;
}

void AppendExtraWithoutFlags(std::string& out, std::string_view extra) {
    bool first = true;
    ForEachItem(extra, [&](std::string_view it) {
        if (IsFlagsItem(it)) return;
        if (!first) out.push_back(',');
        out.append(it);
        first = false;
    });
}

// Frequency, symbol rate, polarisation and FEC joined by ":".
void AppendTuning(std::string& out, const TransponderRow& t) {
    AppendDec(out, t.tsidFreq);
    out.push_back(':');
    AppendDec(out, t.tsidSymb);
    out.push_back(':');
    AppendDec(out, t.tsidPol);
    out.push_back(':');
    AppendDec(out, t.tsidFEC);
}

void WriteTransponder(std::string& out, const TransponderRow& t, int version, bool cable) {
    AppendHexLower(out, t.tsidUniq, 8);
    out.push_back(':');
    AppendHexLower(out, t.tsidTsid, 4);
    out.push_back(':');
    AppendHexLower(out, t.tsidNid, 4);
    out.push_back('\n');
    if (!t.tsidRaw.empty()) {
        out.append(t.tsidRaw);
    } else if (cable) {
        out.append("\tc ");
        AppendTuning(out, t);
        if (version == 4) out.append(":15:0");
    } else if (t.tsidSTC == "s") {
        out.append("\ts ");
        AppendTuning(out, t);
        out.push_back(':');
        AppendDec(out, t.tsidPos);
        out.append(t.tsidExtra);
    } else {
        out.push_back('\t');
        out.append(t.tsidSTC);
        out.push_back(' ');
        AppendDec(out, t.tsidFreq);
        out.append(t.tsidExtra);
    }
    out.append("\n/\n");
}

void WriteIdentity(std::string& out, const ServiceRow& s, int32_t n, bool lower) {
    const char* digits = lower ? kLowerDigits : kUpperDigits;
    RowChars c;
    c.hex(s.servSID, 4, digits);
    c.put(':');
    c.hex(s.servUniq, 8, digits);
    c.put(':');
    c.hex(s.servTSID, 4, digits);
    c.put(':');
    c.hex(s.servNID, 4, digits);
    c.put(':');
    c.dec(s.servType);
    c.put(':');
    c.dec(s.servNr ? *s.servNr : 201 + static_cast<int64_t>(n));
    c.flushTo(out);
    out.append(s.servIdExtra);
    out.push_back('\n');
}

// Whether the cache item "c:NN" was read from the file with the value 0.
bool ReadAsZero(const ServiceRow& s, int code) {
    return (s.servZeroItems >> code) & 1u;
}

void WriteDataV4(std::string& out, const ServiceRow& s, bool pliFormat) {
    out.append("p:");
    out.append(PackageToWrite(s.servPackage));
    // At most 13 items of 13 bytes.
    RowChars c;
    auto item = [&](std::string_view key, int code, int32_t v) {
        if (v == 0 && !ReadAsZero(s, code)) return;
        c.put(',');
        c.put(key);
        c.hex(v, 4, kLowerDigits);
    };
    item("c:00", 0, s.servVPID);
    item("c:01", 1, s.servAPID);
    item("c:02", 2, s.servTPID);
    item("c:03", 3, s.servPPID);
    item("c:04", 4, s.serv3PID);
    item("c:07", 7, s.servC07BSDelay);
    item("c:08", 8, s.servC08PCMDelay);
    item("c:09", 9, s.servC09Subtitle);
    // The format option picks the group written first; values read from the file in the other
    // group follow, so a save never drops them.
    auto pliGroup = [&] {
        item("c:12", 12, s.servC12PliHEAAC);
        item("c:13", 13, s.servC13PliEAC3);
        item("c:14", 14, s.servC14PliAAC);
    };
    auto audioGroup = [&] {
        item("c:10", 10, s.servC10AudioType);
        item("c:11", 11, s.servC11AudioPID);
    };
    if (pliFormat) {
        pliGroup();
        audioGroup();
    } else {
        audioGroup();
        pliGroup();
    }
    c.flushTo(out);
    const int32_t flags = s.writtenFlags();
    if (!s.servExtra.empty()) {
        if (flags != 0 && HasFlagsItem(s.servExtra)) {
            // The line carries one flags item: the field's.
            std::string rest;
            AppendExtraWithoutFlags(rest, s.servExtra);
            if (!rest.empty()) out.push_back(',');
            out.append(rest);
        } else {
            out.push_back(',');
            out.append(s.servExtra);
        }
    }
    if (flags != 0) {
        c.put(",f:");
        c.hex(flags, 2, kLowerDigits);
    }
    c.put('\n');
    c.flushTo(out);
}

void WriteDataV3(std::string& out, const ServiceRow& s) {
    // At most 9 items of 13 bytes.
    RowChars c;
    auto item = [&](std::string_view key, int code, int32_t v) {
        if (v == 0 && (code < 0 || !ReadAsZero(s, code))) return;
        c.put(key);
        c.hex(v, 4, kUpperDigits);
        c.put(',');
    };
    item("f:", -1, s.writtenFlags());
    item("c:00", 0, s.servVPID);
    item("c:01", 1, s.servAPID);
    item("c:02", 2, s.servTPID);
    item("c:03", 3, s.servPPID);
    item("c:04", 4, s.serv3PID);
    item("c:07", 7, s.servC07BSDelay);
    item("c:08", 8, s.servC08PCMDelay);
    item("c:09", 9, s.servC09Subtitle);
    c.put("p:");
    c.flushTo(out);
    out.append(PackageToWrite(s.servPackage));
    out.push_back('\n');
}

}  // namespace

int ReadServices(std::string_view content, std::string_view filename, FileSet& set, bool compare,
                 const FileSetOptions& options, UiPort& ui) {
    SectionScan scan = ScanSections(content);
    if (!scan.complete) {
        ui.message(BoxKind::Error, ui.tr(kMissingSections));
        return -1;
    }
    std::string_view first;
    LineReader(content).next(first);
    int version = HeaderVersion(first);
    if (version == 0) {
        ui.message(BoxKind::Error, ui.tr(kOldVersion));
        return -1;
    }
    if (!compare) SetVersionDefaults(set, version, ui);
    ServicesReader reader(content, filename, set, compare, options, ui);
    return reader.run(scan);
}

void RebuildTransponders(FileSet& set) {
    const auto& rows = set.cdsSERV.rows();
    TransponderKey last{};
    bool any = false;
    auto take = [&](const ServiceRow& s) {
        // The services of a transponder mostly follow each other: the last one met needs no lookup.
        const TransponderKey key = s.transponderKey();
        if (any && last == key) return;
        last = key;
        any = true;
        if (set.cdsTSID.find(key) >= 0) return;
        TransponderRow t;
        t.tsidSTC = s.servSTC;
        t.tsidUniq = s.servUniq;
        t.tsidTsid = s.servTSID;
        t.tsidNid = s.servNID;
        t.tsidFreq = s.servFreq;
        t.tsidSymb = s.servSymb;
        t.tsidPol = s.servPol;
        t.tsidFEC = s.servFEC;
        t.tsidPos = s.servPos;
        t.tsidExtra = s.servTrExtra;
        t.tsidRaw = s.servTrRaw;
        set.cdsTSID.append(std::move(t));
    };
    // The services are mostly in servAceNr order already: taken as they stand, in one pass, and
    // again in that order only when one is out of it.
    set.cdsTSID.clear();
    size_t i = 0;
    for (; i < rows.size() && (i == 0 || rows[i - 1].servAceNr <= rows[i].servAceNr); ++i)
        take(rows[i]);
    if (i == rows.size()) return;
    set.cdsTSID.clear();
    any = false;
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return rows[a].servAceNr < rows[b].servAceNr; });
    for (size_t k : order)
        take(rows[k]);
}

ServicesPieces::ServicesPieces(const FileSet& set, const FileSetOptions& options, const WriteStamp& stamp,
                               size_t count)
    : set_(set),
      stamp_(stamp),
      version_(set.SettingsVersion == 2 || set.SettingsVersion == 3 ? set.SettingsVersion : 4),
      pliFormat_(options.PIDCacheFormat != "0"),
      count_(std::max<size_t>(1, count)) {
    const auto& svs = set.cdsSERV.rows();
    order_.resize(svs.size());
    std::iota(order_.begin(), order_.end(), size_t{0});
    auto byAceNr = [&](size_t a, size_t b) { return svs[a].servAceNr < svs[b].servAceNr; };
    if (!std::is_sorted(order_.begin(), order_.end(), byAceNr))
        std::stable_sort(order_.begin(), order_.end(), byAceNr);
}

void ServicesPieces::writeTransponders(std::string& out) const {
    const int version = version_;
    const auto& tps = set_.cdsTSID.rows();
    out.append("eDVB services /");
    AppendDec(out, version);
    out.append("/\ntransponders\n");

    std::vector<size_t> order(tps.size());
    std::iota(order.begin(), order.end(), size_t{0});
    if (version == 4) {
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const TransponderRow& x = tps[a];
            const TransponderRow& y = tps[b];
            return std::tie(x.tsidUniq, x.tsidNid, x.tsidTsid) < std::tie(y.tsidUniq, y.tsidNid, y.tsidTsid);
        });
    } else {
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const TransponderRow& x = tps[a];
            const TransponderRow& y = tps[b];
            return std::tie(x.tsidUniq, x.tsidTsid, x.tsidNid) < std::tie(y.tsidUniq, y.tsidTsid, y.tsidNid);
        });
    }
    const bool cable = set_.SatCable == "c";
    for (size_t i : order)
        WriteTransponder(out, tps[i], version, cable);
    // Then those no service uses, in the same order; one a service carries again is written above.
    std::vector<const TransponderRow*> unused;
    for (const TransponderRow& t : set_.unusedTransponders.rows()) {
        if (set_.cdsTSID.find(t.key()) < 0) unused.push_back(&t);
    }
    std::stable_sort(unused.begin(), unused.end(), [&](const TransponderRow* x, const TransponderRow* y) {
        return version == 4 ? std::tie(x->tsidUniq, x->tsidNid, x->tsidTsid) <
                                  std::tie(y->tsidUniq, y->tsidNid, y->tsidTsid)
                            : std::tie(x->tsidUniq, x->tsidTsid, x->tsidNid) <
                                  std::tie(y->tsidUniq, y->tsidTsid, y->tsidNid);
    });
    for (const TransponderRow* t : unused)
        WriteTransponder(out, *t, version, cable);
    out.append("end\nservices\n");
}

std::string ServicesPieces::piece(size_t i) const {
    const auto& svs = set_.cdsSERV.rows();
    const size_t n = order_.size();
    const size_t from = n * i / count_, to = n * (i + 1) / count_;
    std::string out;
    // Room for the blocks: the fixed fields and items never take more than kBlockFixed bytes.
    constexpr size_t kBlockFixed = 256;
    size_t bytes = i + 1 == count_ ? 64 : 0;  // the end of the file
    if (i == 0) bytes += 96 * set_.cdsTSID.size() + 96 * set_.unusedTransponders.rows().size() + 64;
    for (size_t k = from; k < to; ++k) {
        const ServiceRow& s = svs[order_[k]];
        bytes += kBlockFixed + s.servIdExtra.size() + s.servName.size() + s.servPackage.size() +
                 s.servExtra.size();
    }
    out.reserve(bytes);
    if (i == 0) writeTransponders(out);
    for (size_t k = from; k < to; ++k) {
        const ServiceRow& s = svs[order_[k]];
        WriteIdentity(out, s, static_cast<int32_t>(k), version_ == 4);
        out.append(s.servName);
        out.push_back('\n');
        if (version_ == 4)
            WriteDataV4(out, s, pliFormat_);
        else
            WriteDataV3(out, s);
    }
    if (i + 1 == count_) {
        out.append("end\n");
        out.append(FooterLine(stamp_));
        out.push_back('\n');
    }
    return out;
}

size_t ServicesPieces::threadsFor(const FileSet& set) {
    return detail::gOneThread ? 1 : ShareThreads(set.cdsSERV.size(), 4096);
}

std::vector<std::string> ServicesContentParts(const FileSet& set, const FileSetOptions& options,
                                              const WriteStamp& stamp) {
    // A large set's blocks are written in shares on a few threads and joined in order.
    const size_t threads = ServicesPieces::threadsFor(set);
    const ServicesPieces pieces(set, options, stamp, threads);
    std::vector<std::string> parts(threads);
    RunShares(threads, [&](size_t t) { parts[t] = pieces.piece(t); });
    return parts;
}

std::string ServicesContent(const FileSet& set, const FileSetOptions& options, const WriteStamp& stamp) {
    std::vector<std::string> parts = ServicesContentParts(set, options, stamp);
    if (parts.size() == 1) return std::move(parts[0]);
    size_t size = 0;
    for (const std::string& part : parts)
        size += part.size();
    std::string out;
    out.reserve(size);
    for (const std::string& part : parts)
        out.append(part);
    return out;
}

}  // namespace kestrova
