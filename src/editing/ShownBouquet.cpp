/*
 * Keeps one bouquet's rows in the form the details list shows them and writes them back to the
 * set's entry table. ShowDetails turns table entries into DetRows, adding the type text, position,
 * lock state and channel number; StoreDetails turns the rows back into entries and replaces the
 * stored ones. In between, sorting, reordering, replacing and eraseRows work on rows_ alone, while
 * insertRows and deleteSelected change the table at once as well. selected_ and current_ hold
 * indexes into rows_, and channel numbers follow from row position, which is why renumber runs
 * after rows have moved. Callers pass in the set, and it has to be the one the rows were shown
 * from.
 */
#include "ShownBouquet.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <numeric>
#include <unordered_map>

#include "NewBouquet.h"
#include "Parsing.h"
#include "ServiceView.h"
#include "TextUtil.h"

namespace kestrova {

namespace {

// Indexed by the value of DetCol, so the order here must match that enum. The four columns with a
// width above 0 are the ones listed in kDetVisible.
constexpr std::array<ColumnInfo, kDetColumnCount> kDetColumns{{
    {"Service", 160, Align::Left},
    {"Type", 40, Align::Center},
    {"Satpos", 46, Align::Center},
    {"SID", 0, Align::Left},
    {"TSID", 0, Align::Left},
    {"NID", 0, Align::Left},
    {"Type", 0, Align::Left},
    {"Namespace", 0, Align::Left},
    {"SetNr", 0, Align::Left},
    {"Descr", 0, Align::Left},
    {"Lock", 0, Align::Left},
    {"AceNr", 0, Align::Left},
    {"Kind", 0, Align::Left},
    {"Nr.", 38, Align::Center},
    {"AltFile", 0, Align::Left},
    {"StreamURL", 0, Align::Left},
}};

// Display order, which differs from the enum order: the channel number comes first although it is
// entry 13 of kDetColumns.
constexpr std::array<DetCol, 4> kDetVisible{DetCol::ChannelNr, DetCol::Service, DetCol::Type, DetCol::Satpos};

constexpr const char* kMarkerType = "----";
// Position texts that sort after the satellite positions.
constexpr double kTerrestrialSort = 8888;
constexpr double kCableSort = 9999;
constexpr double kIptvSort = 11111;
// Lies below the other sort values, so in an ascending sort rows without a usable number come
// first.
constexpr double kEmptySort = -9999;

// The sub-item of a row read as a number for sorting.
double SortNumber(const DetRow& r, int subItem, const ShownBouquet& shown, size_t index) {
    // subItem is the column's identity less one, so column 2 (position) arrives as 1 and column 3
    // (SID) as 2, and adding one again gives the DetCol that cellText needs.
    std::string text;
    if (subItem == 1) {
        if (r.satPos == "T") return kTerrestrialSort;
        if (r.satPos == "C") return kCableSort;
        if (r.satPos == "IPTV") return kIptvSort;
        text = r.satPos;
    } else {
        text = shown.cellText(index, static_cast<DetCol>(subItem + 1));
    }
    if (text.empty()) return kEmptySort;
    // Positions are written with a decimal point whatever the locale.
    double v = 0;
    // The whole text must be a number: "19.2" gives 19.2, while "19.2x" stops before the end and
    // counts as empty.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() && end == text.data() + text.size() ? v : kEmptySort;
}

}  // namespace

const ColumnInfo& DetColumnInfo(DetCol c) {
    return kDetColumns[static_cast<size_t>(c)];
}
const std::array<DetCol, 4>& DetVisibleColumns() {
    return kDetVisible;
}

// Position and set number come from the caller, not from the row, because the row's own SetNr may
// be out of date. The shown extras (type text, position, lock state, channel number) are left out,
// as MakeDetRow derives them again.
EntryRow DetRow::toEntry(int32_t seqNr, int32_t setNr) const {
    EntryRow e;
    e.SeqNr = seqNr;
    e.Name = Name;
    e.SID = SID;
    e.Uniq = Uniq;
    e.TSID = TSID;
    e.NID = NID;
    e.ServType = ServType;
    e.SetNr = setNr;
    e.Descr = Descr;
    e.AceNr = AceNr;
    e.T = T;
    e.AltFilename = AltFilename;
    e.StreamURL = StreamURL;
    e.RefType = RefType;
    e.RefFlags = RefFlags;
    e.RefPath = RefPath;
    return e;
}

// Takes the key order of cdsLock once, so that many entries can be tested against it. The set must
// outlive this object, and a new one is needed after cdsLock changes.
EntryLocks::EntryLocks(const FileSet& set) : set_(set) {
    if (set.cdsLock.size() != 0) byKey_ = set.cdsLock.indexOrder();
}

// AceNr 0 means the entry refers to no service. Such an entry, or one whose service is not found,
// can still be locked through cdsLock.
bool EntryLocks::locked(const EntryRow& e) const {
    const long s = e.AceNr != 0 ? set_.cdsSERV.findByAceNr(e.AceNr) : -1;
    return locked(e, s >= 0 ? &set_.cdsSERV[static_cast<size_t>(s)] : nullptr);
}

// The service's own flag decides first; only then is cdsLock searched for a row with the same key,
// reference type and stream URL. The caller must pass the service belonging to the entry, or null
// when there is none.
bool EntryLocks::locked(const EntryRow& e, const ServiceRow* service) const {
    if (service && service->servLock == 1) return true;
    if (byKey_.empty()) return false;
    const auto& rows = set_.cdsLock.rows();
    const ServiceKey key = e.key();
    // The binary search relies on byKey_ being ordered by the same key comparison. It finds the
    // first of several equal keys, and the loop below walks through the rest, since rows with one
    // key can differ in type or URL.
    auto it = std::lower_bound(byKey_.begin(), byKey_.end(), key,
                               [&](size_t i, const ServiceKey& k) { return rows[i].key() < k; });
    // An entry without a RefType gets a default: 4097 for kEntryStream4097 and 1 for other kinds,
    // kEntryStream included.
    const int32_t refType = e.RefType != 0 ? e.RefType : e.T == kEntryStream4097 ? 4097 : 1;
    for (; it != byKey_.end() && rows[*it].key() == key; ++it) {
        if (rows[*it].lockI1 == refType && rows[*it].lockString == e.StreamURL) return true;
    }
    return false;
}

DetRow MakeDetRow(const FileSet& set, const EntryRow& e, const FileSetOptions& options,
                  const EntryLocks& locks) {
    // Markers and fastscan entries skip the service lookup even if they carry an AceNr.
    const bool marker = e.T == kEntryMarker || e.T == kEntryFastscan;
    const long s = !marker && e.AceNr != 0 ? set.cdsSERV.findByAceNr(e.AceNr) : -1;
    return MakeDetRow(e, s >= 0 ? &set.cdsSERV[static_cast<size_t>(s)] : nullptr, options, locks);
}

// Does the work for an entry whose service is already looked up, sparing a second search. A null
// service is allowed: the position is then "IPTV" for the two stream kinds and empty for others.
DetRow MakeDetRow(const EntryRow& e, const ServiceRow* service, const FileSetOptions& options,
                  const EntryLocks& locks) {
    DetRow r;
    r.Name = e.Name;
    r.Descr = e.Descr;
    r.SID = e.SID;
    r.TSID = e.TSID;
    r.NID = e.NID;
    r.ServType = e.ServType;
    r.Uniq = e.Uniq;
    r.SetNr = e.SetNr;
    r.AceNr = e.AceNr;
    r.T = e.T;
    r.AltFilename = e.AltFilename;
    r.StreamURL = e.StreamURL;
    r.RefType = e.RefType;
    r.RefFlags = e.RefFlags;
    r.RefPath = e.RefPath;
    const bool marker = e.T == kEntryMarker || e.T == kEntryFastscan;
    r.typeText = marker ? kMarkerType : TrnsServType(e.ServType, options);
    if (!marker) {
        if (service) {
            // SortNumber compares against the exact texts "T", "C" and "IPTV", so a change to one
            // of them here must be made there too.
            switch (DeliveryOf(*service)) {
                case ServiceDelivery::Terrestrial:
                    r.satPos.push_back('T');
                    break;
                case ServiceDelivery::Cable:
                    r.satPos.push_back('C');
                    break;
                default:
                    r.satPos = FormatPosition(service->servPos);
                    break;
            }
        } else if (e.T == kEntryStream || e.T == kEntryStream4097) {
            r.satPos = "IPTV";
        }
    }
    // A marker's service is withheld, so only a matching cdsLock row can make a marker show as
    // locked.
    r.locked = locks.locked(e, marker ? nullptr : service);
    return r;
}

// Adds up the numbered entries of the bouquets before index, so that channel numbers run on from
// one bouquet to the next. With 10 and 5 numbered entries in the first two bouquets, index 2 gives
// 15 and the third starts at 16. Provider bouquets each start from 0, and an index past the end
// counts the whole root.
int ServiceCountAbove(const FileSet& set, BouquetKind kind, size_t index) {
    if (kind == BouquetKind::Provider) return 0;
    const BouquetRoot& root = set.tree.root(kind);
    const EntryTable& table = set.entries(kind);
    size_t count = 0;
    for (size_t i = 0; i < index && i < root.size(); ++i)
        count += table.numberedCount(root.child(i).data.Number);
    return static_cast<int>(count);
}

ShownBouquet::ShownBouquet(const FileSetOptions& fileOptions, const ListOptions& options, UiPort& ui,
                           EditorHooks& hooks)
    : fileOptions_(fileOptions), options_(options), ui_(ui), hooks_(hooks) {}

// Forgets the bouquet along with its rows. Edits held only in rows_ are lost, so StoreDetails has
// to come first if they are to be kept.
void ShownBouquet::clear() {
    kind_.reset();
    setNr_ = 0;
    name_.clear();
    fileName_.clear();
    serviceCount_ = 0;
    changed_ = false;
    panelCaption_.clear();
    resetRows();
    hooks_.shownBouquetChanged();
}

// Drops the rows but keeps kind_, setNr_ and the names. Since kind_ is still set, a StoreDetails
// call made next would store the bouquet with no entries.
void ShownBouquet::discardRows() {
    resetRows();
    changed_ = false;
    hooks_.shownBouquetChanged();
}

// The selection and the current row go together with the rows because they are indexes into them.
void ShownBouquet::resetRows() {
    rows_.clear();
    selected_.clear();
    current_.reset();
}

// The count is the number of numbered entries ahead of this bouquet; the first numbered row gets
// the count plus one. No hook is called here, so repainting is up to the caller.
void ShownBouquet::setServiceCount(int count) {
    serviceCount_ = count;
    renumber();
}

// changed_ concerns the shown bouquet and is cleared by StoreDetails, while the hook reports a
// change to the set as a whole.
void ShownBouquet::markChanged() {
    changed_ = true;
    hooks_.setChanged();
}

// Builds an EntryLocks for this single row. For many rows, share one and call MakeDetRow directly,
// as ShowDetails does.
DetRow ShownBouquet::makeRow(const FileSet& set, const EntryRow& entry) const {
    return MakeDetRow(set, entry, fileOptions_, EntryLocks(set));
}

// Replaces whatever was shown without storing it, so pending edits must be stored beforehand.
void ShownBouquet::ShowDetails(const FileSet& set, BouquetKind kind, int32_t setNr, std::string name,
                               std::string fileName, int serviceCount) {
    kind_ = kind;
    setNr_ = setNr;
    name_ = std::move(name);
    fileName_ = std::move(fileName);
    serviceCount_ = serviceCount;
    resetRows();
    panelCaption_ = ui_.tr(kind == BouquetKind::TV      ? "TV User Bouquet details"
                           : kind == BouquetKind::Radio ? "Radio User Bouquet details"
                                                        : "Bouquet details");
    const EntryTable& table = set.entries(kind);
    const std::vector<size_t> positions = table.rowsOfSet(setNr);
    const EntryLocks locks(set);
    rows_.reserve(positions.size());
    for (size_t p : positions)
        rows_.push_back(MakeDetRow(set, table[p], fileOptions_, locks));
    renumber();
    // Runs before the sort state is reset, so it uses the column and direction left over from the
    // bouquet shown before, or the name when none was chosen. The reset below then makes the first
    // column click on the new bouquet ascending.
    if (isOriginalProvider()) sortClick();
    hooks_.updateCounters();
    sortColumn_ = kNoSortColumn;
    sortDescending_ = false;
    changed_ = false;
    // Nothing the services list draws depends on the shown bouquet: repainting it here cost a
    // whole services page at every switch.
    hooks_.shownBouquetChanged();
}

// Takes name, file name and starting count from the tree. When the number is not in the tree it
// returns false and the bouquet shown so far stays untouched.
bool ShownBouquet::ShowDetails(const FileSet& set, BouquetKind kind, int32_t setNr) {
    const BouquetRoot& root = set.tree.root(kind);
    long i = root.findNumber(setNr);
    if (i < 0) return false;
    const BouquetNode& node = root.child(static_cast<size_t>(i));
    ShowDetails(set, kind, setNr, node.text, node.data.FileName,
                ServiceCountAbove(set, kind, static_cast<size_t>(i)));
    return true;
}

// Writes the rows back whether or not changed_ is set; only the renumbering of a provider bouquet
// depends on that flag.
void ShownBouquet::StoreDetails(FileSet& set) {
    if (!kind_) return;
    EntryTable& table = set.entries(*kind_);
    const int32_t old = setNr_;
    if (isOriginalProvider() && changed_) {
        // The entries under the old number go first, because the rows are stored below under the
        // new one. If NewBouquet yields nothing, setNr_ keeps the old number and the rows are
        // stored under that again.
        table.replaceSet(old, {});
        // A changed provider bouquet is no longer the one the receiver scanned.
        if (auto fresh = NewBouquet(set, BouquetKind::Provider, ui_)) {
            BouquetRoot& root = set.tree.providers();
            long node = root.findNumber(old);
            // The existing tree node is given the new number, so the bouquet keeps its place in
            // the tree and can still be found by setNr_.
            if (node >= 0) root.child(static_cast<size_t>(node)).data.Number = fresh->Number;
            setNr_ = fresh->Number;
            hooks_.treeChanged();
        }
    }
    std::vector<EntryRow> entries;
    entries.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) {
        rows_[i].SetNr = setNr_;
        // SeqNr is dealt out afresh from 0 in row order, which is how sorting and reordering reach
        // the table.
        entries.push_back(rows_[i].toEntry(static_cast<int32_t>(i), setNr_));
    }
    table.replaceSet(setNr_, std::move(entries));
    changed_ = false;
}

