/*
 * Keeps two views of an alternatives group in step: the member rows in cdsAlt and the list rows of
 * the panel. File name plus bouquet name identify a group; service key and owner text then single
 * out one member. Showing or making a group fills the panel from the table, and the later edits
 * work from the file name, bouquet and owner stored there. Drops and moves write the list
 * positions back as sequence numbers. A delete leaves gaps in the numbers, which do not disturb
 * the order.
 */
#include "AlternativesEditor.h"

#include <algorithm>
#include <unordered_set>

#include "AlternativesGroups.h"
#include "ServiceColumns.h"

namespace kestrova {

namespace {

// The two marker positions are tested first, so FormatPosition gets neither of them.
std::string PositionText(int32_t pos) {
    if (pos == kPosTerrestrial) return "T";
    if (pos == kPosCable) return "C";
    return FormatPosition(pos);
}

// A list row carries the service key and the owner but no table index; FindMember uses them to get
// back from the list row to its table row.
AltListRow ListRow(const AltRow& m) {
    AltListRow r;
    r.name = m.altName;
    r.typeText = m.altTypeTxt;
    r.posText = PositionText(m.altPos);
    r.SID = m.altSID;
    r.Uniq = m.altUniq;
    r.TSID = m.altTSID;
    r.NID = m.altNID;
    r.ServType = m.altServType;
    r.owner = m.altDescr;
    return r;
}

// The delivery is asked before servPos, so a terrestrial or cable service gets the marker value
// that PositionText later turns into "T" or "C", whatever its servPos holds.
int32_t PositionOf(const ServiceRow& s) {
    switch (DeliveryOf(s)) {
        case ServiceDelivery::Terrestrial:
            return kPosTerrestrial;
        case ServiceDelivery::Cable:
            return kPosCable;
        default:
            return s.servPos;
    }
}

// A member for a service: names as the services table holds them.
AltRow Member(const ServiceRow& s, const AlternativesPanel& panel, const std::string& owner) {
    // The sequence number is not set here. AddAlternatives gives the primary 0, and a drop runs
    // Renumber once all its members are in the table.
    AltRow m;
    m.altServType = s.servType;
    m.altSID = s.servSID;
    m.altTSID = s.servTSID;
    m.altNID = s.servNID;
    m.altUniq = s.servUniq;
    m.altFileName = panel.fileName;
    m.altName = s.servCleanName;
    m.altPos = PositionOf(s);
    m.altTypeTxt = s.servTypeTxt;
    // The owner is the link to the bouquet entry: lookups compare it with the entry's caption, so
    // it must not be replaced by the member's own name.
    m.altDescr = owner;
    m.altDescrOrg = s.servName;
    m.altBName = panel.bouquet;
    return m;
}

// The member row of the group with that identity and owner; -1 when none.
long FindMember(const AltTable& alt, const AlternativesPanel& panel, const ServiceKey& key,
                const std::string& owner) {
    // The same service can be a member of several groups, so a hit on the key is not enough:
    // owner, bouquet and file name must agree as well.
    for (size_t i : alt.withKey(key)) {
        const AltRow& m = alt[i];
        if (m.altDescr == owner && m.altBName == panel.bouquet && m.altFileName == panel.fileName)
            return static_cast<long>(i);
    }
    return -1;
}

// Every member takes its list row's position as its sequence number.
void Renumber(AltTable& alt, const AlternativesPanel& panel) {
    // Table rows keep their places and just their numbers change. A list row without a table row
    // is skipped, which leaves its number unused.
    for (size_t i = 0; i < panel.rows.size(); ++i) {
        long m = FindMember(alt, panel, panel.rows[i].key(), panel.rows[i].owner);
        if (m >= 0) alt.mutableRow(static_cast<size_t>(m)).altSeqNr = static_cast<int32_t>(i);
    }
}

// The rows arrive in sequence order, so a list index and a member's rank in the group agree from
// the start. The old selection is cleared because its indexes referred to the previous rows.
void Fill(const FileSet& set, AlternativesPanel& panel, const DetRow& entry, const std::string& bouquet) {
    panel.visible = true;
    panel.caption = entry.caption();
    panel.fileName = entry.AltFilename;
    panel.bouquet = bouquet;
    panel.owner = entry.key();
    panel.rows.clear();
    panel.selected.clear();
    for (size_t i : GroupMembers(set.cdsAlt, panel.fileName, panel.bouquet))
        panel.rows.push_back(ListRow(set.cdsAlt[i]));
}

// The current row wins if it is selected, otherwise firstSelected decides. With rows 2, 5 and 9
// selected, a current row 5 is returned, while a current row 7 is passed over. The binary search
// needs the selection in ascending order.
std::optional<size_t> SelectedEntry(const ShownBouquet& shown) {
    if (auto cur = shown.currentRow();
        cur && std::binary_search(shown.selection().begin(), shown.selection().end(), *cur))
        return cur;
    return shown.firstSelected();
}

}  // namespace

bool EntryHasAlternatives(const FileSet& set, const ShownBouquet& shown, const DetRow& row) {
    // The test for an empty file name also keeps a plain entry from matching a member row whose
    // file name is empty.
    if (set.SettingsVersion != 4 || row.AltFilename.empty()) return false;
    for (size_t i : set.cdsAlt.withKey(row.key())) {
        const AltRow& m = set.cdsAlt[i];
        if (m.altDescr == row.caption() && m.altBName == shown.DetName() && m.altFileName == row.AltFilename)
            return true;
    }
    return false;
}

std::vector<size_t> GroupMembers(const AltTable& alt, const std::string& fileName,
                                 const std::string& bouquet) {
    // These are indexes into the table, so use them before any row is erased.
    std::vector<size_t> out;
    for (size_t i = 0; i < alt.size(); ++i) {
        if (alt[i].altFileName == fileName && alt[i].altBName == bouquet) out.push_back(i);
    }
    std::stable_sort(out.begin(), out.end(),
                     [&](size_t a, size_t b) { return alt[a].altSeqNr < alt[b].altSeqNr; });
    return out;
}

void ShowAlternativesOfSelection(ListsContext& c, AlternativesPanel& panel) {
    const std::optional<size_t> at = SelectedEntry(c.shown);
    // Hiding resets the whole panel, so a drop, move or delete that follows finds it invisible and
    // does nothing.
    if (!at || !EntryHasAlternatives(c.set, c.shown, c.shown.row(*at))) {
        panel.hide();
        return;
    }
    Fill(c.set, panel, c.shown.row(*at), c.shown.DetName());
}

bool AddAlternatives(ListsContext& c, AlternativesPanel& panel) {
    ShownBouquet& shown = c.shown;
    // The demand for exactly one selected row is what makes the unchecked dereference of
    // firstSelected below valid.
    if (c.set.SettingsVersion != 4 || !shown.shown() || shown.selectedCount() != 1) return false;
    const size_t at = *shown.firstSelected();
    const DetRow& entry = shown.row(at);
    if (entry.typeText == "Data") {
        c.ui.message(BoxKind::Error,
                     c.ui.tr("Alternatives for type Data are not allowed, type must be TV or Radio.~Please, "
                             "define correct service types in advanced options."));
        return false;
    }
    if (entry.T == kEntryRenamed) {
        c.ui.message(BoxKind::Error,
                     c.ui.tr("Alternatives for renamed services are not allowed.~Please, rename "
                             "service first to its real name."));
        return false;
    }
    // These cases are refused without a box. An entry that already has a group is among them, so
    // repeating the command does not give it a second file.
    if (shown.isProvider() || entry.T != kEntryService || EntryHasAlternatives(c.set, shown, entry))
        return false;

    const std::string extension = shown.kind() == BouquetKind::Radio ? "radio" : "tv";
    // The name is chosen against the names in cdsAlt, so the new group cannot run into an existing
    // one. A TV entry "Film 24" gets "alternatives.film_24.tv", or "alternatives.film_24_0.tv" if
    // that is taken.
    const std::string file = NewAlternativesFileName(c.set.cdsAlt, entry.caption(), extension);
    // Starting from a fresh panel drops the rows and selection of whichever group was shown
    // before.
    panel = AlternativesPanel{};
    panel.visible = true;
    panel.caption = entry.caption();
    panel.fileName = file;
    panel.bouquet = shown.DetName();
    panel.owner = entry.key();

    // The entry's service, selected in the services list when the list shows it.
    const long s = entry.AceNr != 0 ? c.set.cdsSERV.findByAceNr(entry.AceNr) : -1;
    if (s >= 0) {
        if (auto row = c.services.rowOfAceNr(entry.AceNr)) c.services.select(*row);
    }
    if (FindMember(c.set.cdsAlt, panel, entry.key(), entry.caption()) < 0) {
        AltRow primary;
        if (s >= 0) {
            primary = Member(c.set.cdsSERV[static_cast<size_t>(s)], panel, entry.caption());
        } else {
            // An entry whose service the database lacks keeps its own texts.
            primary.altServType = entry.ServType;
            primary.altSID = entry.SID;
            primary.altTSID = entry.TSID;
            primary.altNID = entry.NID;
            primary.altUniq = entry.Uniq;
            primary.altFileName = file;
            primary.altName = entry.caption();
            primary.altTypeTxt = entry.typeText;
            primary.altDescr = entry.caption();
            primary.altDescrOrg = entry.caption();
            primary.altBName = panel.bouquet;
        }
        // The owner is the entry's caption, so the entry finds its group (as the save does).
        primary.altDescr = entry.caption();
        primary.altSeqNr = 0;
        c.set.cdsAlt.append(std::move(primary));
    }
    for (size_t i : GroupMembers(c.set.cdsAlt, file, panel.bouquet))
        panel.rows.push_back(ListRow(c.set.cdsAlt[i]));
    // The file name on the entry completes the link: EntryHasAlternatives needs it as well as the
    // member row appended above. It is written to the shown rows, hence markChanged.
    shown.mutableRow(at).AltFilename = file;
    shown.markChanged();
    c.hooks.shownBouquetChanged();
    c.hooks.repaintServices();
    c.hooks.updateCounters();
    return true;
}

bool AlternativesAccepts(const AlternativesPanel& panel, DragSource source) {
    return panel.visible && (source == DragSource::Serv || source == DragSource::Alt);
}

int DropServicesOnAlternatives(ListsContext& c, AlternativesPanel& panel, std::optional<size_t> dropRow) {
    if (!panel.visible || panel.fileName.empty()) return 0;
    // A missing drop row, or one past the end, means append.
    size_t pos = dropRow && *dropRow < panel.rows.size() ? *dropRow : panel.rows.size();
    // The set grows with each service added, so a service that occurs twice in the selection is
    // refused the second time.
    std::unordered_set<ServiceKey, ServiceKeyHash> inGroup;
    for (const AltListRow& r : panel.rows)
        inGroup.insert(r.key());
    // New members copy the owner text of the members already there, so that one owner holds for
    // the group. The caption serves when the list is empty.
    const std::string owner = panel.rows.empty() ? panel.caption : panel.rows.front().owner;
    std::vector<size_t> added;
    for (size_t v : c.services.selection()) {
        const ServiceRow& s = c.services.service(v);
        if (inGroup.count(s.key()) != 0) {
            c.ui.message(BoxKind::Warning, c.ui.tr("Service % already exists in alternatives of %.",
                                                   {s.servCleanName, panel.caption}));
            continue;
        }
        AltRow m = Member(s, panel, owner);
        // The list row is built before the next line moves m into the table.
        panel.rows.insert(panel.rows.begin() + static_cast<long>(pos), ListRow(m));
        c.set.cdsAlt.append(std::move(m));
        inGroup.insert(s.key());
        c.ui.logTr('i', "Service % added to alternatives of %", {s.servCleanName, panel.caption});
        // Stepping on after each insert keeps the dropped services in their order and the list of
        // added rows ascending. Three services dropped on row 1 take rows 1, 2 and 3, and the
        // former row 1 becomes row 4.
        added.push_back(pos++);
    }
    c.services.clearSelection();
    if (!added.empty()) {
        // An insert shifts the members behind it and the new ones have no number yet, so the whole
        // group is numbered again.
        Renumber(c.set.cdsAlt, panel);
        panel.selected = added;
        c.hooks.setChanged();
    }
    c.hooks.repaintServices();
    c.hooks.shownBouquetChanged();
    c.hooks.updateCounters();
    return static_cast<int>(added.size());
}

bool MoveWithinAlternatives(ListsContext& c, AlternativesPanel& panel, std::optional<size_t> dropRow) {
    if (!panel.visible || panel.selected.empty()) return false;
    const size_t size = panel.rows.size();
    const size_t target = dropRow && *dropRow < size ? *dropRow : size;
    bool moved = false;
    // For each new place, order gives the old index: 2, 0, 1 brings the third row to the front.
    const std::vector<size_t> order = MovedOrder(size, panel.selected, target, &moved);
    // Cleared even when nothing moved; after a move the old indexes would point at other members.
    panel.selected.clear();
    if (moved) {
        std::vector<AltListRow> rows;
        rows.reserve(size);
        // Rows are moved out of the old list, so order must name each old index exactly once.
        for (size_t old : order)
            rows.push_back(std::move(panel.rows[old]));
        panel.rows = std::move(rows);
        Renumber(c.set.cdsAlt, panel);
        c.hooks.setChanged();
    }
    c.hooks.shownBouquetChanged();
    c.hooks.updateCounters();
    return moved;
}

int DeleteAlternatives(ListsContext& c, AlternativesPanel& panel) {
    if (!panel.visible || panel.selected.empty()) return 0;
    const size_t selectedCount = panel.selected.size();
    if (c.ui.ask(BoxKind::Question,
                 c.ui.tr("Are you sure you want to delete % alternatives from this list?",
                         {std::to_string(selectedCount)}),
                 Buttons::YesNo) != Answer::Yes)
        return 0;
    const bool progress = selectedCount > 1;
    if (progress) {
        c.ui.showWait(WaitCommand::Init, 0, static_cast<int>(selectedCount), 0);
        c.ui.processEvents();
    }
    // Both captions are copied now, because the rows get erased and hiding the panel empties its
    // caption, while the messages at the end still need them.
    const std::string firstCaption = panel.rows[panel.selected.front()].name;
    const std::string entryCaption = panel.caption;
    // Flags run parallel to the rows. When a row is erased its flag goes too, so the remaining
    // marks stay on the right rows without any index correction.
    std::vector<bool> selected(panel.rows.size(), false);
    for (size_t s : panel.selected)
        if (s < selected.size()) selected[s] = true;
    panel.selected.clear();

    int count = 0;
    bool keptPrimary = false;
    // Each pass takes the first marked row and either unmarks it, erases it or leaves the loop, so
    // the marks run out.
    for (;;) {
        auto first = std::find(selected.begin(), selected.end(), true);
        if (first == selected.end()) break;
        const auto i = static_cast<size_t>(first - selected.begin());
        // Worked out again on each pass: true while every row still in the list is marked. With
        // three rows all marked, the primary goes with the rest. With the primary and one other
        // marked, the primary is unmarked and just the other goes.
        const bool all =
            std::count(selected.begin(), selected.end(), true) == static_cast<long>(selected.size());
        const AltListRow& r = panel.rows[i];
        if (!all && panel.rows.size() > 1 && r.key() == panel.owner) {
            selected[i] = false;
            keptPrimary = true;
            continue;
        }
        const long m = FindMember(c.set.cdsAlt, panel, r.key(), r.owner);
        // A list row without a table row ends the run. The wait display is freed before the box
        // opens, earlier deletions still count as a change, and the marks left over become the
        // selection again.
        if (m < 0) {
            const std::string text =
                c.ui.tr("Delete alternatives: % from list % not found ....", {r.name, entryCaption});
            c.ui.log('e', text);
            if (progress) c.ui.showWait(WaitCommand::Free, 0, 0, 0);
            c.hooks.updateCounters();
            c.ui.message(BoxKind::Info, text);
            if (count > 0) c.hooks.setChanged();
            for (size_t k = 0; k < selected.size(); ++k)
                if (selected[k]) panel.selected.push_back(k);
            return count;
        }
        // Logged while r still refers to a live row; the erase from panel.rows below ends that.
        c.ui.logTr('i', "Alternative % deleted from list %", {r.name, entryCaption});
        // A group holds a service once (drops refuse duplicates, the reader keeps the first).
        const ServiceKey key = r.key();
        const std::string owner = r.owner;
        c.set.cdsAlt.eraseIf([&](const AltRow& a) {
            return a.key() == key && a.altDescr == owner && a.altBName == panel.bouquet &&
                   a.altFileName == panel.fileName;
        });
        panel.rows.erase(panel.rows.begin() + static_cast<long>(i));
        selected.erase(selected.begin() + static_cast<long>(i));
        ++count;
        if (progress) c.ui.showWait(WaitCommand::Pos, 0, 0, count);
        if (panel.rows.empty()) {
            // The group is gone: its entry is a plain entry again.
            ShownBouquet& shown = c.shown;
            // The search does not stop at the first hit, so if the same entry stands in the
            // bouquet twice, both rows lose the file name.
            for (size_t k = 0; k < shown.size(); ++k) {
                const DetRow& e = shown.row(k);
                if (e.AltFilename == panel.fileName && e.key() == panel.owner &&
                    e.caption() == entryCaption) {
                    shown.mutableRow(k).AltFilename.clear();
                    shown.markChanged();
                }
            }
            // Hiding empties the file name and owner that the loop above compares, so it has to
            // come after it.
            panel.hide();
            c.hooks.shownBouquetChanged();
            break;
        }
    }
    if (progress) c.ui.showWait(WaitCommand::Free, 0, 0, 0);
    c.hooks.updateCounters();
    if (selectedCount == 1 && c.options.ShowResultMsg && !keptPrimary)
        c.ui.message(BoxKind::Info, c.ui.tr("Entry % deleted", {firstCaption}));
    // Reports what was really deleted: the primary and two others marked in a group of four gives
    // 2, followed by the notice about the primary.
    if (selectedCount > 1) c.ui.message(BoxKind::Info, c.ui.tr("% entries deleted", {std::to_string(count)}));
    if (keptPrimary)
        c.ui.message(BoxKind::Info,
                     c.ui.tr("Primary service was not removed, because there are still~some other "
                             "alternatives added for service %.",
                             {entryCaption}));
    c.hooks.setChanged();
    return count;
}

}  // namespace kestrova
