/*
 * Holds two bulk operations on the bouquet tree. One removes the bouquets of the current kind that
 * have an exact number of entries; the other splits provider bouquets by satellite position into
 * bouquets with a position prefix. Both first store the shown rows, because counting and moving
 * work on the entry tables. Tree nodes and table rows are tied by the set number, so each
 * operation changes both before it calls the hooks.
 */
#include "BouquetCleanUp.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "NewBouquet.h"
#include "Numbers.h"
#include "ProviderNotice.h"
#include "ServiceColumns.h"
#include "TextUtil.h"

namespace kestrova {

namespace {

// A progress update goes out once per this many bouquets or rows.
constexpr size_t kProgressStep = 256;

// The size question, asked again until the answer is a whole number; none when cancelled.
std::optional<int> AskBouquetSize(UiPort& ui) {
    // Declared outside the loop, so the next question starts from the text that was rejected.
    std::string value = "1";
    for (;;) {
        if (!ui.inputBox(ui.tr("Remove bouquets with only x services"),
                         ui.tr("Enter the number of services to look for"), value))
            return std::nullopt;
        const std::string_view text = Trim(value);
        if (!text.empty() && StrIsNumeric(text, false)) {
            // Digits alone are not enough: a number above INT32_MAX gives no value here and the
            // question is asked again.
            if (std::optional<int32_t> n = ParseDecInRange(text, 0, INT32_MAX)) return *n;
        }
    }
}

void ShowFirstTvBouquet(ListsContext& c) {
    BouquetRoot& tv = c.set.tree.tv();
    if (tv.empty()) return;
    c.tree.selectOnly(TreeItem{BouquetKind::TV, &tv.child(0)});
    c.hooks.treeSelectionChanged();
}

}  // namespace

int RemoveBouquetsBySize(ListsContext& c, CleanUpSize size) {
    // Stays 0 unless a count is asked for, and then the empty bouquets are the ones removed. A
    // result of -1 means nothing was attempted: the question was cancelled or the tree had no
    // current item.
    int wanted = 0;
    if (size == CleanUpSize::AskForCount) {
        std::optional<int> answer = AskBouquetSize(c.ui);
        if (!answer) return -1;
        wanted = *answer;
    }
    const std::optional<TreeItem> current = c.tree.current();
    if (!current) return -1;
    const BouquetKind kind = current->kind;
    BouquetRoot& root = c.set.tree.root(kind);
    EntryTable& table = c.set.entries(kind);
    // Without this the count below would miss edits still held in the shown rows.
    if (c.shown.shown()) c.shown.StoreDetails(c.set);

    c.ui.showWait(WaitCommand::Init, 0, static_cast<int>(root.size()), 0);
    c.ui.processEvents();
    const std::string countText = std::to_string(wanted);
    std::unordered_set<int32_t> removedSets;
    bool showFirst = false;
    int removed = 0;
    // Going backwards, a removal does not shift the bouquets still to be visited.
    for (size_t i = root.size(); i-- > 0;) {
        if ((root.size() - i) % kProgressStep == 0)
            c.ui.showWait(WaitCommand::Pos, 0, 0, static_cast<int>(root.size() - i));
        // The last TV or radio bouquet stays even if its size matches; the provider list may
        // become empty.
        if (kind != BouquetKind::Provider && root.size() <= 1) break;
        BouquetNode& node = root.child(i);
        const int32_t number = node.data.Number;
        if (table.countOfSet(number) != static_cast<size_t>(wanted)) continue;
        if (c.shown.shows(kind, number)) {
            // The rows belong to a bouquet that is going away, so the shown copy is dropped with
            // it and another bouquet must be shown at the end.
            c.shown.discardRows();
            showFirst = true;
        }
        const TreeItem item{kind, &node};
        if (current == item) showFirst = true;
        // The item points at the node, so it leaves the selection before the node is removed. The
        // log line also reads the node's text while it exists.
        c.tree.removeFromSelection(item);
        c.ui.logTr('i', "Bouquet % with % services removed", {node.text, countText});
        removedSets.insert(number);
        root.remove(i);
        ++removed;
    }
    // The entries of all removed bouquets go in a single pass over the table.
    if (!removedSets.empty())
        table.eraseIf([&removedSets](const EntryRow& e) { return removedSets.count(e.SetNr) != 0; });
    c.ui.showWait(WaitCommand::Free, 0, 0, 0);

    if (removed > 0) {
        c.hooks.treeChanged();
        if (showFirst) ShowFirstTvBouquet(c);
        c.hooks.setChanged();
    }
    c.hooks.updateCounters();
    if (c.options.ShowResultMsg)
        c.ui.message(BoxKind::Info,
                     c.ui.tr("% Bouquets with % services deleted", {std::to_string(removed), countText}));
    return removed;
}

// A normalised position of 192 gives "E19.2", and -8 gives "0.8", padded to "00.8", so "W00.8".
// The fixed width makes the prefixes line up when bouquets are sorted by text. Position 0 counts
// as east.
std::string SatellitePrefix(int32_t pos) {
    const int32_t p = NormalPosition(pos);
    const int64_t tenths = std::llabs(static_cast<int64_t>(p));
    std::string digits;
    AppendDec(digits, tenths / 10);
    digits.push_back('.');
    AppendDec(digits, tenths % 10);
    // "%4.1n" with every blank of the padding made a "0".
    std::string out(1, p < 0 ? 'W' : 'E');
    if (digits.size() < 4) out.append(4 - digits.size(), '0');
    out += digits;
    return out;
}

PrefixResult PrefixBouquetsWithPosition(ListsContext& c) {
    FileSet& set = c.set;
    if (c.shown.shown()) {
        c.shown.StoreDetails(set);
        // A provider bouquet shown now may be split away; the first TV bouquet is shown at the end.
        if (c.shown.isProvider()) c.shown.clear();
    }
    // No return of this function lies between here and the matching call near the end, so the
    // toolbar does not stay disabled.
    c.ui.setToolbarEnabled(false);
    BouquetRoot& root = set.tree.providers();
    c.ui.showWait(WaitCommand::Init, 0, static_cast<int>(root.size()), 0);
    c.ui.processEvents();

    // With two bouquets of one name, emplace keeps the first, so that one receives the rows.
    std::map<std::string, int32_t> byName;
    std::map<int32_t, std::string> byNumber;
    for (size_t i = 0; i < root.size(); ++i) {
        byName.emplace(root.child(i).text, root.child(i).data.Number);
        byNumber.emplace(root.child(i).data.Number, root.child(i).text);
    }

    EntryTable& table = set.cdsFBQ;
    // Indexes are sorted and the table is left alone. Rows then reach the work table by bouquet
    // and sequence, so they keep their order within a new bouquet, and of two equal services the
    // earlier one survives.
    std::vector<size_t> order(table.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&table](size_t a, size_t b) {
        if (table[a].SetNr != table[b].SetNr) return table[a].SetNr < table[b].SetNr;
        return table[a].SeqNr < table[b].SeqNr;
    });
    c.ui.showWait(WaitCommand::Init, 0, static_cast<int>(table.size()), 0);