// Also feeds SortNumber, so a change to the text of a numeric column affects how that column
// sorts. An index out of range gives an empty text.
std::string ShownBouquet::cellText(size_t i, DetCol col) const {
    if (i >= rows_.size()) return {};
    const DetRow& r = rows_[i];
    switch (col) {
        case DetCol::Service:
            return r.caption();
        case DetCol::Type:
            return r.typeText;
        case DetCol::Satpos:
            return r.satPos;
        case DetCol::SID:
            return std::to_string(r.SID);
        case DetCol::TSID:
            return std::to_string(r.TSID);
        case DetCol::NID:
            return std::to_string(r.NID);
        case DetCol::ServType:
            return std::to_string(r.ServType);
        case DetCol::Namespace:
            return std::to_string(r.Uniq);
        case DetCol::SetNr:
            return std::to_string(r.SetNr);
        case DetCol::SecondName:
            return r.secondName();
        case DetCol::Lock:
            return r.locked ? "1" : "0";
        case DetCol::AceNr:
            return std::to_string(r.AceNr);
        case DetCol::Kind:
            return std::string(1, r.T);
        case DetCol::ChannelNr:
            return r.channelNr == 0 ? std::string() : std::to_string(r.channelNr);
        case DetCol::AltFile:
            return r.AltFilename;
        case DetCol::StreamURL:
            return r.StreamURL;
    }
    return {};
}

