/*
 * Carries out the commands that change many services at once: deleting, renaming the package,
 * changing the type and renumbering. Those working on the selection tie the tables together by
 * AceNr, where 0 stands for no service, and use the identity where a table has no such number. The
 * data tables are changed before the list is refreshed or told of removed rows, and the hooks for
 * counters and repainting come after that. Most steps rely on row positions that hold only until a
 * table is erased from, so rows are gathered first and erased in one go. The result is the number
 * of entries or services dealt with, 0 when nothing was done.
 */
#include "ServiceCommands.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "Parsing.h"
#include "ServicesDb.h"
#include "TextUtil.h"

namespace kestrova {

namespace {

// The receiver reads each services-file line into a 256-byte buffer.
constexpr size_t kMaxLineBytes = 255;

// The services the command works on: the selected rows of the services list, in list order.
struct Picked {
    int32_t aceNr = 0;
    // Caption and key are copies taken when picking, so log lines and lookups still have the old
    // name and identity after the row is erased or its type changed.
    std::string caption;
    ServiceKey key;
    size_t row = 0;  // table position when picked
};

// The selection is read after the refresh, since its rows count within the list as it now stands.
// A service no longer in the table is dropped, so the result can be shorter than the selection, or
// empty.
std::vector<Picked> PickSelected(ListsContext& c) {
    // A list left behind by a change of the table first shows the table again.
    c.services.refresh();
    std::vector<Picked> out;
    const std::vector<size_t>& rows = c.services.selection();
    const std::vector<int32_t> aces = c.services.selectedAceNrs();
    out.reserve(rows.size());
    for (size_t i = 0; i < rows.size() && i < aces.size(); ++i) {
        // The list's own row holds the service unless the table changed under it.
        long t = -1;
        if (rows[i] < c.services.rowCount() && c.services.service(rows[i]).servAceNr == aces[i])
            t = static_cast<long>(c.services.tableRow(rows[i]));
        else
            t = c.set.cdsSERV.findByAceNr(aces[i]);
        if (t < 0) continue;
        const ServiceRow& s = c.set.cdsSERV[static_cast<size_t>(t)];
        out.push_back(
            {aces[i], c.services.cellText(rows[i], ServCol::Service), s.key(), static_cast<size_t>(t)});
    }
    return out;
}

// Opens the progress window for count services when there are at least two.
class Progress {
  public:
    // With fewer than two services the window is never opened, and advance and the destructor do
    // nothing.
    Progress(UiPort& ui, size_t count, size_t step = 1) : ui_(ui), on_(count >= 2), step_(step) {
        if (!on_) return;
        ui_.showWait(WaitCommand::Init, 0, static_cast<int>(count), 0);
        ui_.processEvents();
    }
    void advance(size_t done) {
        if (on_ && done % step_ == 0) ui_.showWait(WaitCommand::Pos, 0, 0, static_cast<int>(done));
    }
    // Closing in the destructor covers every way out of a command. Copies are forbidden because
    // each would send Free once more.
    ~Progress() {
        if (on_) ui_.showWait(WaitCommand::Free, 0, 0, 0);
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

  private:
    UiPort& ui_;
    bool on_;
    size_t step_;
};

// DeleteFromAllBouquets uses the position in this array as the index of its log texts, so a change
// of order here must be made there too.
constexpr BouquetKind kTableOrder[] = {BouquetKind::Provider, BouquetKind::TV, BouquetKind::Radio};

// Removes the shown bouquet's rows of the services; true when any went.
bool EraseShownRows(ListsContext& c, const std::unordered_map<int32_t, size_t>& byAce) {
    if (!c.shown.shown()) return false;
    std::vector<bool> marked(c.shown.size(), false);
    bool any = false;
    for (size_t i = 0; i < c.shown.size(); ++i) {
        const int32_t a = c.shown.row(i).AceNr;
        if (a != 0 && byAce.count(a)) marked[i] = any = true;
    }
    if (any) c.shown.eraseRows(marked);
    return any;
}

}  // namespace

// Removes only the entries; the services stay in the services table. The work has three stages
// that must keep their order: gather the rows, log them, erase them. The log reads SetNr from the
// rows, and the gathered positions are void once a table is erased from.
int DeleteFromAllBouquets(ListsContext& c) {
    const std::vector<Picked> picked = PickSelected(c);
    if (picked.empty()) return 0;
    Progress progress(c.ui, picked.size());
    std::unordered_map<int32_t, size_t> byAce;
    byAce.reserve(picked.size());
    // Maps a service to its place in picked, so one pass over a table serves the whole selection
    // instead of a search per service.
    for (size_t i = 0; i < picked.size(); ++i)
        byAce.emplace(picked[i].aceNr, i);

    // Each service's rows per table, found in one pass over each table.
    std::vector<std::array<std::vector<size_t>, 3>> rowsOf(picked.size());
    std::array<std::vector<bool>, 3> erase;
    for (size_t t = 0; t < 3; ++t) {
        const EntryTable& table = c.set.entries(kTableOrder[t]);
        erase[t].assign(table.size(), false);
        for (size_t r = 0; r < table.size(); ++r) {
            const int32_t a = table[r].AceNr;
            if (a == 0) continue;
            auto it = byAce.find(a);
            if (it == byAce.end()) continue;
            rowsOf[it->second][t].push_back(r);
            erase[t][r] = true;
        }
    }
    static constexpr const char* kLog[] = {"Deleted % from bouquet number %",
                                           "Deleted % from TV user bouquet number %",
                                           "Deleted % from Radio user bouquet number %"};
    int deleted = 0;
    // Services outside, tables inside: the log then groups the lines by service, and the progress
    // counts finished services.
    for (size_t i = 0; i < picked.size(); ++i) {
        for (size_t t = 0; t < 3; ++t) {
            const EntryTable& table = c.set.entries(kTableOrder[t]);
            for (size_t r : rowsOf[i][t]) {
                c.ui.logTr('i', kLog[t], {picked[i].caption, std::to_string(table[r].SetNr)});
                ++deleted;
            }
        }
        progress.advance(i + 1);
    }
    for (size_t t = 0; t < 3; ++t)
        c.set.entries(kTableOrder[t]).eraseRows(erase[t]);
    EraseShownRows(c, byAce);
    c.services.clearSelection();
    c.hooks.updateCounters();
    c.hooks.repaintServices();
    if (c.options.ShowResultMsg)
        c.ui.message(BoxKind::Info,
                     c.ui.tr("% entries deleted from one or more bouquets.", {std::to_string(deleted)}));
    // deleted counts entries, so one service held by three bouquets gives 3. A selection that is
    // in no bouquet gives 0 and leaves the set unmarked.
    if (deleted > 0) c.hooks.setChanged();
    return deleted;
}

// Takes the services out of the bouquets, the alternatives, the shown bouquet and the services
// table. The result counts services, while the totals in the messages count bouquet entries. A
// declined question returns 0 before anything is erased.
int DeleteServices(ListsContext& c, bool showResult) {
    const std::vector<Picked> picked = PickSelected(c);
    if (picked.empty()) return 0;
    if (c.options.ConfirmDelete) {
        const std::string question =
            picked.size() == 1 ? c.ui.tr("Are you sure you want to delete service \"%\" from all lists?",
                                         {picked.front().caption})
                               : c.ui.tr("Are you sure you want to delete % services from all lists?",
                                         {std::to_string(picked.size())});
        if (c.ui.ask(BoxKind::Question, question, Buttons::YesNo) != Answer::Yes) return 0;
    }
    Progress progress(c.ui, picked.size());
    std::unordered_map<int32_t, size_t> byAce;
    // Bouquet entries are matched by AceNr, but the alternatives are matched by identity, so both
    // sets are needed.
    std::unordered_set<ServiceKey, ServiceKeyHash> keys;
    byAce.reserve(picked.size());
    keys.reserve(picked.size());
    for (size_t i = 0; i < picked.size(); ++i) {
        byAce.emplace(picked[i].aceNr, i);
        keys.insert(picked[i].key);
    }

    // entries counts per service for the log, total over all of them for the closing box. A
    // bouquet that held two of the services adds 2 to total.
    std::vector<int> entries(picked.size(), 0);
    int total = 0;
    for (BouquetKind kind : kTableOrder) {
        EntryTable& table = c.set.entries(kind);
        std::vector<bool> erase(table.size(), false);
        for (size_t r = 0; r < table.size(); ++r) {
            const int32_t a = table[r].AceNr;
            if (a == 0) continue;
            auto it = byAce.find(a);
            if (it == byAce.end()) continue;
            erase[r] = true;
            ++entries[it->second];
            ++total;
        }
        table.eraseRows(erase);
    }
    c.set.cdsAlt.eraseIf([&](const AltRow& m) { return keys.count(m.key()) != 0; });
    if (EraseShownRows(c, byAce)) c.shown.markChanged();
    // The mask is built from the positions noted when picking, so nothing may add, remove or
    // reorder rows of cdsSERV between PickSelected and this point. The list gets the same mask
    // after the erase and must read it as positions from before it.
    std::vector<bool> gone(c.set.cdsSERV.size(), false);
    for (const Picked& p : picked)
        gone[p.row] = true;
    c.set.cdsSERV.eraseRows(gone);
    c.services.rowsRemoved(gone);

    // Logged from the last selected row up, as the list is walked.
    for (size_t i = picked.size(); i-- > 0;) {
        c.ui.logTr('i', "Service % deleted from services and from % bouquet(s)",
                   {picked[i].caption, std::to_string(entries[i])});
        // i runs downwards, so the count is turned round: for three services i is 2, 1, 0 and the
        // progress gets 1, 2, 3.
        progress.advance(picked.size() - i);
    }
    c.services.clearSelection();
    c.hooks.setChanged();
    c.hooks.updateCounters();
    c.hooks.repaintServices();
    if (showResult) {
        c.ui.message(BoxKind::Info, picked.size() == 1
                                        ? c.ui.tr("Service % deleted from services and from % bouquet(s)",
                                                  {picked.front().caption, std::to_string(total)})
                                        : c.ui.tr("% services deleted from services and from  % bouquet(s)",
                                                  {std::to_string(picked.size()), std::to_string(total)}));
    }
    return static_cast<int>(picked.size());
}

// Goes by the text in the Satellite column, so caption must be exactly what the list shows,
// "Cable" and "Terrestrial" included. Only rows present in the list are looked at. The earlier
// selection is replaced, and cleared even when the user declines.
int DeleteServicesOfPosition(ListsContext& c, const std::string& caption) {
    c.services.refresh();
    std::vector<size_t> rows;
    for (size_t v = 0; v < c.services.rowCount(); ++v) {
        if (c.services.cellText(v, ServCol::Satellite) == caption) rows.push_back(v);
    }
    c.services.setSelection(std::move(rows));
    const int n = c.services.selectedCount() > 0 ? DeleteServices(c) : 0;
    c.services.clearSelection();
    return n;
}

namespace {

// Whether every line of the service's entry in the services file stays within the receiver's
// buffer with this package.
bool PackageFits(const FileSet& set, const ServiceRow& service, const std::string& package,
                 const FileSetOptions& options) {
    // Measures with the real writer instead of adding up lengths: a set holding only a copy of
    // this service, with the new package and the same version, is turned into file content. The
    // real service is not touched.
    FileSet one;
    one.SettingsVersion = set.SettingsVersion;
    ServiceRow s = service;
    s.servPackage = package;
    one.cdsSERV.append(std::move(s));
    RebuildTransponders(one);
    const std::string content = ServicesContent(one, options, WriteStamp{});
    for (std::string_view line : SplitLines(content)) {
        // A line of 255 bytes passes and one of 256 is refused, which leaves room in the buffer
        // for the terminating null.
        if (line.size() > kMaxLineBytes) return false;
    }
    return true;
}

}  // namespace

// The box starts with the package of the first selected service, and the text entered then
// replaces the package of every selected one, whatever each had before. An empty text passes the
// character check.
int EditPackageName(ListsContext& c) {
    const std::vector<int32_t> aces = c.services.selectedAceNrs();
    if (aces.empty()) return 0;
    const long first = c.set.cdsSERV.findByAceNr(aces.front());
    std::string value = first >= 0 ? c.set.cdsSERV[static_cast<size_t>(first)].servPackage : std::string();
    if (!c.ui.inputBox(c.ui.tr("Edit package name"), c.ui.tr("Package name"), value)) return 0;
    for (char ch : value) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and every
        // accented letter in UTF-8 would be refused as a control character.
        const auto u = static_cast<unsigned char>(ch);
        if (u < 0x20 || u == 0x7F) {
            c.ui.message(BoxKind::Error, c.ui.tr("The package name must not hold control characters."));
            return 0;
        }
    }
    // Refused before any service changes: every selected service must take the new name.
    for (int32_t a : aces) {
        const long t = c.set.cdsSERV.findByAceNr(a);
        if (t >= 0 && !PackageFits(c.set, c.set.cdsSERV[static_cast<size_t>(t)], value, c.fileOptions)) {
            c.ui.message(BoxKind::Error,
                         c.ui.tr("The package name is too long: a line of the services file would be "
                                 "longer than 255 bytes."));
            return 0;
        }
    }
    const std::string upper = UpperAscii(value);
    c.services.setServEdit(true);
    int changed = 0;
    for (int32_t a : aces) {
        const long t = c.set.cdsSERV.findByAceNr(a);
        if (t < 0) {
            c.ui.message(BoxKind::Error,
                         "Internal error finding service for editing package name.\rOperation canceled.");
            // Leaves the loop but not the function, so that setServEdit(false), the refresh and
            // the hooks still follow.
            break;
        }
        ServiceRow& s = c.set.cdsSERV.mutableRow(static_cast<size_t>(t));
        // The two fields belong together: a package set without its upper-case form would leave
        // the old name in servPackageUpper.
        s.servPackage = value;
        s.servPackageUpper = upper;
        ++changed;
    }
    c.services.setServEdit(false);
    c.services.refresh();
    if (changed > 0) c.hooks.setChanged();
    c.hooks.repaintServices();
    return changed;
}

// The type is part of a service's identity, so the bouquet entries, the alternatives and the shown
// rows must change along with the service, or lookups by identity would no longer find them. The
// result counts the services changed, without those that were TV already or were refused.
int ChangeTypeToTV(ListsContext& c) {
    const std::vector<Picked> picked = PickSelected(c);
    if (picked.empty()) return 0;
    constexpr int32_t kTV = 1;
    const std::string tvText = TrnsServType(kTV, c.fileOptions);

    // The identities the change gives, checked against the set and against each other.
    std::unordered_set<ServiceKey, ServiceKeyHash> taken;
    std::unordered_map<int32_t, ServiceKey> changedAce;  // servAceNr -> old identity
    std::vector<const Picked*> done;
    // Walked from the last row up, so of two picks that differ only in type the lower one in the
    // list becomes TV and the upper one is refused. The table is not changed until later; taken is
    // what reveals such a clash.
    for (size_t i = picked.size(); i-- > 0;) {
        const Picked& p = picked[i];
        if (p.key.type == kTV) continue;
        ServiceKey tv = p.key;
        tv.type = kTV;
        if (c.set.cdsSERV.find(tv) >= 0 || taken.count(tv)) {
            const std::string text = c.ui.tr(
                "Service % not set to type TV: a TV service with its identity exists already", {p.caption});
            c.ui.log('e', text);
            c.ui.message(BoxKind::Error, text);
            continue;
        }
        taken.insert(tv);
        changedAce.emplace(p.aceNr, p.key);
        // Points into picked, which must therefore not grow or be reordered before the last loop
        // has run.
        done.push_back(&p);
    }
    if (done.empty()) return 0;

    for (BouquetKind kind : kTableOrder) {
        EntryTable& table = c.set.entries(kind);
        bool any = false;
        for (size_t r = 0; r < table.size(); ++r) {
            if (table[r].AceNr != 0 && changedAce.count(table[r].AceNr)) {
                table.mutableRow(r).ServType = kTV;
                any = true;
            }
        }
        // One rebuild after the pass is enough, and it is skipped for a table that holds none of
        // the services.
        if (any) table.reindex();
    }
    bool altChanged = false;
    for (const auto& [ace, key] : changedAce) {
        // Looked up by the old identity, which the alternatives still carry; this is why
        // changedAce keeps it. The reindex waits until the last old key has been looked up.
        for (size_t m : c.set.cdsAlt.withKey(key)) {
            AltRow& row = c.set.cdsAlt.mutableRow(m);
            row.altServType = kTV;
            row.altTypeTxt = tvText;
            altChanged = true;
        }
    }
    if (altChanged) c.set.cdsAlt.reindex();
    if (c.shown.shown()) {
        bool any = false;
        for (size_t i = 0; i < c.shown.size(); ++i) {
            DetRow& r = c.shown.mutableRow(i);
            if (r.AceNr != 0 && changedAce.count(r.AceNr)) {
                r.ServType = kTV;
                r.typeText = tvText;
                any = true;
            }
        }
        if (any) {
            c.shown.markChanged();
            c.hooks.shownBouquetChanged();
        }
    }
    for (const Picked* p : done) {
        // Found by AceNr, which the change of type leaves alone, and not by identity, which is
        // about to change.
        const long t = c.set.cdsSERV.findByAceNr(p->aceNr);
        if (t < 0) continue;
        ServiceRow& s = c.set.cdsSERV.mutableRow(static_cast<size_t>(t));
        s.servType = kTV;
        s.servTypeTxt = tvText;
        c.ui.logTr('i', "Service % set to type TV", {p->caption});
    }
    // The identities have changed, so the index is rebuilt before the list and the hooks work with
    // the table again.
    c.set.cdsSERV.reindex();
    c.services.refresh();
    c.hooks.setChanged();
    c.hooks.updateCounters();
    c.hooks.repaintServices();
    return static_cast<int>(done.size());
}

// Numbers run from 200 without gaps and replace those the services had. If the order is rows 2, 0,
// 1, row 2 gets 200, row 0 gets 201 and row 1 gets 202. The order is fixed before the first number
// is written, so a list sorted by number cannot shift while the loop runs.
int RenumberAllServices(ListsContext& c) {
    if (c.set.cdsSERV.empty()) return 0;
    // The services list's order over the whole table, whatever the filter.
    const std::vector<uint32_t> order = c.services.preparedOrder(c.services.order());
    c.services.setServEdit(true);
    int32_t nr = 200;
    for (uint32_t r : order)
        c.set.cdsSERV.mutableRow(r).servNr = nr++;
    c.services.setServEdit(false);
    c.services.refresh();
    c.hooks.setChanged();
    c.hooks.repaintServices();
    return static_cast<int>(order.size());
}

}  // namespace kestrova
