/*
 * Carries out the drops of a drag between the lists, names drag sources, decides which targets
 * accept a drag and works out how far a list scrolls near its edges. DropOnTree checks its target
 * and hands over to one function per source, while DropServicesOnContents and MoveWithinContents
 * handle drops on the contents list. A drop that adds entries either queues rows for the shown
 * bouquet or appends straight to the entry table, because the shown bouquet holds rows of its own
 * that are written to the table later. Hooks run after the data has changed, so the views read the
 * final state.
 */
#include "DragDrop.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

#include "BouquetRows.h"
#include "NewBouquet.h"

namespace kestrova {

namespace {

// Band heights and the scroll step are in pixels. The zone tests and the scroll amounts use the
// same constants, so starting the timer and scrolling agree on where a band begins.
constexpr int kDetTopBand = 25;
constexpr int kDetBottomBand = 15;
constexpr int kDetScrollPixels = 32;
constexpr int kTreeBand = 15;

using KeySet = std::unordered_set<ServiceKey, ServiceKeyHash>;

// Whether a service or entry is already in the target (unless duplicates are allowed): a row of
// the table, or one this drop has added already.
bool IsDuplicate(const ListsContext& c, const EntryTable& table, int32_t setNr, const ServiceKey& key,
                 const KeySet& added) {
    // Both places must be searched: rows queued for the shown bouquet are not in the table until
    // the drop ends, so only the added set catches a service that comes twice in one drop.
    if (c.fileOptions.AllowDuplicates) return false;
    return table.find(setNr, key) >= 0 || added.count(key) != 0;
}

// The shown bouquet's channel numbers after bouquets above it changed.
void RecountShown(ListsContext& c) {
    // Takes the count of services above the shown bouquet afresh, by its place in its root.
    // Provider bouquets are left out, and so is a shown bouquet that its root no longer finds.
    const std::optional<BouquetKind> kind = c.shown.kind();
    if (!kind || *kind == BouquetKind::Provider) return;
    long index = c.set.tree.root(*kind).findNumber(c.shown.DetSetNr());
    if (index < 0) return;
    c.shown.setServiceCount(ServiceCountAbove(c.set, *kind, static_cast<size_t>(index)));
    c.hooks.shownBouquetChanged();
}

// Drops the tree's current bouquet on the target. Within one kind the bouquet is moved; between
// kinds it is copied under a new number and the original stays. Returns 0 before any change when
// either node is missing from its root.
int DropBouquet(ListsContext& c, const TreeItem& target) {
    const std::optional<TreeItem> current = c.tree.current();
    if (!current || current->isRoot()) return 0;
    const TreeItem dragged = *current;
    if (dragged.kind == BouquetKind::Provider && target.kind == BouquetKind::Provider) return 0;
    BouquetRoot& from = c.set.tree.root(dragged.kind);
    BouquetRoot& to = c.set.tree.root(target.kind);
    const long fromIndex = from.indexOf(dragged.node);
    const long targetIndex = to.indexOf(target.node);
    if (fromIndex < 0 || targetIndex < 0) return 0;

    if (dragged.kind == target.kind) {
        // Just before the target: a bouquet from above lands one place higher once it left its place.
        const long place = fromIndex < targetIndex ? targetIndex - 1 : targetIndex;
        // Dropping the bouquet at 1 on the one at 4 passes place 3, since the target slides to 3
        // once the bouquet is taken out; dropping 4 on 1 passes 1. The order of bouquets decides
        // the channel numbers, hence the recount below.
        from.move(static_cast<size_t>(fromIndex), static_cast<size_t>(place));
        c.hooks.treeChanged();
        c.hooks.treeSelectionChanged();
        c.hooks.setChanged();
        RecountShown(c);
        c.hooks.updateCounters();
        return 1;
    }

    // A copy into another kind reads the dragged bouquet's rows: the shown one is stored first.
    if (c.shown.shown()) c.shown.StoreDetails(c.set);
    std::optional<TListData> data = NewBouquet(c.set, target.kind, c.ui);
    if (!data) return 0;
    data->Locked = dragged.node->data.Locked;
    const std::string text = dragged.node->text;
    const int32_t source = dragged.node->data.Number;
    // The node reference is used again after the sort, when the copy is selected, so sorting must
    // leave nodes at their addresses.
    BouquetNode& node = to.insert(static_cast<size_t>(targetIndex), text, *data);
    if (target.kind == BouquetKind::Provider) to.sortByText();

    const EntryTable& sourceTable = c.set.entries(dragged.kind);
    EntryTable& targetTable = c.set.entries(target.kind);
    const std::vector<size_t> rows = sourceTable.rowsOfSet(source);
    targetTable.reserve(targetTable.size() + rows.size());
    for (size_t p : rows) {
        EntryRow e = sourceTable[p];
        // Entries with a text of their own (markers, own names, streams) never enter provider bouquets.
        if (target.kind == BouquetKind::Provider && !e.Descr.empty()) continue;
        // Only the set number changes. SeqNr stays as in the source, so entries skipped for a
        // provider bouquet leave gaps in the numbers.
        e.SetNr = data->Number;
        // The alternatives stay with the bouquet they belong to; stream addresses are the entries'.
        e.AltFilename.clear();
        targetTable.append(std::move(e));
    }

    const std::string message = c.ui.tr("Bouquet % copied from % to %", {text, from.text(), to.text()});
    c.ui.log('i', message);
    c.hooks.treeChanged();
    c.tree.selectOnly(TreeItem{target.kind, &node});
    c.hooks.treeSelectionChanged();
    if (c.options.ShowResultMsg) c.ui.message(BoxKind::Info, message);
    c.hooks.setChanged();
    c.hooks.updateCounters();
    return 1;
}

// Rows appended to a bouquet that is not shown, after its own rows.
class TableAppend {
  public:
    // The next free sequence number is looked up once and then counted on, so nothing else may add
    // rows to this set while the object is in use.
    TableAppend(EntryTable& table, int32_t setNr)
        : table_(table), setNr_(setNr), seq_(NextSeqNr(table, setNr)) {}
    // Overwrites whatever set and sequence number the caller filled in.
    void append(EntryRow e) {
        e.SetNr = setNr_;
        e.SeqNr = seq_++;
        table_.append(std::move(e));
    }