// Shade, font and mark are decided separately, so one row can show a lock, a kind and a missing
// service together. An index out of range gives the default style.
DetRowStyle ShownBouquet::rowStyle(size_t i, bool blackList, int settingsVersion) const {
    DetRowStyle st;
    if (i >= rows_.size()) return st;
    const DetRow& r = rows_[i];
    if (r.locked)
        st.shade = blackList ? RowShade::LockedBlacklist : RowShade::LockedWhitelist;
    else
        st.shade = i % 2 == 0 ? RowShade::Even : RowShade::Odd;
    // With settings version 4, alternatives take precedence over the colour of the entry's kind.
    if (settingsVersion == 4 && r.hasAlternatives()) {
        st.font = DetFont::Teal;
    } else {
        switch (r.T) {
            case kEntryMarker:
            case kEntryFastscan:
                st.font = DetFont::Red;
                break;
            case kEntryRenamed:
                st.font = DetFont::Green;
                break;
            case kEntryStream:
            case kEntryStream4097:
                st.font = DetFont::Olive;
                break;
            default:
                st.font = r.secondName().empty() ? DetFont::Black : DetFont::Blue;
                break;
        }
    }
    // A missing service wins over a bouquet reference when both hold.
    if (r.serviceMissing())
        st.mark = DetMark::Missing;
    else if (r.isBouquetReference())
        st.mark = DetMark::Bouquet;
    return st;
}

