/*
 * Loads the "bouquets" file into the tree and cdsFBQ, and writes it back from them. A bouquet's
 * number ties everything together: it names the tree node, marks the entry rows through SetNr and
 * finds the lock rows through lockTSID. Entries are kept only when their service is in cdsSERV, so
 * the services must be loaded first, and cdsLock must be filled before reading for locks to be
 * seen. The writer walks the nodes in tree order and fetches each one's rows by number.
 */
#include "ProviderBouquets.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "BouquetLines.h"
#include "CleanText.h"
#include "Numbers.h"
#include "Parsing.h"
#include "TextUtil.h"
#include "UiPort.h"

namespace kestrova {

namespace {

constexpr int32_t kProviderLockType = -3;  // fffffffd
constexpr int32_t kProviderLockSID = 0x12;

// Lock rows of provider bouquets by set number; a bouquet that finds its rows takes them.
class ProviderLocks {
  public:
    // Indexes and marks refer to the rows as they stand now, so the lock table must not gain or
    // lose rows before eraseTaken.
    explicit ProviderLocks(LockTable& locks) : locks_(locks), taken_(locks.size(), false) {
        const auto& rows = locks.rows();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].lockServType == kProviderLockType && rows[i].lockSID == kProviderLockSID)
                bySet_[rows[i].lockTSID].push_back(i);
        }
    }
    // Marks every row of the number, then forgets it, so a second call for the same number returns
    // false. Rows whose number is never asked for stay in the table.
    bool take(int32_t setNr) {
        auto it = bySet_.find(setNr);
        if (it == bySet_.end()) return false;
        for (size_t i : it->second)
            taken_[i] = true;
        bySet_.erase(it);
        return true;
    }
    void eraseTaken() { EraseMarkedLocks(locks_, taken_); }

  private:
    LockTable& locks_;
    std::unordered_map<int32_t, std::vector<size_t>> bySet_;
    std::vector<bool> taken_;
};

}  // namespace

