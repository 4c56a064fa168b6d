/*
 * Moves services and bouquet entries through the clipboard and puts service references on it as
 * text. A clipboard item pairs an entry with, where known, its full service row, so that a paste
 * can add services the target set lacks. Copying gathers all items before it hands them over, and
 * a cut deletes after that has succeeded. Running numbers count within one set, so pasting finds
 * services by their key and gives new ones a number of their own. Pasting into a bouquet first
 * settles the services, then builds the rows and inserts them in one block.
 */
#include "ClipboardCommands.h"

#include <numeric>
#include <unordered_set>

#include "BouquetRows.h"
#include "CleanText.h"
#include "ServiceCommands.h"
#include "SetFolder.h"

namespace kestrova {

namespace {

constexpr size_t kProgressAbove = 9;
constexpr const char* kNotFound = "Error processing Cut action for %: service not found in Servicetable";
// Shown untranslated, as the allocation error before it.
constexpr const char* kCopyFailed = "Error copying data to clipboard";

bool IsServiceKind(char t) {
    return t == kEntryService || t == kEntryRenamed;
}

void ReportNotFound(ListsContext& c, const std::string& caption) {
    const std::string text = c.ui.tr(kNotFound, {caption});
    c.ui.log('e', text);
    c.ui.message(BoxKind::Error, text);
}

class PasteProgress {
  public:
    // Nine items are pasted without a progress display, ten or more with one; the choice is kept
    // in on_ so that the later calls match the first.
    PasteProgress(UiPort& ui, size_t count) : ui_(ui), on_(count > kProgressAbove) {
        if (!on_) return;
        ui_.showWait(WaitCommand::Init, 0, static_cast<int>(count), 0);
        ui_.processEvents();
    }
    void advance(size_t done) {
        if (on_) ui_.showWait(WaitCommand::Pos, 0, 0, static_cast<int>(done));
    }
    // Closing in the destructor covers each way out of the paste. Copies are ruled out because
    // each would close the display again.
    ~PasteProgress() {
        if (on_) ui_.showWait(WaitCommand::Free, 0, 0, 0);
    }
    PasteProgress(const PasteProgress&) = delete;
    PasteProgress& operator=(const PasteProgress&) = delete;