// Puts the rows into the table and into rows_ in one go. A pos past the end appends, and nothing
// happens when no bouquet is shown. The entries must be made before the insert below, which moves
// the rows' contents away.
void ShownBouquet::insertRows(FileSet& set, size_t pos, std::vector<DetRow> rows) {
    if (rows.empty()) return;
    if (!kind_) return;
    pos = std::min(pos, rows_.size());
    EntryTable& table = set.entries(*kind_);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].SetNr = setNr_;
        // The SeqNr of the rows behind pos is not shifted here. Two rows put at position 1 get 1
        // and 2, numbers that later rows may already have; StoreDetails deals them out again.
        table.append(rows[i].toEntry(static_cast<int32_t>(pos + i), setNr_));
    }
    // Keeps the same services selected: with two rows inserted at 2, a selection of 1 and 3
    // becomes 1 and 5.
    for (size_t& s : selected_) {
        if (s >= pos) s += rows.size();
    }
    rows_.insert(rows_.begin() + static_cast<long>(pos), std::make_move_iterator(rows.begin()),
                 std::make_move_iterator(rows.end()));
    renumber();
    markChanged();
    hooks_.updateCounters();
    hooks_.shownBouquetChanged();
}

// Only kEntryMarker goes without a number; fastscan entries do count. With serviceCount_ at 15, a
// service, a marker and a service get 16, 0 and 17, and cellText shows the 0 as blank.
void ShownBouquet::renumber() {
    int n = serviceCount_;
    for (DetRow& r : rows_)
        r.channelNr = r.T == kEntryMarker ? 0 : ++n;
}