int ReadProviderBouquets(FileSet& set, const SetFolder& folder, const FileSetOptions& options, UiPort& ui) {
    if (!folder.exists("bouquets")) return 0;
    const std::string content = folder.read("bouquets");
    const std::string descr = folder.path("bouquets").string();
    BouquetRoot& root = set.tree.providers();
    EntryTable& table = set.cdsFBQ;
    ProviderLocks locks(set.cdsLock);
    std::unordered_set<int32_t> numbers;
    // Numbers already in the tree count as used, so the file cannot add a second bouquet under one
    // of them.
    for (size_t i = 0; i < root.size(); ++i)
        numbers.insert(root.child(i).data.Number);

    int errors = 0;
    int32_t seq = table.maxSeqNr();
    TokenList t;
    LineReader lines(content);
    std::string_view line;
    while (lines.next(line) && Trim(line) != "bouquets") {
    }
    while (lines.next(line) && Trim(line) != "end") {
        // A bouquet: its set number, its name, its entries up to "/".
        std::string_view numberLine = line;
        std::string_view name;
        if (!lines.next(name)) break;
        // The token list is built by hand, with its final empty token, so the line is judged
        // whole: "1 2" fails instead of being read as 1.
        t.assign({Trim(numberLine), std::string_view{}});
        std::optional<int32_t> setNr;
        if (CheckStringsOK(descr, numberLine, t, 1, "N", ui)) {
            setNr = ParseDec(t[0]);
            if (!setNr) LogBadNumber(ui, descr, numberLine, 1);
        }
        // From here on an empty setNr means the bouquet is skipped. It counts as one error,
        // however many entries it has.
        if (setNr && !numbers.insert(*setNr).second) {
            ui.logTr('e', "Provider bouquet with a number already used skipped: % (%)", {name, t[0]});
            setNr.reset();
        }
        if (!setNr) ++errors;
        if (setNr) {
            bool locked = locks.take(*setNr);
            root.add(std::string(name), TListData{"", *setNr, locked});
        }

        // Runs to "/" for skipped bouquets too; otherwise their entries would be taken for the
        // number and name of the next bouquet.
        while (lines.next(line) && Trim(line) != "/") {
            if (!setNr) continue;  // the entries of a skipped bouquet go with it
            ParseString(line, t);
            if (!CheckStringsOK(descr, line, t, 5, "HHHHH", ui)) {
                ++errors;
                continue;
            }
            ServiceKey key;
            std::optional<int32_t> v[4];
            for (size_t i = 0; i < 4; ++i)
                v[i] = ParseHex(t[i]);
            // A type of digits alone is decimal, anything else hexadecimal: "25" is 25 and "1a" is
            // 26.
            std::optional<int32_t> type = StrIsNumeric(t[4], false) ? ParseDec(t[4]) : ParseHex(t[4]);
            // The first field that did not convert, counted from 1 for the log; 0 when all did.
            size_t bad = !v[0] ? 1 : !v[1] ? 2 : !v[2] ? 3 : !v[3] ? 4 : !type ? 5 : 0;
            if (bad) {
                LogBadNumber(ui, descr, line, bad);
                ++errors;
                continue;
            }
            key.sid = *v[0];
            key.uniq = *v[1];
            key.tsid = *v[2];
            key.nid = *v[3];
            key.type = *type;
            // Looked up within this set number, so the same service may stand in several bouquets.
            if (!options.AllowDuplicates && table.find(*setNr, key) >= 0) {
                ui.logTr('w', "Duplicate bouquet not loaded: % type: % (%:%:%:% hex: %:%:%:%)",
                         {name, std::to_string(key.type), std::to_string(key.sid), std::to_string(key.uniq),
                          std::to_string(key.tsid), std::to_string(key.nid), t[0], t[1], t[2], t[3]});
                ++errors;
                continue;
            }
            // The file holds only the key, so the entry's name and AceNr come from the service
            // row.
            const ServiceRow* service = set.cdsSERV.get(key);
            if (!service) {
                ui.logTr(
                    'e',
                    "Invalid bouquet entry in \"%\" not loaded: SID: %, Namespace: %, TSID: %, NID: %, Type: "
                    "%: Service not found.",
                    {name, std::to_string(key.sid), std::to_string(key.uniq), std::to_string(key.tsid),
                     std::to_string(key.nid), std::to_string(key.type)});
                ++errors;
                continue;
            }
            EntryRow row;
            // Raised only for rows that are kept, continuing from the highest number already in
            // the table.
            row.SeqNr = ++seq;
            row.Name = CleanText(service->servName, options.Transliteration);
            row.SID = key.sid;
            row.Uniq = key.uniq;
            row.TSID = key.tsid;
            row.NID = key.nid;
            row.ServType = key.type;
            row.SetNr = *setNr;
            row.AceNr = service->servAceNr;
            row.T = kEntryService;
            table.append(std::move(row));
        }
    }
    // Waits until all bouquets are read, because erasing rows earlier would shift the indexes
    // still held in locks.
    locks.eraseTaken();
    // Entries find their bouquet by number, not by position, so sorting the nodes leaves them
    // attached.
    root.sortByText();
    return errors;
}

std::string ProviderBouquetsContent(const FileSet& set, const WriteStamp& stamp) {
    std::string out = "eDVB bouquets /2/\nbouquets\n";
    const BouquetRoot& root = set.tree.providers();
    for (size_t i = 0; i < root.size(); ++i) {
        const BouquetNode& node = root.child(i);
        AppendDec(out, node.data.Number);
        out += '\n';
        out += node.text;
        out += '\n';
        for (size_t r : set.cdsFBQ.rowsOfSet(node.data.Number)) {
            const EntryRow& e = set.cdsFBQ[r];
            // The widths are minimums: SID 0x1f becomes "001f", and a negative value is written as
            // its eight-digit pattern.
            AppendHexLower(out, e.SID, 4);
            out += ':';
            AppendHexLower(out, e.Uniq, 8);
            out += ':';
            AppendHexLower(out, e.TSID, 4);
            out += ':';
            AppendHexLower(out, e.NID, 4);
            out += ':';
            // Decimal, because the reader takes a type of digits alone as decimal; 16 written as
            // "10" would come back as ten.
            AppendDec(out, e.ServType);
            out += '\n';
        }
        out += "/\n";
    }
    // The reader stops at this line, so the footer after it is never taken for a bouquet.
    out += "end\n";
    out += FooterLine(stamp);
    out += '\n';
    return out;
}

}  // namespace kestrova