  private:
    UiPort& ui_;
    bool on_;
};

// A service of the clipboard as it joins this set: a running number of its own, the program's
// mark left behind (a 0x80 the file held stays), the encryption state from its items.
ServiceRow JoiningService(ListsContext& c, const ServiceRow& from) {
    ServiceRow s = from;
    // Raises the set's highest number and takes it: with HighAceNr at 120 the service gets 121,
    // and the next one 122.
    s.servAceNr = ++c.set.HighAceNr;
    // The bit is cleared first and set again from servFileFlag80 alone, so a mark set in the
    // source program does not travel while one from the file does.
    s.servFlags = (s.servFlags & ~kFlagOwnMark) | (s.servFileFlag80 ? kFlagOwnMark : 0);
    s.servCrypto = s.servExtra.find("C:") != std::string::npos ? 1 : 0;
    return s;
}

}  // namespace

bool CutOrCopyServices(ListsContext& c, ClipboardContext& clip, bool cut) {
    // Refreshed before the selection is read, because rows and aces are walked in step below and
    // must describe the same state of the list.
    c.services.refresh();
    const std::vector<size_t>& rows = c.services.selection();
    const std::vector<int32_t> aces = c.services.selectedAceNrs();
    if (aces.empty()) return false;
    std::vector<ClipItem> items;
    items.reserve(aces.size());
    for (size_t i = 0; i < aces.size(); ++i) {
        // The list's own row holds the service unless the table changed under it.
        long t = -1;
        if (i < rows.size() && rows[i] < c.services.rowCount() &&
            c.services.service(rows[i]).servAceNr == aces[i])
            t = static_cast<long>(c.services.tableRow(rows[i]));
        else
            t = c.set.cdsSERV.findByAceNr(aces[i]);
        // One service that cannot be found ends the whole command here, before the clipboard is
        // written or anything is cut.
        if (t < 0) {
            ReportNotFound(c,
                           i < rows.size() ? c.services.cellText(rows[i], ServCol::Service) : std::string());
            return false;
        }
        const ServiceRow& s = c.set.cdsSERV[static_cast<size_t>(t)];
        // Sequence and set number are 0 as placeholders, since pasting into a bouquet sets its
        // own.
        items.push_back({ServiceEntry(s, 0, 0), s});
    }
    if (!clip.records.copy(std::move(items), clip.port, c.ui)) {
        c.ui.message(BoxKind::Error, kCopyFailed);
        return false;
    }
    if (cut) DeleteServices(c, false);
    return true;
}

int PasteIntoServices(ListsContext& c, ClipboardContext& clip) {
    const std::vector<ClipItem>* items = clip.records.paste(clip.port, c.ui, c.fileOptions);
    if (!items) return 0;
    c.services.clearSelection();
    PasteProgress progress(c.ui, items->size());
    // Stays on during the loop and is lifted in one place after it, so a return added in between
    // would have to lift it too.
    c.services.setServEdit(true);
    bool silenced = false;
    int added = 0;
    for (size_t i = 0; i < items->size(); ++i) {
        const ClipItem& item = (*items)[i];
        progress.advance(i + 1);
        // Markers, streams, renamed entries and entries that came without a service row are passed
        // over silently and not counted.
        if (item.entry.T != kEntryService || !item.service) continue;
        const std::string& name = item.service->servCleanName;
        // Looks in the table as it grows, so a service that occurs twice on the clipboard is added
        // once and reported the second time. Whatever the answer, the duplicate is skipped; it
        // decides just whether the question comes again.
        if (c.set.cdsSERV.find(item.service->key()) >= 0) {
            if (!silenced &&
                c.ui.ask(
                    BoxKind::Error,
                    c.ui.tr("Service % already exists!~~Select \"Yes to all\" to skip this warning during "
                            "the remainder of this operation",
                            {name}),
                    Buttons::OkYesToAll) == Answer::YesToAll)
                silenced = true;
            continue;
        }
        c.set.cdsSERV.append(JoiningService(c, *item.service));
        c.ui.logTr('i', "Service % added to services list %", {name, c.shown.DetName()});
        ++added;
    }
    c.services.setServEdit(false);
    c.services.refresh();
    if (added > 0) c.hooks.setChanged();
    c.hooks.repaintServices();
    c.hooks.updateCounters();
    return added;
}

bool CutOrCopyEntries(ListsContext& c, ClipboardContext& clip, bool cut) {
    if (!c.shown.shown() || c.shown.selectedCount() == 0) return false;
    std::vector<ClipItem> items;
    items.reserve(c.shown.selectedCount());
    for (size_t i : c.shown.selection()) {
        const DetRow& r = c.shown.row(i);
        ClipItem item{r.toEntry(0, c.shown.DetSetNr()), std::nullopt};
        // An entry whose service the set lacks has no running number: it goes as the entry alone.
        if (IsServiceKind(r.T) && r.AceNr != 0) {
            const long t = c.set.cdsSERV.findByAceNr(r.AceNr);
            if (t < 0) {
                ReportNotFound(c, r.caption());
                return false;
            }
            item.service = c.set.cdsSERV[static_cast<size_t>(t)];
        }
        items.push_back(std::move(item));
    }
    if (!clip.records.copy(std::move(items), clip.port, c.ui)) {
        c.ui.message(BoxKind::Error, kCopyFailed);
        return false;
    }
    if (cut) c.shown.deleteSelected(c.set, false);
    c.shown.renumber();
    c.hooks.shownBouquetChanged();
    return true;
}

int PasteIntoShownBouquet(ListsContext& c, ClipboardContext& clip) {
    if (!c.shown.shown()) return 0;
    const std::vector<ClipItem>* items = clip.records.paste(clip.port, c.ui, c.fileOptions);
    if (!items) return 0;
    const BouquetKind kind = *c.shown.kind();
    const int32_t setNr = c.shown.DetSetNr();
    const std::optional<size_t> first = c.shown.firstSelected();
    // Read before the selection is cleared. With five rows and row 2 selected the paste goes in at
    // 2, pushing that row down; with none selected it goes in at 5, the end.
    const size_t pos = first ? *first : c.shown.size();
    c.shown.clearSelection();
    PasteProgress progress(c.ui, items->size());

    // An alternatives file stays with an entry only when this set has that group.
    std::unordered_set<std::string> groups;
    for (const AltRow& m : c.set.cdsAlt.rows())
        groups.insert(m.altFileName);
    // The identities in the bouquet: its rows, which its table rows match, and what this paste adds.
    std::unordered_set<ServiceKey, ServiceKeyHash> inBouquet;
    inBouquet.reserve(c.shown.size() + items->size());
    for (const DetRow& r : c.shown.rows())
        inBouquet.insert(r.key());
    DuplicateQuestion duplicates(c.ui);
    std::vector<EntryRow> entries;
    // Positions are kept instead of pointers, so they hold whatever a later append does to the
    // storage of the service rows.
    std::vector<long> servicesOf;  // each entry's service position, -1 for none
    int count = 0;
    bool servicesAdded = false;
    for (size_t i = 0; i < items->size(); ++i) {
        const ClipItem& item = (*items)[i];
        progress.advance(i + 1);
        EntryRow e = item.entry;
        long service = -1;
        e.SeqNr = 0;
        e.SetNr = setNr;
        // The number from the source set means nothing here. It stays 0 when neither this set nor
        // the clipboard item has the service, and the entry is pasted all the same.
        e.AceNr = 0;
        if (!e.AltFilename.empty() && (!IsPlainFileName(e.AltFilename) || !groups.count(e.AltFilename)))
            e.AltFilename.clear();
        // Provider bouquets hold plain service references only.
        if (kind == BouquetKind::Provider && (e.T != kEntryService || !e.Descr.empty())) continue;
        if (IsServiceKind(e.T)) {
            const ServiceKey key = e.key();
            // Checked before the key is inserted, so a service repeated within the clipboard
            // counts as a duplicate as well. Markers and streams never get here and may repeat.
            if (!c.fileOptions.AllowDuplicates && inBouquet.count(key)) {
                duplicates.ask(e.Name, c.shown.DetName());
                continue;
            }
            inBouquet.insert(key);
            long t = c.set.cdsSERV.find(key);
            if (t >= 0) {
                e.AceNr = c.set.cdsSERV[static_cast<size_t>(t)].servAceNr;
            } else if (item.service) {
                ServiceRow s = JoiningService(c, *item.service);
                // The number is read before the move below takes the contents of s.
                e.AceNr = s.servAceNr;
                c.set.cdsSERV.append(std::move(s));
                // An appended row is the last one, so its position is the new size less one.
                t = static_cast<long>(c.set.cdsSERV.size()) - 1;
                servicesAdded = true;
            }
            service = t;
            // Counts services and streams, not markers: ten services and two markers insert twelve
            // rows but report 10.
            ++count;
        } else if (e.T == kEntryStream || e.T == kEntryStream4097) {
            ++count;
        }
        c.ui.logTr('i', "Service % added to User Bouquet %",
                   {e.T == kEntryRenamed ? e.Descr : e.Name, c.shown.DetName()});
        entries.push_back(std::move(e));
        servicesOf.push_back(service);
    }
    // The rows are made once every service is in: their lock flags come from servLock.
    const EntryLocks locks(c.set);
    std::vector<DetRow> rows;
    rows.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const ServiceRow* service =
            servicesOf[i] >= 0 ? &c.set.cdsSERV[static_cast<size_t>(servicesOf[i])] : nullptr;
        rows.push_back(MakeDetRow(entries[i], service, c.fileOptions, locks));
    }
    const size_t n = rows.size();
    if (n > 0) {
        c.shown.insertRows(c.set, pos, std::move(rows));
        std::vector<size_t> inserted(n);
        // The size here already includes the new rows. Three rows pasted at the end of five make
        // eight, so min(5, 8 - 3) starts the selection at 5 and it covers 5, 6 and 7; the limit
        // keeps it within the list if pos lay beyond the end.
        std::iota(inserted.begin(), inserted.end(), std::min(pos, c.shown.size() - n));
        c.shown.selectRows(inserted, inserted.back());
    }
    if (servicesAdded) {
        c.services.refresh();
        c.hooks.repaintServices();
    }
    c.hooks.shownBouquetChanged();
    c.hooks.updateCounters();
    if (c.options.ShowResultMsg)
        c.ui.message(BoxKind::Info,
                     c.ui.tr("% Services added to Bouquet %", {std::to_string(count), c.shown.DetName()}));
    return count;
}