// order[i] is the old index of the row that moves to place i. Only its length is checked, so the
// caller must pass a true permutation: a repeated index would pick up a row already moved from,
// and one out of range would read past the end.
void ShownBouquet::reorder(const std::vector<size_t>& order) {
    if (order.size() != rows_.size()) return;
    std::vector<DetRow> sorted;
    sorted.reserve(rows_.size());
    for (size_t old : order)
        sorted.push_back(std::move(rows_[old]));
    rows_ = std::move(sorted);
    selected_.clear();
    current_.reset();
    renumber();
    markChanged();
    hooks_.shownBouquetChanged();
}

// The table keeps the old entries until StoreDetails, which also gives the new rows their set
// number.
void ShownBouquet::replaceRows(std::vector<DetRow> rows) {
    rows_ = std::move(rows);
    selected_.clear();
    current_.reset();
    renumber();
    markChanged();
    hooks_.shownBouquetChanged();
}

std::optional<size_t> ShownBouquet::firstSelected() const {
    if (selected_.empty()) return std::nullopt;
    return selected_.front();
}

// Brings any list into the form the other methods count on: ascending, without repeats and within
// range. With 6 rows, {5, 2, 2, 9} becomes {2, 5}. current_ is left alone.
void ShownBouquet::setSelection(std::vector<size_t> rows) {
    std::erase_if(rows, [&](size_t r) { return r >= rows_.size(); });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    selected_ = std::move(rows);
}