  private:
    EntryTable& table_;
    int32_t setNr_;
    int32_t seq_;
};

// Copies the selected rows of the shown bouquet into the target; the originals stay where they
// are. Rows with a second name are passed over without a question when the target is a provider
// bouquet, and duplicates are left out whatever the question returns. Neither is counted.
int DropEntries(ListsContext& c, const TreeItem& target) {
    const int32_t setNr = target.node->data.Number;
    const std::string& bouquet = target.node->text;
    EntryTable& table = c.set.entries(target.kind);
    const bool toShown = c.shown.shows(target.kind, setNr);
    TableAppend append(table, setNr);
    DuplicateQuestion duplicates(c.ui);
    KeySet added;
    std::vector<DetRow> rows;
    int count = 0;
    const std::vector<size_t> selection = c.shown.selection();
    for (size_t i : selection) {
        // This refers to a row inside the shown bouquet. It stays valid because new rows are
        // collected first and inserted only after the loop.
        const DetRow& r = c.shown.row(i);
        if (target.kind == BouquetKind::Provider && !r.secondName().empty()) continue;
        // Markers and streams carry no service, so they are no duplicates (as when a file is read).
        const bool service = !r.isMarker() && r.T != kEntryStream && r.T != kEntryStream4097;
        if (service && IsDuplicate(c, table, setNr, r.key(), added)) {
            duplicates.ask(r.caption(), bouquet);
            continue;
        }
        if (service) added.insert(r.key());
        EntryRow e = r.toEntry(0, setNr);
        e.AltFilename.clear();
        if (toShown) {
            // Onto the shown bouquet itself: the copies join its rows, so its next store keeps them.
            DetRow copy = r;
            copy.AltFilename.clear();
            rows.push_back(std::move(copy));
        } else {
            append.append(std::move(e));
        }
        c.ui.logTr('i', "Service % added to Bouquet %", {r.caption(), bouquet});
        ++count;
    }
    c.shown.clearSelection();
    // The copies go after the last row, whereas DropServices puts its rows at the top.
    if (!rows.empty()) c.shown.insertRows(c.set, c.shown.size(), std::move(rows));
    if (count > 0) {
        c.hooks.setChanged();
        // More entries in another bouquet of the same kind can shift the numbers of the shown one.
        // When the target is the shown bouquet, nothing above it has changed.
        if (!toShown && c.shown.kind() == target.kind) RecountShown(c);
    }
    c.hooks.shownBouquetChanged();
    c.hooks.updateCounters();
    if (c.options.ShowResultMsg)
        c.ui.message(BoxKind::Info,
                     c.ui.tr("% Services added to Bouquet %", {std::to_string(count), bouquet}));
    return count;
}

// Turns the selected services into entries of the target. For the shown bouquet they are collected
// and inserted in one step; for any other they go to the table one by one, behind its existing
// rows.
int DropServices(ListsContext& c, const TreeItem& target) {
    const int32_t setNr = target.node->data.Number;
    const std::string& bouquet = target.node->text;
    EntryTable& table = c.set.entries(target.kind);
    const bool toShown = c.shown.shows(target.kind, setNr);
    TableAppend append(table, setNr);
    DuplicateQuestion duplicates(c.ui);
    // Built once for the whole drop, since each new row asks it for its lock state.
    const EntryLocks locks(c.set);
    KeySet added;
    std::vector<DetRow> rows;
    int count = 0;
    for (size_t v : c.services.selection()) {
        const ServiceRow& s = c.services.service(v);
        if (IsDuplicate(c, table, setNr, s.key(), added)) {
            duplicates.ask(s.servCleanName, bouquet);
            continue;
        }
        added.insert(s.key());
        // The size of rows numbers the queued entries 0, 1, 2 and so on. For a bouquet that is not
        // shown, rows stays empty and append replaces the 0.
        EntryRow e = ServiceEntry(s, setNr, static_cast<int32_t>(rows.size()));
        if (toShown) {
            // The dropped services come first, in the order of the services list.
            rows.push_back(MakeDetRow(c.set, e, c.fileOptions, locks));
            c.ui.logTr('i', "Service % added to Bouquet %", {s.servCleanName, bouquet});
        } else {
            append.append(std::move(e));
        }
        ++count;
    }
    c.services.clearSelection();
    if (!rows.empty()) c.shown.insertRows(c.set, 0, std::move(rows));
    if (count > 0) {
        c.hooks.setChanged();
        if (!toShown && c.shown.kind() == target.kind) RecountShown(c);
    }
    c.hooks.repaintServices();
    c.hooks.updateCounters();
    if (c.options.ShowResultMsg)
        c.ui.message(BoxKind::Info,
                     c.ui.tr("% Services added to Bouquet %", {std::to_string(count), bouquet}));
    return count;
}

}  // namespace

const char* DragSourceName(DragSource source) {
    switch (source) {
        case DragSource::Serv:
            return "Serv";
        case DragSource::Det:
            return "Det";
        case DragSource::Alt:
            return "Alt";
        case DragSource::Bouq:
            return "Bouq";
    }
    return "";
}

// Compares with the names DragSourceName returns, so the spellings exist in one place. The match
// is exact, including case, and a new source has to be added to this list as well as to the
// switch.
std::optional<DragSource> ParseDragSource(std::string_view name) {
    for (DragSource s : {DragSource::Serv, DragSource::Det, DragSource::Alt, DragSource::Bouq}) {
        if (name == DragSourceName(s)) return s;
    }
    return std::nullopt;
}

bool ContentsAccepts(const ShownBouquet& shown, DragSource source) {
    return shown.shown() && (source == DragSource::Serv || source == DragSource::Det);
}

// The dragged item matters only for a bouquet drag; the other sources need just a bouquet under
// the pointer.
bool TreeAccepts(DragSource source, const std::optional<TreeItem>& target,
                 const std::optional<TreeItem>& dragged) {
    if (!target || target->isRoot()) return false;
    if (source != DragSource::Bouq) return true;
    if (!dragged || dragged->isRoot()) return false;
    return !(target->kind == BouquetKind::Provider && dragged->kind == BouquetKind::Provider);
}

// With a height of 300 the zone covers y below 25 and y above 285.
bool ContentsScrollZone(int y, int height) {
    return y < kDetTopBand || y > height - kDetBottomBand;
}

// With a height of 300, y = 10 gives -32 and y = 290 gives 32. A pointer outside the list, or
// exactly on y = 0, gives 0 even though ContentsScrollZone accepts it. In a list so low that the
// bands overlap, the upper one wins.
int ContentsScrollPixels(int x, int y, int width, int height) {
    if (x < 0 || x >= width) return 0;
    if (y > 0 && y < kDetTopBand) return -kDetScrollPixels;
    if (y > height - kDetBottomBand && y < height) return kDetScrollPixels;
    return 0;
}

bool TreeScrollZone(int y, int height) {
    return y < kTreeBand || y > height - kTreeBand;
}

// Speed grows towards the edge: with a height of 300, y = 10 gives -1, y = 5 gives -2 and y = 298,
// two pixels from the end, gives 4. A pointer above or below the tree scrolls at full speed, but
// one beside it does not scroll.
int TreeScrollLines(int x, int y, int width, int height) {
    if (x < 0 || x >= width) return 0;
    auto lines = [](int distance) { return distance < 3 ? 4 : distance < 7 ? 2 : 1; };
    if (y < kTreeBand) return -lines(y);
    if (y > height - kTreeBand) return lines(height - y);
    return 0;
}

// Works on two parallel lists, the old positions and their marks, and takes the first marked row
// until none is left. With five rows, selecting 3 and 4 and dropping at 1 gives 0, 3, 4, 1, 2;
// selecting 1 and 3 and dropping at 4 gives 0, 2, 1, 3, 4. Selected positions beyond count are
// ignored, and each pass removes one mark, so the loop ends.
std::vector<size_t> MovedOrder(size_t count, const std::vector<size_t>& selected, size_t target,
                               bool* moved) {
    std::vector<size_t> list(count);
    std::iota(list.begin(), list.end(), size_t{0});
    std::vector<char> marked(count, 0);
    for (size_t s : selected) {
        if (s < count) marked[s] = 1;
    }
    size_t t = std::min(target, count);
    bool any = false;
    for (;;) {
        auto first = std::find(marked.begin(), marked.end(), 1);
        if (first == marked.end()) break;
        size_t s = static_cast<size_t>(first - marked.begin());
        // The row at the drop place only loses its mark and t stays, so selected rows after it are
        // put before it: rows 1 and 2 of four dropped at 1 give 0, 2, 1, 3.
        if (s == t) {
            marked[s] = 0;
            continue;
        }
        // The row is put at t (a new, unselected row) and leaves its old place.
        const size_t value = list[s];
        list.insert(list.begin() + static_cast<long>(t), value);
        marked.insert(marked.begin() + static_cast<long>(t), 0);
        // An insertion above the old place has pushed that place down by one; without this step
        // the wrong row would be erased.
        if (t < s) ++s;
        list.erase(list.begin() + static_cast<long>(s));
        marked.erase(marked.begin() + static_cast<long>(s));
        // After a move upwards the drop row lies one lower, so t follows it and the next selected
        // row lands behind this one. After a move downwards, insertion and removal cancel out and
        // t already fits.
        if (s > t) ++t;
        any = true;
    }
    if (moved) *moved = any;
    return list;
}

// Builds rows for the selected services and inserts them together at the drop row. Duplicates are
// left out whatever the question returns.
int DropServicesOnContents(ListsContext& c, std::optional<size_t> dropRow) {
    if (!c.shown.shown()) return 0;
    const BouquetKind kind = *c.shown.kind();
    const int32_t setNr = c.shown.DetSetNr();
    const size_t size = c.shown.size();
    // No drop row, or one past the last row, means the end.
    const size_t pos = dropRow && *dropRow < size ? *dropRow : size;
    c.shown.clearSelection();
    EntryTable& table = c.set.entries(kind);
    DuplicateQuestion duplicates(c.ui);
    const EntryLocks locks(c.set);
    KeySet added;
    std::vector<DetRow> rows;
    for (size_t v : c.services.selection()) {
        const ServiceRow& s = c.services.service(v);
        if (IsDuplicate(c, table, setNr, s.key(), added)) {
            duplicates.ask(s.servCleanName, c.shown.DetName());
            continue;
        }
        added.insert(s.key());
        // The sequence number is a plain 0 here, as the place is given to insertRows instead.
        rows.push_back(MakeDetRow(c.set, ServiceEntry(s, setNr, 0), c.fileOptions, locks));
        c.ui.logTr('i', "Service % added to list %", {s.servCleanName, c.shown.DetName()});
    }
    c.services.clearSelection();
    // Taken before rows is moved away, because the selection, the message and the result still
    // need it.
    const size_t n = rows.size();
    if (n > 0) {
        c.shown.insertRows(c.set, pos, std::move(rows));
        std::vector<size_t> inserted(n);
        std::iota(inserted.begin(), inserted.end(), pos);
        // Three services dropped at 4 become rows 4, 5 and 6, which are selected with 6 passed as
        // the last of them.
        c.shown.selectRows(std::move(inserted), pos + n - 1);
    } else if (dropRow && *dropRow < size) {
        c.shown.selectRows({*dropRow}, *dropRow);
    }
    c.hooks.shownBouquetChanged();
    c.hooks.repaintServices();
    c.hooks.updateCounters();
    if (c.options.ShowResultMsg)
        c.ui.message(BoxKind::Info,
                     c.ui.tr("% Services added to Bouquet %", {std::to_string(n), c.shown.DetName()}));
    return static_cast<int>(n);
}

// The order is worked out on positions alone and handed to the bouquet as a whole. When no row
// would change place, the selection is cleared instead.
bool MoveWithinContents(ListsContext& c, std::optional<size_t> dropRow) {
    if (!c.shown.shown() || c.shown.selectedCount() == 0) return false;
    const size_t size = c.shown.size();
    const size_t target = dropRow && *dropRow < size ? *dropRow : size;
    bool moved = false;
    std::vector<size_t> order = MovedOrder(size, c.shown.selection(), target, &moved);
    if (moved)
        c.shown.reorder(order);
    else
        c.shown.clearSelection();
    c.hooks.shownBouquetChanged();
    c.hooks.updateCounters();
    return moved;
}

int DropOnTree(ListsContext& c, DragSource source, const TreeItem& target) {
    if (!c.tree.current() || target.isRoot()) return 0;
    // The drop functions read the node, so it must first be found among the bouquets of its root.
    if (c.set.tree.root(target.kind).indexOf(target.node) < 0) return 0;
    switch (source) {
        case DragSource::Bouq:
            return DropBouquet(c, target);
        case DragSource::Det:
            return DropEntries(c, target);
        case DragSource::Serv:
            return DropServices(c, target);
        // A drag from this source adds nothing to a bouquet; only the counters are refreshed.
        case DragSource::Alt:
            break;
    }
    c.hooks.updateCounters();
    return 0;
}

}  // namespace kestrova
