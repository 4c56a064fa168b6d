/*
 * Sets, toggles and clears the locks and flags of services, entries and bouquets. Commands on
 * selected services go through ForSelectedServices, which takes the selection, applies a small
 * change to each table row and brackets the work with edit mode and the progress window; commands
 * on the whole list use edit mode directly. An entry's lock lives either in its service or, when
 * it has none, in a row of cdsLock. The shown bouquet keeps its own copy of the lock state, so it
 * has to be brought up to date after locks change.
 */
#include "FlagsAndLocks.h"

#include <unordered_map>
#include <unordered_set>

namespace kestrova {

namespace {

constexpr size_t kFrameProgressStep = 5;
constexpr size_t kMarkProgressStep = 25;

// The table row of the i-th selected service: the list's own row when it still holds that
// service, else looked up by its running number.
long TableRowOf(const ListsContext& c, const std::vector<size_t>& rows, const std::vector<int32_t>& aces,
                size_t i) {
    // The list position is only a shortcut: the running number is compared before it is used, so a
    // list whose rows have shifted cannot lead to another service.
    if (i < rows.size() && rows[i] < c.services.rowCount()) {
        const size_t t = c.services.tableRow(rows[i]);
        if (t < c.set.cdsSERV.size() && c.set.cdsSERV[t].servAceNr == aces[i]) return static_cast<long>(t);
    }
    return c.set.cdsSERV.findByAceNr(aces[i]);
}

// The frame of the commands that change the selected services: the selection is taken and
// emptied, the list draws nothing while the rows change, the toolbar is off and the progress
// window runs; afterwards the list shows the table again.
template <class Change>
size_t ForSelectedServices(ListsContext& c, Change change) {
    // Calls change once for each selected service found in the table and returns how many were
    // found, not how many really changed.
    c.services.refresh();
    // Numbers and positions must both be read before the selection is cleared below.
    const std::vector<int32_t> aces = c.services.selectedAceNrs();
    const std::vector<size_t> rows = c.services.selection();
    c.services.clearSelection();
    c.services.setServEdit(true);
    c.ui.setToolbarEnabled(false);
    c.ui.showWait(WaitCommand::Init, 0, static_cast<int>(aces.size()), 0);
    c.ui.processEvents();
    size_t done = 0;
    for (size_t i = 0; i < aces.size(); ++i) {
        const long t = TableRowOf(c, rows, aces, i);
        if (t >= 0) {
            change(c.set.cdsSERV.mutableRow(static_cast<size_t>(t)));
            ++done;
        }
        if ((i + 1) % kFrameProgressStep == 0) c.ui.showWait(WaitCommand::Pos, 0, 0, static_cast<int>(i + 1));
    }
    c.services.flagsChanged();
    c.services.setServEdit(false);
    c.ui.showWait(WaitCommand::Free, 0, 0, 0);
    c.ui.setToolbarEnabled(true);
    c.hooks.repaintServices();
    return done;
}

// The shown bouquet's rows show the lock state of their entries again.
void RefreshShownLocks(ListsContext& c) {
    if (!c.shown.shown() || c.shown.size() == 0) return;
    // Reads the locks as they are in the set now, so this must be called after the change. Views
    // are told only when a row differs.
    const EntryLocks locks(c.set);
    bool any = false;
    for (size_t i = 0; i < c.shown.size(); ++i) {
        DetRow& r = c.shown.mutableRow(i);
        const bool locked = locks.locked(r.toEntry(0, r.SetNr));
        if (locked != r.locked) {
            r.locked = locked;
            any = true;
        }
    }
    if (any) c.hooks.shownBouquetChanged();
}

// The identity, reference type and URL that lock an entry without a service.
struct EntryLockKey {
    ServiceKey key;
    int32_t refType = 1;
    std::string url;
    friend bool operator==(const EntryLockKey&, const EntryLockKey&) = default;
};
// Uses the same three parts as the comparison, so equal keys get equal hashes.
struct EntryLockKeyHash {
    size_t operator()(const EntryLockKey& k) const {
        return HashMix(ServiceKeyHash{}(k.key) ^ std::hash<std::string>{}(k.url),
                       static_cast<uint32_t>(k.refType));
    }
};

// 4097 marks entries of kind kEntryStream4097 and 1 all others, so the same identity and address
// can be locked separately for each reference type.
EntryLockKey LockKeyOf(const DetRow& r) {
    return {r.key(), r.T == kEntryStream4097 ? 4097 : 1, r.StreamURL};
}

// Counts removed flags rather than services: a service that had both adds one to n and one to x.
ClearedFlags ClearNewAndMark(ServiceRow& s, ClearedFlags& counts) {
    if (s.servFlags & kFlagNew) {
        s.servFlags &= ~kFlagNew;
        ++counts.n;
    }
    if (s.servFlags & kFlagOwnMark) {
        s.servFlags &= ~kFlagOwnMark;
        ++counts.x;
    }
    return counts;
}

void ReportClearedFlags(ListsContext& c, const ClearedFlags& counts, const char* text) {
    c.hooks.updateCounters();
    // Removing own marks alone does not report the set as changed, just as
    // MarkServicesNotInUserbouquets does not when it sets them.
    if (counts.n > 0) c.hooks.setChanged();
    if (c.options.ShowResultMsg)
        c.ui.message(BoxKind::Info, c.ui.tr(text, {std::to_string(counts.n), std::to_string(counts.x)}));
}

}  // namespace

int ToggleServiceLocks(ListsContext& c) {
    // Each service flips by itself, so a selection with locks 1 and 0 ends with 0 and 1. Any value
    // other than 1 counts as unlocked.
    const size_t n = ForSelectedServices(c, [&](ServiceRow& s) { s.servLock = s.servLock == 1 ? 0 : 1; });
    if (n == 0) return 0;
    RefreshShownLocks(c);
    c.hooks.updateCounters();
    c.hooks.setChanged();
    return static_cast<int>(n);
}

// Toggles the service's lock where the entry's service is found, otherwise adds or removes a row
// in cdsLock. Markers and entries of kind kEntryDescribed are skipped. Returns the number of
// distinct services and locks toggled, which can be lower than the number of selected rows.
int ToggleEntryLocks(ListsContext& c) {
    if (!c.shown.shown() || c.shown.selectedCount() == 0) return 0;
    c.services.refresh();
    std::unordered_set<int32_t> services;
    std::unordered_set<EntryLockKey, EntryLockKeyHash> ownLocks;
    int toggled = 0;
    bool servicesChanged = false;
    for (size_t i : c.shown.selection()) {
        const DetRow& r = c.shown.row(i);
        if (r.isMarker() || r.T == kEntryDescribed) continue;
        const long t = r.AceNr != 0 ? c.set.cdsSERV.findByAceNr(r.AceNr) : -1;
        if (t >= 0) {
            // Two selected rows of one service toggle it once; a second toggle would undo the
            // first.
            if (!services.insert(r.AceNr).second) continue;
            c.services.setServEdit(true);
            ServiceRow& s = c.set.cdsSERV.mutableRow(static_cast<size_t>(t));
            s.servLock = s.servLock == 1 ? 0 : 1;
            c.services.setServEdit(false);
            servicesChanged = true;
            ++toggled;
            continue;
        }
        EntryLockKey key = LockKeyOf(r);
        // The same rule for locks without a service: a repeated key would remove the row just
        // added.
        if (ownLocks.count(key)) continue;
        std::vector<LockRow>& rows = c.set.cdsLock.rows();
        bool removed = false;
        for (size_t k = 0; k < rows.size(); ++k) {
            const LockRow& l = rows[k];
            // Identity, reference type and address must all match. The search stops at the first
            // hit, as erasing shifts the rows behind it.
            if (l.key() == key.key && l.lockI1 == key.refType && l.lockString == key.url) {
                rows.erase(rows.begin() + static_cast<long>(k));
                removed = true;
                break;
            }
        }
        if (!removed) {
            LockRow l;
            // Reference type and address are stored in the fields the search above compares, so
            // the next toggle finds this row and removes it.
            l.lockI1 = key.refType;
            l.lockI2 = 0;
            l.lockServType = r.ServType;
            l.lockSID = r.SID;
            l.lockTSID = r.TSID;
            l.lockNID = r.NID;
            l.lockUniq = r.Uniq;
            l.lockString = r.StreamURL;  // the whole address, never cut
            c.set.cdsLock.append(std::move(l));
        }
        ownLocks.insert(std::move(key));
        ++toggled;
    }
    if (toggled == 0) return 0;
    // Every row of a toggled service or lock shows the new state, not only the selected ones.
    RefreshShownLocks(c);
    if (servicesChanged) c.services.flagsChanged();
    c.hooks.repaintServices();
    c.hooks.shownBouquetChanged();
    c.hooks.setChanged();
    return toggled;
}

ClearedLocks ClearAllLocks(ListsContext& c) {
    c.services.refresh();
    ClearedLocks counts;
    // Counted before the table is emptied.
    counts.other = static_cast<int>(c.set.cdsLock.size());
    c.set.cdsLock.clear();
    c.services.clearSelection();
    c.services.setServEdit(true);
    for (size_t i = 0; i < c.set.cdsSERV.size(); ++i) {
        if (c.set.cdsSERV[i].servLock == 1) {
            c.set.cdsSERV.mutableRow(i).servLock = 0;
            ++counts.services;
        }
    }
    c.services.flagsChanged();
    c.services.setServEdit(false);
    c.hooks.updateCounters();
    if (c.shown.shown()) {
        bool any = false;
        for (size_t i = 0; i < c.shown.size(); ++i) {
            DetRow& r = c.shown.mutableRow(i);
            // Remembers whether a row was locked before the next line clears it, so an unchanged
            // list causes no repaint.
            any = any || r.locked;
            r.locked = false;
        }
        if (any) c.hooks.shownBouquetChanged();
    }
    for (BouquetRoot& root : c.set.tree.roots()) {
        for (size_t i = 0; i < root.size(); ++i) {
            TListData& data = root.child(i).data;
            if (data.Locked) {
                data.Locked = false;
                ++counts.bouquets;
            }
        }
    }
    c.hooks.repaintServices();
    c.hooks.treeChanged();
    // With nothing removed, the set is not reported as changed, though the result message still
    // appears.
    if (counts.services + counts.bouquets + counts.other > 0) c.hooks.setChanged();
    if (c.options.ShowResultMsg)
        c.ui.message(
            BoxKind::Info,
            c.ui.tr("% locks from services removed,~% locks from bouquets removed,~% other locks removed.",
                    {std::to_string(counts.services), std::to_string(counts.bouquets),
                     std::to_string(counts.other)}));
    return counts;
}

int SetKeepFlag(ListsContext& c, bool on) {
    // The result counts the selected services found, including those whose flag already had the
    // wanted state.
    const size_t n = ForSelectedServices(c, [on](ServiceRow& s) {
        if (on)
            s.servFlags |= kFlagKeep;
        else
            s.servFlags &= ~kFlagKeep;
    });
    if (n > 0) c.hooks.setChanged();
    return static_cast<int>(n);
}

// Collects the services used by the entries of two tables, then compares each service the list
// shows with them. Services hidden by the filter keep their flags.
int MarkServicesNotInUserbouquets(ListsContext& c) {
    c.services.refresh();
    std::unordered_set<int32_t> inUserBouquets;
    for (const EntryTable* table : {&c.set.cdsFTV, &c.set.cdsFRD}) {
        for (const EntryRow& e : table->rows()) {
            // A running number of 0 means that the entry has no service.
            if (e.AceNr != 0) inUserBouquets.insert(e.AceNr);
        }
    }
    // The rows the filter shows, taken before the list stops drawing.
    std::vector<size_t> rows;
    rows.reserve(c.services.rowCount());
    for (size_t v = 0; v < c.services.rowCount(); ++v)
        rows.push_back(c.services.tableRow(v));
    c.ui.setToolbarEnabled(false);
    c.ui.showWait(WaitCommand::Init, 0, static_cast<int>(rows.size()), 0);
    c.ui.processEvents();
    c.services.setServEdit(true);
    int marked = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ServiceRow& s = c.set.cdsSERV[rows[i]];
        const bool in = inUserBouquets.count(s.servAceNr) != 0;
        // The mark is also taken off services that are in use, so a repeated run corrects marks
        // that no longer apply to the shown rows.
        const int32_t flags = in ? s.servFlags & ~kFlagOwnMark : s.servFlags | kFlagOwnMark;
        if (flags != s.servFlags) c.set.cdsSERV.mutableRow(rows[i]).servFlags = flags;
        // Services that already carried the mark are counted too.
        if (!in) ++marked;
        if ((i + 1) % kMarkProgressStep == 0) c.ui.showWait(WaitCommand::Pos, 0, 0, static_cast<int>(i + 1));
    }
    c.services.setServEdit(false);
    c.services.flagsChanged();
    c.hooks.repaintServices();
    c.ui.showWait(WaitCommand::Free, 0, 0, 0);
    c.ui.setToolbarEnabled(true);
    if (c.options.ShowResultMsg)
        c.ui.message(BoxKind::Info,
                     c.ui.tr("% services were not found in any userbouquet and are marked with flag \"X\"",
                             {std::to_string(marked)}));
    return marked;
}

ClearedFlags ClearNewAndMarkOfSelected(ListsContext& c) {
    ClearedFlags counts;
    // The change adds to counts by reference, so the totals build up over the whole selection.
    ForSelectedServices(c, [&](ServiceRow& s) { ClearNewAndMark(s, counts); });
    ReportClearedFlags(c, counts, "% \"N\" and % \"X\" flags removed.");
    return counts;
}

// Goes through the whole table, whatever the filter shows or the selection holds.
ClearedFlags ClearAllNewAndMark(ListsContext& c) {
    c.services.refresh();
    ClearedFlags counts;
    c.services.clearSelection();
    c.services.setServEdit(true);
    for (size_t i = 0; i < c.set.cdsSERV.size(); ++i) {
        // Tests the read-only row first, so a writable row is requested only where a flag has to
        // go.
        if (c.set.cdsSERV[i].servFlags & (kFlagNew | kFlagOwnMark))
            ClearNewAndMark(c.set.cdsSERV.mutableRow(i), counts);
    }
    c.services.flagsChanged();
    c.services.setServEdit(false);
    c.hooks.repaintServices();
    ReportClearedFlags(c, counts, "% \"N\" and % \"X\" flags from services removed.");
    return counts;
}

}  // namespace kestrova