// The current row only has to exist; it need not be one of the selected rows.
void ShownBouquet::selectRows(std::vector<size_t> rows, std::optional<size_t> current) {
    setSelection(std::move(rows));
    current_ = current && *current < rows_.size() ? current : std::nullopt;
}

// An index out of range leaves nothing selected and no current row.
void ShownBouquet::select(size_t i) {
    selected_.clear();
    current_.reset();
    if (i >= rows_.size()) return;
    selected_.push_back(i);
    current_ = i;
}

void ShownBouquet::selectAll() {
    selected_.resize(rows_.size());
    std::iota(selected_.begin(), selected_.end(), size_t{0});
}

// Sorts the rows and carries the selection along, but neither renumbers nor marks a change, which
// is left to the callers. Columns 0 and 1 compare as text without regard to case, the others as
// numbers.
void ShownBouquet::sortRows(int column, bool descending) {
    if (rows_.size() < 2) return;
    // The first comparison turns "none chosen" into the name column.
    if (column > 900) column = 0;
    if (sortColumn_ > 900) sortColumn_ = 0;
    std::vector<double> numbers;
    // The numbers are worked out once per row, since the comparison runs many times and cellText
    // builds a string at each call.
    if (column >= 2) {
        numbers.resize(rows_.size());
        for (size_t i = 0; i < rows_.size(); ++i)
            numbers[i] = SortNumber(rows_[i], column - 1, *this, i);
    }
    std::vector<size_t> perm(rows_.size());
    std::iota(perm.begin(), perm.end(), size_t{0});
    std::stable_sort(perm.begin(), perm.end(), [&](size_t a, size_t b) {
        int c;
        if (column == 0) {
            c = CompareNoCaseAscii(rows_[a].caption(), rows_[b].caption());
        } else if (column == 1) {
            c = CompareNoCaseAscii(rows_[a].typeText, rows_[b].typeText);
        } else {
            c = numbers[a] < numbers[b] ? -1 : numbers[a] > numbers[b] ? 1 : 0;
        }
        // Descending flips the test instead of reversing the result, so rows that compare equal
        // keep their previous order in both directions.
        return descending ? c > 0 : c < 0;
    });
    // Noted by old index, because perm[i] tells which old row lands at place i.
    std::vector<bool> wasSelected(rows_.size(), false);
    for (size_t s : selected_)
        wasSelected[s] = true;
    std::optional<size_t> current = current_;
    std::vector<DetRow> sorted;
    sorted.reserve(rows_.size());
    selected_.clear();
    current_.reset();
    for (size_t i = 0; i < perm.size(); ++i) {
        sorted.push_back(std::move(rows_[perm[i]]));
        if (wasSelected[perm[i]]) selected_.push_back(i);
        if (current && perm[i] == *current) current_ = i;
    }
    rows_ = std::move(sorted);
    // With a selection present, its topmost row becomes current, overriding the row followed in
    // the loop.
    if (!selected_.empty()) current_ = selected_.front();
}