// Writes the numbers in hexadecimal without leading zeros, between a prefix for the kind and three
// fixed zeros. A service of type 1 with sid 300, tsid 0, nid 1 and uniq 0 gives
// "1_0_1_12C_0_1_0_0_0_0".
std::string PiconStem(char kind, int32_t type, int32_t sid, int32_t tsid, int32_t nid, int32_t uniq) {
    std::string out = kind == kEntryStream4097 ? "4097_0" : "1_0";
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int32_t v : {type, sid, tsid, nid, uniq}) {
        out += '_';
        // Unsigned, so that the shift brings in zeros and the loop ends for negative values too;
        // 32 bits make at most eight digits, which is the size of buf.
        auto u = static_cast<uint32_t>(v);
        char buf[8];
        size_t n = 0;
        // Digits come out lowest first, C, 2, 1 for 300, and are appended in reverse. Testing at
        // the end lets the value 0 yield one digit instead of none.
        do {
            buf[n++] = kHex[u & 0xF];
            u >>= 4;
        } while (u != 0);
        while (n > 0)
            out += buf[--n];
    }
    out += "_0_0_0";
    return out;
}

bool CopyServiceReference(ListsContext& c, ClipboardPort& port) {
    c.services.refresh();
    // A reference describes one service, so no selection and a multiple one are both refused; this
    // also ensures that firstSelected has a value below.
    if (c.services.selectedCount() != 1) return false;
    const ServiceRow& s = c.services.service(*c.services.firstSelected());
    port.putText(PiconStem(kEntryService, s.servType, s.servSID, s.servTSID, s.servNID, s.servUniq));
    return true;
}

bool CopyEntryReference(ListsContext& c, ClipboardPort& port) {
    if (c.shown.selectedCount() != 1) return false;
    const DetRow& r = c.shown.row(*c.shown.firstSelected());
    // The entry's own kind is passed on, so a stream of kind kEntryStream4097 gets the "4097_0"
    // prefix and other kinds get "1_0".
    port.putText(PiconStem(r.T, r.ServType, r.SID, r.TSID, r.NID, r.Uniq));
    return true;
}

}  // namespace kestrova