    // The work table: the new provider rows, a row dropped when its bouquet already holds the
    // identity (the table's own key index tells).
    EntryTable work;
    work.reserve(table.size());
    std::unordered_set<int32_t> processed;
    PrefixResult result;
    bool limitReached = false;
    bool nodesAdded = false;
    size_t movedRows = 0;
    // The table is replaced by the work table, so rows are moved there, not copied.
    auto take = [&](EntryRow& row, int32_t setNr) {
        if (work.find(setNr, row.key()) >= 0) return;
        // Set before the append, because the duplicate test looks rows up by their new set number.
        row.SetNr = setNr;
        work.append(std::move(row));
    };
    // The bouquet each (old bouquet, position) goes to; none when it cannot be made.
    std::unordered_map<uint64_t, std::optional<int32_t>> targets;
    auto targetFor = [&](int32_t setNr, int32_t pos) -> std::optional<int32_t> {
        // The set number fills the upper half and the position the lower. The cast to 32 bits
        // unsigned stops a negative position from spilling over: set 3 with -8 gives
        // 0x00000003FFFFFFF8.
        const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(setNr)) << 32) |
                             static_cast<uint32_t>(NormalPosition(pos));
        // A failed attempt is remembered as well, so an overlong name is logged once per bouquet
        // and position, not once per row.
        if (auto it = targets.find(key); it != targets.end()) return it->second;
        auto named = byNumber.find(setNr);
        const std::string prefix = SatellitePrefix(pos) + " ";
        // Both branches yield a temporary whose life the reference extends, so oldName is a copy
        // and does not depend on the map.
        const std::string& oldName = named == byNumber.end() ? std::string() : named->second;
        const std::string name = prefix + oldName;
        std::optional<int32_t> target;
        if (oldName.starts_with(prefix)) {
            // Already split (a saved split read back from "bouquets"): the row stays.
            target = setNr;
        } else if (auto it = byName.find(name); it != byName.end()) {
            target = it->second;
        } else if (name.size() > BouquetTreeEditor::kMaxProviderNameBytes) {
            c.ui.logTr('w', "Prefixing bouquet names: bouquet % cannot be made, the name is too long",
                       {name});
        } else if (!limitReached) {
            if (std::optional<TListData> data = NewBouquet(set, BouquetKind::Provider, c.ui)) {
                root.add(name, *data);
                nodesAdded = true;
                // Entered at once, so another old bouquet with the same name and position joins
                // this one.
                byName.emplace(name, data->Number);
                byNumber.emplace(data->Number, name);
                ++result.prefixed;
                c.ui.logTr('i', "Prefixing bouquet names: bouquet % created", {name});
                target = data->Number;
            } else {
                // After one failure no further bouquet is requested. Rows can still go to bouquets
                // that already exist; the others stay where they are.
                limitReached = true;
            }
        }
        targets.emplace(key, target);
        return target;
    };

    const bool anyScanMade =
        std::any_of(table.rows().begin(), table.rows().end(), [](const EntryRow& e) { return e.SetNr >= 0; });
    size_t done = 0;
    int32_t lastProcessed = 0;
    for (size_t p : order) {
        if (!anyScanMade) break;
        if (++done % kProgressStep == 0) c.ui.showWait(WaitCommand::Pos, 0, 0, static_cast<int>(done));
        EntryRow& row = table.mutableRow(p);
        // Rows with a negative set number pass through unchanged and do not mark their set as
        // processed.
        if (row.SetNr < 0) {
            take(row, row.SetNr);
            continue;
        }
        // Rows come sorted by set number, so comparing with the last one saves an insert for each
        // further row of a bouquet.
        if (processed.empty() || lastProcessed != row.SetNr) processed.insert(row.SetNr);
        lastProcessed = row.SetNr;
        const ServiceRow* service = set.cdsSERV.get(row.key());
        // The position is known only through the service; a row whose service is not in the table
        // stays in its bouquet and counts as kept.
        const std::optional<int32_t> target = service ? targetFor(row.SetNr, service->servPos) : std::nullopt;
        if (!target) {
            take(row, row.SetNr);
            ++result.kept;
            continue;
        }
        if (*target != row.SetNr) ++movedRows;
        take(row, *target);
    }

    const bool moved = movedRows > 0;
    if (!processed.empty()) {
        // By now each row has been through take, so the work table is complete. When no row was
        // processed the loop took none, and the old table must stay.
        table = std::move(work);
        // The split bouquets are empty now, unless rows had to stay or others were moved in.
        c.tree.clearSelection();
        // Only bouquets that had rows before are candidates, so one that was already empty is left
        // in the tree. The test reads the new table, because table was replaced above.
        for (size_t i = root.size(); i-- > 0;) {
            const int32_t number = root.child(i).data.Number;
            if (processed.count(number) != 0 && !table.hasSet(number)) root.remove(i);
        }
        nodesAdded = true;
    }
    if (nodesAdded) {
        root.sortByText();
        c.hooks.treeChanged();
    }
    result.entries = table.size();
    // Only rows that changed bouquet count as a change; a second run over bouquets already split
    // finds each prefix in place and moves nothing.
    if (moved) c.hooks.setChanged();
    c.hooks.updateCounters();
    ShowFirstTvBouquet(c);
    c.ui.showWait(WaitCommand::Free, 0, 0, 0);
    c.ui.setToolbarEnabled(true);
    if (moved) NoteProviderBouquetsNotSaved(set, c.ui);

    const std::string entries = std::to_string(result.entries);
    const std::string prefixed = std::to_string(result.prefixed);
    if (c.options.ShowResultMsg)
        c.ui.message(
            BoxKind::Info,
            c.ui.tr("% bouquet entries read.~% bouquetnames prefixed with satellite position.~~(Only "
                    "(not empty) bouquets created via an original Dreambox transponderscan are "
                    "processed by this function.)",
                    {entries, prefixed}));
    c.ui.logTr(
        'i',
        "Prefixing bouquetnames: % bouquet entries read,% bouquetnames prefixed with satellite position.",
        {entries, prefixed});
    c.ui.logTr(
        'i',
        "-- (Only (not empty) bouquets created via an original Dreambox transponderscan are processed by "
        "this function.)");
    return result;
}

}  // namespace kestrova