// The channel number cannot be sorted by, as it is itself derived from the row order. Returns
// false when nothing was sorted, including when the user declines.
bool ShownBouquet::columnClick(DetCol col) {
    if (rows_.empty() || col == DetCol::ChannelNr) return false;
    if (options_.ConfirmSort &&
        ui_.ask(BoxKind::Question, ui_.tr("Are you sure you want to sort the services within this bouquet?"),
                Buttons::YesNo) != Answer::Yes)
        return false;
    const int column = static_cast<int>(col);  // name 0, type 1, position 2, then sub-item + 1
    // Clicking Service, Service and then Type sorts by name ascending, by name descending and by
    // type ascending.
    if (column == sortColumn_) {
        sortDescending_ = !sortDescending_;
    } else {
        sortDescending_ = false;
    }
    sortColumn_ = column;
    sortRows(sortColumn_, sortDescending_);
    hooks_.setChanged();
    renumber();
    hooks_.shownBouquetChanged();
    return true;
}

// Applies the chosen order again, by name if none was chosen. An original provider bouquet is not
// marked changed, because StoreDetails would then give it a new number.
void ShownBouquet::sortClick() {
    sortRows(sortColumn_, sortDescending_);
    renumber();
    if (!isOriginalProvider()) markChanged();
    hooks_.shownBouquetChanged();
}

// Deletes the selected rows from the table and the list after asking, and returns how many went.
// Rows are matched to table entries by key, as sorting may have put them in a different order from
// the table.
int ShownBouquet::deleteSelected(FileSet& set, bool showResult) {
    if (selected_.empty() || !kind_) return 0;
    const size_t selectedCount = selected_.size();
    if (ui_.ask(BoxKind::Question,
                ui_.tr("Are you sure you want to delete % services from this bouquet?",
                       {std::to_string(selectedCount)}),
                Buttons::YesNo) != Answer::Yes)
        return 0;
    const bool progress = selectedCount > 1;
    if (progress) {
        ui_.showWait(WaitCommand::Init, 0, static_cast<int>(selectedCount), 0);
        ui_.processEvents();
    }

    // The bouquet's table rows by identity, each used once.
    EntryTable& table = set.entries(*kind_);
    std::unordered_map<ServiceKey, std::vector<size_t>, ServiceKeyHash> byKey;
    std::vector<size_t> ofSet = table.rowsOfSet(setNr_);
    // Filled backwards so that back() is the first entry in rowsOfSet order. If one key sits at
    // table rows 4 and 9, the list holds 9, 4 and the first deletion takes 4, the second 9.
    for (auto it = ofSet.rbegin(); it != ofSet.rend(); ++it)
        byKey[table[*it].key()].push_back(*it);
    // Entries are only marked in the loop and erased together afterwards, so the table positions
    // in byKey stay valid meanwhile.
    std::vector<bool> erase(table.size(), false);

    // Copied now, because the row is gone by the time the result message needs its caption.
    const std::string firstCaption = rows_[selected_.front()].caption();
    std::vector<bool> remove(rows_.size(), false);
    int count = 0;
    bool failed = false;
    for (size_t s : selected_) {
        const DetRow& r = rows_[s];
        auto it = byKey.find(r.key());
        if (it == byKey.end() || it->second.empty()) {
            std::string text =
                ui_.tr("Delete User Bouquet: % from list % not found ....", {r.caption(), name_});
            ui_.log('e', text);
            ui_.message(BoxKind::Info, text);
            failed = true;
            // Leaves only the loop: the deletions made so far are still carried out, and the wait
            // display opened above still gets its Free.
            break;
        }
        erase[it->second.back()] = true;
        it->second.pop_back();
        ui_.logTr('i', "Service % deleted from User Bouquet %", {r.caption(), name_});
        remove[s] = true;
        ++count;
        if (progress) ui_.showWait(WaitCommand::Pos, 0, 0, count);
    }
    table.eraseRows(erase);
    std::vector<DetRow> kept;
    kept.reserve(rows_.size() - static_cast<size_t>(count));
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (!remove[i]) kept.push_back(std::move(rows_[i]));
    }
    rows_ = std::move(kept);
    selected_.clear();
    current_.reset();
    if (count > 0) changed_ = true;
    renumber();
    if (progress) ui_.showWait(WaitCommand::Free, 0, 0, 0);
    hooks_.updateCounters();
    hooks_.shownBouquetChanged();
    if (count > 0) hooks_.setChanged();
    // The message about the entry not found has already been shown, so no result message follows.
    if (failed) return count;
    if (showResult) {
        ui_.message(BoxKind::Info, selectedCount > 1 ? ui_.tr("% entries deleted", {std::to_string(count)})
                                                     : ui_.tr("Entry % deleted", {firstCaption}));
    }
    return count;
}

// Takes rows out of the list only; the table and the set's change mark are the caller's business.
// marked needs one flag per row, and any other length gives 0.
size_t ShownBouquet::eraseRows(const std::vector<bool>& marked) {
    if (marked.size() != rows_.size()) return 0;
    // Maps old to new indexes, SIZE_MAX meaning removed. With row 1 of four removed, the old rows
    // 0, 2 and 3 become 0, 1 and 2, so a selection of 1 and 3 shrinks to 2.
    std::vector<size_t> newIndex(rows_.size(), SIZE_MAX);
    std::vector<DetRow> kept;
    kept.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (marked[i]) continue;
        newIndex[i] = kept.size();
        kept.push_back(std::move(rows_[i]));
    }
    const size_t removed = rows_.size() - kept.size();
    if (removed == 0) return 0;
    rows_ = std::move(kept);
    std::vector<size_t> selected;
    for (size_t s : selected_) {
        if (newIndex[s] != SIZE_MAX) selected.push_back(newIndex[s]);
    }
    selected_ = std::move(selected);
    if (current_)
        current_ =
            newIndex[*current_] != SIZE_MAX ? std::optional<size_t>(newIndex[*current_]) : std::nullopt;
    changed_ = true;
    renumber();
    hooks_.shownBouquetChanged();
    return removed;
}

// Only regular and renamed services are looked up in the services list; streams and sub services
// get an explanation, and other kinds return nothing without a message.
std::optional<size_t> ShownBouquet::locateInServices(ServiceView& services) {
    auto first = firstSelected();
    if (!first) return std::nullopt;
    const DetRow& r = rows_[*first];
    switch (r.T) {
        case kEntryService:
        case kEntryRenamed: {
            // Cleared before the lookup, so when the service is filtered out the services list is
            // left with no selection.
            services.clearSelection();
            if (auto row = services.rowOfAceNr(r.AceNr)) {
                services.select(*row);
                return row;
            }
            ui_.message(
                BoxKind::Error,
                ui_.tr("The service you selected in the details panel is currently not available in the "
                       "services panel~due to the there made selection on type or satellite"));
            return std::nullopt;
        }
        case kEntryStream:
        case kEntryStream4097:
            ui_.message(
                BoxKind::Info,
                ui_.tr("The entry you selected in the details panel is not a regular service but a "
                       "\"streaming service\",~which means there is no corresponding service definition."));
            return std::nullopt;
        case kEntryDescribed:
            ui_.message(
                BoxKind::Info,
                ui_.tr("The entry you selected in the details panel is not a regular service but a \"sub "
                       "service\",~which means there is no corresponding service definition."));
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

std::string ShownBouquet::nameHint() const {
    if (!kind_) return {};
    const std::string number = std::to_string(setNr_);
    if (*kind_ != BouquetKind::Provider)
        return ui_.tr("Bouquet name: %~Bouquet number: %~Filename: %", {name_, number, fileName_});
    // Among provider bouquets a negative number selects the wording for a modified one, and the
    // file name is left out in both cases.
    if (setNr_ < 0)
        return ui_.tr("Bouquet name: %~Bouquet number: %~(modified with Kestrova)", {name_, number});
    return ui_.tr("Bouquet name: %~Bouquet number: %~(original as scanned by Dreambox)", {name_, number});
}

}  // namespace kestrova
