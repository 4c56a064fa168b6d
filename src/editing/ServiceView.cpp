/*
 * Keeps the visible services list as positions into the service table: sorted_ holds the table
 * rows in the chosen order, passes_ marks the rows the filter lets through, and order_ is what
 * remains of sorted_. The table's generation number tells when these positions may no longer fit;
 * stale() compares it and syncGeneration() rebuilds. The selection is held both as list rows and
 * as AceNrs, so that after rows move the services can be found again by AceNr. Searching uses a
 * Searcher made for one argument, which tests many cell texts once per value instead of once per
 * row.
 */
#include "ServiceView.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "TextUtil.h"

namespace kestrova {

namespace {

constexpr uint32_t kNoRow = std::numeric_limits<uint32_t>::max();
// A search tests this many rows in list order before it reads the rest of the table in its order.
constexpr size_t kSearchWindow = 1024;

// Whether needle (already lower-cased, not empty) occurs in hay with the letters A to Z lowered.
bool ContainsLowered(std::string_view hay, std::string_view needle) {
    if (needle.size() > hay.size()) return false;
    const char f = needle[0];
    const char F = AsciiUpper(f);
    const size_t last = hay.size() - needle.size();
    for (size_t i = 0; i <= last; ++i) {
        if (hay[i] != f && hay[i] != F) continue;
        size_t j = 1;
        while (j < needle.size() && AsciiLower(hay[i + j]) == needle[j])
            ++j;
        if (j == needle.size()) return true;
    }
    return false;
}

// A plain loop: packages are a few bytes long.
bool HasByte(std::string_view s, char c) {
    for (char x : s) {
        if (x == c) return true;
    }
    return false;
}

bool OnlyOf(std::string_view s, std::string_view alphabet) {
    return s.find_first_not_of(alphabet) == std::string_view::npos;
}

}  // namespace

// Tests rows for the search argument. The texts of the small columns (polarisation, FEC, system,
// modulation, flags) and of the positions are tested once per value; number columns only when
// the argument could be part of a number.
class ServiceView::Searcher {
  public:
    Searcher(const FileSet& set, bool transliteration, std::string_view argument)
        : set_(set), translit_(transliteration), needle_(LowerAscii(argument)) {
        numeric_ = OnlyOf(needle_, "0123456789-");
        digitsOnly_ = OnlyOf(needle_, "0123456789");
        satPos_ = OnlyOf(needle_, "0123456789-.tc");
        // Numbers below this have fewer digits than the argument.
        smallest_ = 1;
        // The argument "123" gives 100, so number() can turn down 99 without writing it out. The
        // bound ends the loop for long arguments before the product can overflow; by then it is
        // above any 32-bit value.
        for (size_t i = 1; i < needle_.size() && smallest_ < (int64_t{1} << 40); ++i)
            smallest_ *= 10;

        // Three probe rows, one per delivery, fill the tables below from the very texts
        // AppendServiceCell() makes. The last slot of a group covers all remaining values: pol_[3]
        // serves each servPol outside 0 to 2. If a further value gets a text of its own, both the
        // table here and the index in matches() must grow.
        ServiceRow sat, cab, ter;
        sat.servSTC.assign(1, 's');
        cab.servSTC.assign(1, 'c');
        ter.servSTC.assign(1, 't');
        for (int32_t v = 0; v < 4; ++v)
            pol_[v] = test(with(sat, [&](ServiceRow& r) { r.servPol = v; }), ServCol::Pol);
        for (int32_t v = 0; v < 11; ++v)
            fec_[v] = test(with(sat, [&](ServiceRow& r) { r.servFEC = v; }), ServCol::FEC);
        for (int32_t v = 0; v < 3; ++v)
            system_[v] = test(with(sat, [&](ServiceRow& r) { r.servSatSystem = v; }), ServCol::System);
        system_[3] = test(cab, ServCol::System);
        system_[4] = test(ter, ServCol::System);
        // modulation_ has three parts: 0 to 6 for cable, 7 to 10 for satellite rows with
        // servSatSystem 1, and 11 for other satellite rows.
        for (int32_t v = 0; v < 7; ++v)
            modulation_[v] =
                test(with(cab, [&](ServiceRow& r) { r.servModulation = v; }), ServCol::Modulation);
        for (int32_t v = 0; v < 4; ++v) {
            modulation_[7 + v] = test(with(sat,
                                           [&](ServiceRow& r) {
                                               r.servSatSystem = 1;
                                               r.servModulation = v;
                                           }),
                                      ServCol::Modulation);
        }
        modulation_[11] = test(sat, ServCol::Modulation);
        // matches() builds the same index from a row, so the bit weights must agree in both
        // places: a locked and hidden service is 32 + 8 = 40.
        for (int i = 0; i < 64; ++i) {
            flags_[i] = test(with(sat,
                                  [&](ServiceRow& r) {
                                      r.servLock = (i & 32) ? 1 : 0;
                                      r.servFlags = ((i & 16) ? kFlagKeep : 0) | ((i & 8) ? kFlagHide : 0) |
                                                    ((i & 4) ? kFlagCachedPids : 0) |
                                                    ((i & 2) ? kFlagNew : 0) | ((i & 1) ? kFlagOwnMark : 0);
                                  }),
                             ServCol::Flags);
        }
        terrestrial_ = test(ter, ServCol::Satellite) || (satPos_ && test(ter, ServCol::SatPos));
        cable_ = test(cab, ServCol::Satellite) || (satPos_ && test(cab, ServCol::SatPos));
    }

    // The parts of a row that a test reads.
    static void prefetch(const ServiceRow& r) {
        __builtin_prefetch(&r.servCleanName);
        __builtin_prefetch(&r.servPackage);
        __builtin_prefetch(&r.servTypeTxt);
        __builtin_prefetch(&r.servFreq);
        __builtin_prefetch(&r.servSatSystem);
    }

    // Goes from stored texts to table look-ups and then to numbers that must be written out, and
    // stops at the first hit. The delivery decides which columns count: a terrestrial row, for
    // instance, is not searched for its symbol rate.
    bool matches(const ServiceRow& r) {
        if (ContainsLowered(r.servCleanName, needle_)) return true;
        // The stored bytes are searched directly only without transliteration and without a 0xC2
        // byte, which leads the UTF-8 forms of U+0080 to U+00BF. Otherwise the search uses the
        // text AppendServiceCell() makes.
        if (!translit_ && !HasByte(r.servPackage, '\xC2')) {
            if (ContainsLowered(r.servPackage, needle_)) return true;
        } else if (test(r, ServCol::Package)) {
            return true;
        }
        if (ContainsLowered(r.servTypeTxt, needle_)) return true;
        const ServiceDelivery d = DeliveryOf(r);
        const int32_t f = r.servFlags;
        const int flags = (r.servLock == 1 ? 32 : 0) | ((f & kFlagKeep) ? 16 : 0) |
                          ((f & kFlagHide) ? 8 : 0) | ((f & kFlagCachedPids) ? 4 : 0) |
                          ((f & kFlagNew) ? 2 : 0) | ((f & kFlagOwnMark) ? 1 : 0);
        if (flags_[flags]) return true;
        switch (d) {
            case ServiceDelivery::Satellite:
                if (positionMatches(r)) return true;
                if (pol_[r.servPol >= 0 && r.servPol < 3 ? r.servPol : 3]) return true;
                if (fec_[r.servFEC >= 0 && r.servFEC <= 9 ? r.servFEC : 10]) return true;
                if (system_[r.servSatSystem == 0 || r.servSatSystem == 1 ? r.servSatSystem : 2]) return true;
                if (r.servSatSystem == 1) {
                    if (modulation_[7 +
                                    (r.servModulation >= 0 && r.servModulation <= 2 ? r.servModulation : 3)])
                        return true;
                } else if (modulation_[11]) {
                    return true;
                }
                break;
            case ServiceDelivery::Cable:
                if (cable_ || system_[3]) return true;
                if (modulation_[r.servModulation >= 0 && r.servModulation <= 5 ? r.servModulation : 6])
                    return true;
                break;
            case ServiceDelivery::Terrestrial:
                if (terrestrial_ || system_[4]) return true;
                break;
        }
        if (!numeric_) return false;
        if (r.servNr && number(*r.servNr)) return true;
        if (dropped(r.servFreq, d == ServiceDelivery::Terrestrial ? 1000000 : 1000)) return true;
        if (d != ServiceDelivery::Terrestrial && dropped(r.servSymb, 1000)) return true;
        for (int32_t v : {r.servSID, r.servTSID, r.servNID, r.servType, r.servVPID, r.servAPID, r.servTPID,
                          r.servPPID, r.serv3PID, r.servUniq, r.servAceNr}) {
            if (number(v)) return true;
        }
        return false;
    }

  private:
    template <class F>
    static ServiceRow with(ServiceRow r, F change) {
        change(r);
        return r;
    }

    // buf_ keeps its memory between calls. Because tests write to it and to byPos_, one Searcher
    // must not be used by two threads at once.
    bool test(const ServiceRow& r, ServCol c) {
        buf_.clear();
        AppendServiceCell(r, c, set_.cdsPos, translit_, buf_);
        return ContainsLowered(buf_, needle_);
    }

    bool number(int64_t v) {
        // A number with fewer digits than the argument cannot hold it.
        if (digitsOnly_ && v >= 0 && v < smallest_) return false;
        char b[24];
        auto res = std::to_chars(b, b + sizeof b, v);
        return ContainsLowered(std::string_view(b, static_cast<size_t>(res.ptr - b)), needle_);
    }

    // The text of v without its last digits (scale 1000: three, 1000000: six).
    bool dropped(int32_t v, int32_t scale) {
        // A value from 0 up to the scale leaves no digits and cannot match; 11778000 with scale
        // 1000 is searched as 11778. Negative values are cut as text, which keeps the sign: -500
        // leaves "-", where a division would give 0.
        if (v >= 0) return v >= scale && number(v / scale);
        char b[24];
        auto res = std::to_chars(b, b + sizeof b, v);
        size_t n = static_cast<size_t>(res.ptr - b), drop = scale == 1000 ? 3 : 6;
        return n > drop && ContainsLowered(std::string_view(b, n - drop), needle_);
    }

    // The "Satellite" and "SatPos" texts of a satellite service depend on its position only.
    bool positionMatches(const ServiceRow& r) {
        // A direct-mapped cache: 192 and 704 share slot 192 and evict each other, which costs a
        // repeated test but no wrong answer, because pos is compared. The cast keeps negative
        // positions in range, so -1 uses slot 511. Call this for satellite rows only, as the
        // stored answer ignores the delivery.
        PosSlot& slot = byPos_[static_cast<uint32_t>(r.servPos) % kPosSlots];
        if (!slot.used || slot.pos != r.servPos) {
            slot.used = true;
            slot.pos = r.servPos;
            slot.match = test(r, ServCol::Satellite) || (satPos_ && test(r, ServCol::SatPos));
        }
        return slot.match;
    }

    const FileSet& set_;
    bool translit_;
    std::string needle_;
    bool numeric_ = false, digitsOnly_ = false, satPos_ = false;
    int64_t smallest_ = 1;
    bool pol_[4] = {}, fec_[11] = {}, system_[5] = {}, modulation_[12] = {}, flags_[64] = {};
    bool terrestrial_ = false, cable_ = false;
    // A set has few positions: one slot each, rarely shared.
    struct PosSlot {
        int32_t pos = 0;
        bool used = false;
        bool match = false;
    };
    static constexpr size_t kPosSlots = 512;
    PosSlot byPos_[kPosSlots];
    std::string buf_;
};

ServiceView::ServiceView(const FileSetOptions& fileOptions, const ListOptions& options, UiPort& ui,
                         EditorHooks& hooks)
    : fileOptions_(fileOptions), options_(options), ui_(ui), hooks_(hooks) {}

// The filter survives a change of set, while the order goes back to name then package. Cached
// orders are dropped before rebuildSorted() runs, because it would otherwise take positions of the
// former set from them.
void ServiceView::attach(const FileSet& set) {
    set_ = &set;
    generation_ = set.cdsSERV.generation();
    for (Prepared& p : prepared_)
        p = Prepared{};
    clearSelection();
    current_.reset();
    currentAce_.reset();
    predicate_ = ServicePredicate(filter_);
    orderKind_ = ServiceOrder::NameThenPackage();
    rebuildSorted();
    rebuildFiltered();
}

void ServiceView::detach() {
    set_ = nullptr;
    for (Prepared& p : prepared_)
        p = Prepared{};
    sorted_.clear();
    passes_.clear();
    order_.clear();
    inverseValid_ = false;
    clearSelection();
    current_.reset();
    currentAce_.reset();
}

bool ServiceView::stale() const {
    return set_ && set_->cdsSERV.generation() != generation_;
}

// generation_ is updated first: rebuildSorted() calls preparedOrder(), which calls this again, and
// only the matching number ends that recursion. The list rows in selected_ are not moved here;
// refresh(), setFilter() and sortBy() carry the selection over by AceNr.
void ServiceView::syncGeneration() {
    if (!stale()) return;
    generation_ = set_->cdsSERV.generation();
    for (Prepared& p : prepared_)
        p.valid = false;
    rebuildSorted();
    rebuildFiltered();
}

bool ServiceView::isPrepared(ServiceOrder order) const {
    const Prepared& p = prepared_[static_cast<size_t>(order.id())];
    return p.valid && p.sortUseService == options_.SortUseService && !stale();
}

// Sorts on first use and then answers from the cache until the table or SortUseService changes.
// The reference points into that cache, so its contents can change with a later sync or removal;
// rebuildSorted() takes a copy.
const std::vector<uint32_t>& ServiceView::preparedOrder(ServiceOrder order) {
    static const std::vector<uint32_t> kNone;
    if (!set_) return kNone;
    syncGeneration();
    Prepared& p = prepared_[static_cast<size_t>(order.id())];
    if (p.valid && p.sortUseService == options_.SortUseService) return p.rows;
    const ServiceSorter sorter(order, options_.SortUseService);
    std::vector<ServiceSortKey> keys = sorter.buildKeys(set_->cdsSERV);
    sorter.sort(set_->cdsSERV, keys);
    p.rows.resize(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        p.rows[i] = keys[i].row;
    p.sortUseService = options_.SortUseService;
    p.valid = true;
    return p.rows;
}

void ServiceView::rebuildSorted() {
    if (!set_) {
        sorted_.clear();
        return;
    }
    sorted_ = preparedOrder(orderKind_);
}

// sorted_ must already fit the table, as its positions index passes_. The predicate runs once per
// row in table order, and its results stay in passes_ so that sortBy() can build a new list
// without testing again.
void ServiceView::rebuildFiltered() {
    inverseValid_ = false;
    order_.clear();
    if (!set_) return;
    const auto& rows = set_->cdsSERV.rows();
    if (!predicate_.active()) {
        passes_.assign(rows.size(), 1);
        order_ = sorted_;
        return;
    }
    passes_.resize(rows.size());
    size_t n = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        passes_[i] = predicate_(rows[i]) ? 1 : 0;
        n += passes_[i];
    }
    order_.reserve(n);
    for (uint32_t r : sorted_) {
        if (passes_[r]) order_.push_back(r);
    }
}

// Turns order_ around: with order_ = {5, 2}, inverse_[5] is 0 and inverse_[2] is 1, while rows the
// filter hides keep kNoRow. It is built on demand, so code that changes order_ has to clear
// inverseValid_.
void ServiceView::rebuildInverse() const {
    if (inverseValid_) return;
    inverse_.assign(set_ ? set_->cdsSERV.size() : 0, kNoRow);
    for (size_t v = 0; v < order_.size(); ++v) {
        if (order_[v] < inverse_.size()) inverse_[order_[v]] = static_cast<uint32_t>(v);
    }
    inverseValid_ = true;
}

// Empty for an unknown AceNr, for one the filter hides, and while the view is stale, since
// positions could then name other rows. Restoring a selection therefore needs a sync first.
std::optional<size_t> ServiceView::rowOfAceNr(int32_t aceNr) const {
    if (!set_ || stale()) return std::nullopt;
    long t = set_->cdsSERV.findByAceNr(aceNr);
    if (t < 0) return std::nullopt;
    rebuildInverse();
    uint32_t v = inverse_[static_cast<size_t>(t)];
    if (v == kNoRow) return std::nullopt;
    return v;
}

void ServiceView::appendCellText(size_t viewRow, ServCol col, std::string& out) const {
    if (!set_ || viewRow >= order_.size() || order_[viewRow] >= set_->cdsSERV.size()) return;
    AppendServiceCell(set_->cdsSERV[order_[viewRow]], col, set_->cdsPos, fileOptions_.Transliteration, out);
}

std::string ServiceView::cellText(size_t viewRow, ServCol col) const {
    std::string s;
    appendCellText(viewRow, col, s);
    return s;
}

ServiceRowStyle ServiceView::rowStyle(size_t viewRow) const {
    if (!set_ || viewRow >= order_.size() || order_[viewRow] >= set_->cdsSERV.size()) return {};
    return ServiceStyle(set_->cdsSERV[order_[viewRow]], viewRow, set_->BlackList);
}

// After the rows moved: the same services selected and current again, wherever they are now.
void ServiceView::restoreSelection(const std::vector<int32_t>& keep, std::optional<int32_t> currentAce) {
    std::vector<size_t> rows;
    for (int32_t a : keep) {
        if (auto v = rowOfAceNr(a)) rows.push_back(*v);
    }
    // The rows arrive in the order of the old list. They must be ascending, because isSelected()
    // uses a binary search and firstSelected() takes the front.
    std::sort(rows.begin(), rows.end());
    assignSelection(std::move(rows));
    current_.reset();
    currentAce_.reset();
    if (currentAce) {
        current_ = rowOfAceNr(*currentAce);
        if (current_) currentAce_ = currentAce;
    }
}

bool ServiceView::refresh() {
    if (!stale()) return false;
    std::vector<int32_t> keep = selectedAce_;
    std::optional<int32_t> currentAce = currentAce_;
    syncGeneration();
    restoreSelection(keep, currentAce);
    return true;
}

void ServiceView::rowsRemoved(const std::vector<bool>& removed) {
    if (!set_) return;
    const size_t left = static_cast<size_t>(std::count(removed.begin(), removed.end(), false));
    // The short cut holds only if this removal is the sole change since the last sync: one
    // generation step, and as many rows kept as the table now has. Otherwise refresh() takes over.
    if (set_->cdsSERV.generation() != generation_ + 1 || left != set_->cdsSERV.size()) {
        refresh();
        return;
    }
    // Maps old table positions to new ones: removed = {false, true, false} gives {0, kNoRow, 1}.
    std::vector<uint32_t> moved(removed.size(), kNoRow);
    uint32_t next = 0;
    for (size_t i = 0; i < removed.size(); ++i) {
        if (!removed[i]) moved[i] = next++;
    }
    // Positions keep their relative order, so every sorted order stays sorted.
    auto follow = [&](std::vector<uint32_t>& rows) {
        size_t out = 0;
        for (uint32_t r : rows) {
            if (r < moved.size() && moved[r] != kNoRow) rows[out++] = moved[r];
        }
        rows.resize(out);
    };
    for (Prepared& p : prepared_) {
        if (p.valid) follow(p.rows);
    }
    std::vector<int32_t> keep = selectedAce_;
    std::optional<int32_t> currentAce = currentAce_;
    // Must precede restoreSelection(), because rowOfAceNr() finds nothing while the view is stale
    // and the selection would be lost.
    generation_ = set_->cdsSERV.generation();
    follow(sorted_);
    rebuildFiltered();
    restoreSelection(keep, currentAce);
}

// Only for changes that leave the rows in place and touch no sort key but the flags, because it
// accepts the new generation and keeps the other cached orders. The filter runs again over all
// rows.
void ServiceView::flagsChanged() {
    if (!set_) return;
    std::vector<int32_t> keep = selectedAce_;
    std::optional<int32_t> currentAce = currentAce_;
    generation_ = set_->cdsSERV.generation();
    const ServiceOrder byFlags = ServiceOrder::Column(ServCol::Flags);
    prepared_[static_cast<size_t>(byFlags.id())].valid = false;
    if (orderKind_ == byFlags) rebuildSorted();
    rebuildFiltered();
    restoreSelection(keep, currentAce);
}

void ServiceView::reselect(std::optional<int32_t> aceNr) {
    clearSelection();
    current_.reset();
    currentAce_.reset();
    if (!aceNr) return;
    if (auto v = rowOfAceNr(*aceNr)) select(*v);
}

// The first selected service is remembered by AceNr because its list row may change; if the new
// filter hides it, nothing ends up selected. predicate_ must be set before syncGeneration(), which
// filters with it.
void ServiceView::setFilter(ServiceFilter filter) {
    std::optional<int32_t> remembered = firstSelectedAce();
    clearSelection();
    if (IsBlankFilterText(filter.package)) filter.package.clear();
    if (IsBlankFilterText(filter.name)) filter.name.clear();
    filter_ = std::move(filter);
    predicate_ = ServicePredicate(filter_);
    if (stale()) {
        syncGeneration();
    } else {
        rebuildFiltered();
    }
    reselect(remembered);
    hooks_.repaintServices();
    hooks_.updateCounters();
}

// A filter result does not depend on the order, so passes_ is reused unless the table has changed.
// A multiple selection shrinks to its first service.
void ServiceView::sortBy(ServiceOrder order) {
    std::optional<int32_t> remembered = firstSelectedAce();
    clearSelection();
    orderKind_ = order;
    if (stale()) {
        syncGeneration();
    } else {
        rebuildSorted();
        inverseValid_ = false;
        order_.clear();
        order_.reserve(sorted_.size());
        for (uint32_t r : sorted_) {
            if (passes_[r]) order_.push_back(r);
        }
    }
    reselect(remembered);
    hooks_.repaintServices();
}

std::optional<size_t> ServiceView::firstSelected() const {
    if (selected_.empty()) return std::nullopt;
    return selected_.front();
}

bool ServiceView::isSelected(size_t viewRow) const {
    return std::binary_search(selected_.begin(), selected_.end(), viewRow);
}

// Rows must be ascending and inside order_, which they index unchecked. selectedAce_ runs parallel
// to selected_, but stays empty without a set or while stale, when order_ may no longer fit the
// table.
void ServiceView::assignSelection(std::vector<size_t> rows) {
    selected_ = std::move(rows);
    selectedAce_.clear();
    if (!set_ || stale()) return;
    selectedAce_.reserve(selected_.size());
    for (size_t v : selected_)
        selectedAce_.push_back(set_->cdsSERV[order_[v]].servAceNr);
}

std::optional<int32_t> ServiceView::firstSelectedAce() const {
    if (selectedAce_.empty()) return std::nullopt;
    return selectedAce_.front();
}

void ServiceView::setSelection(std::vector<size_t> rows) {
    // Sorting has to come before unique, which drops only neighbours. With five rows in the list,
    // {7, 2, 2} becomes {2}.
    std::erase_if(rows, [&](size_t r) { return r >= order_.size(); });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    assignSelection(std::move(rows));
}

// Clears the old selection even when viewRow is out of range. Past the check one AceNr is sure to
// exist, since order_ is empty without a set, so front() is valid.
void ServiceView::select(size_t viewRow) {
    clearSelection();
    current_.reset();
    currentAce_.reset();
    if (viewRow >= order_.size() || stale()) return;
    assignSelection({viewRow});
    current_ = viewRow;
    currentAce_ = selectedAce_.front();
}

void ServiceView::selectAll() {
    std::vector<size_t> rows(order_.size());
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = i;
    assignSelection(std::move(rows));
}

void ServiceView::clearSelection() {
    selected_.clear();
    selectedAce_.clear();
}

std::vector<int32_t> ServiceView::selectedAceNrs() const {
    return selectedAce_;
}

bool ServiceView::rowContains(size_t viewRow, std::string_view argument) const {
    if (!set_ || argument.empty() || viewRow >= order_.size() || order_[viewRow] >= set_->cdsSERV.size())
        return false;
    // Making a Searcher tests about a hundred probe cells, so a scan over many rows should share
    // one, as search() does.
    Searcher s(*set_, fileOptions_.Transliteration, argument);
    return s.matches(set_->cdsSERV[order_[viewRow]]);
}

std::optional<size_t> ServiceView::search(SearchMode mode) {
    if (!set_) return std::nullopt;
    if (mode == SearchMode::Repeat && searchArg_.empty()) return std::nullopt;
    if (searchArg_.empty() || mode == SearchMode::New) {
        // The box is handed the last argument. Cancelling leaves argument and selection as they
        // were, while a confirmed entry clears the selection so that the search starts at the top.
        std::string value = searchArg_;
        if (!ui_.inputBox(ui_.tr("Search"), ui_.tr("Enter the search argument"), value)) return std::nullopt;
        searchArg_ = std::move(value);
        clearSelection();
        if (searchArg_.empty()) return std::nullopt;
    }
    // Has to come before the start is worked out: it moves the selection to the rows its services
    // have now and makes order_ fit the table for the loops below.
    if (refresh()) hooks_.updateCounters();
    hooks_.enableRepeatSearch();

    size_t start = 0;
    // With row 4 as the first selected one, start is 5. The selection is cleared next, so after a
    // search without a hit the next repeat begins at the top.
    if (auto f = firstSelected()) start = *f + 1;
    clearSelection();
    current_.reset();
    currentAce_.reset();
    Searcher s(*set_, fileOptions_.Transliteration, searchArg_);
    const auto& rows = set_->cdsSERV.rows();
    // The rows just below the start first, in list order.
    const size_t near = std::min(order_.size(), start + kSearchWindow);
    for (size_t v = start; v < near; ++v) {
        if (s.matches(rows[order_[v]])) {
            select(v);
            return v;
        }
    }
    // The rest in table order, which reads the rows front to back; then the first hit in list order.
    if (near < order_.size()) {
        enum : uint8_t { kSkip, kTest, kHit };
        // kSkip covers rows the filter hides and rows before near. The scan goes on after a hit,
        // because the first hit in table order need not be first in the list: if rows 3 and 9
        // match and the list has 9 before 3, the answer is 9.
        std::vector<uint8_t> state(rows.size(), kSkip);
        for (size_t v = near; v < order_.size(); ++v)
            state[order_[v]] = kTest;
        constexpr size_t kAhead = 8;
        for (size_t t = 0; t < rows.size(); ++t) {
            if (t + kAhead < rows.size()) Searcher::prefetch(rows[t + kAhead]);
            if (state[t] == kTest && s.matches(rows[t])) state[t] = kHit;
        }
        for (size_t v = near; v < order_.size(); ++v) {
            if (state[order_[v]] == kHit) {
                select(v);
                return v;
            }
        }
    }
    ui_.message(BoxKind::Info, ui_.tr("No (more) occurrences of \"%\" found in services.", {searchArg_}));
    return std::nullopt;
}

// Expects the whole prefix typed so far and searches from the top each time. It gives nothing
// while servEdit_ is set, and only reports the row without selecting it.
std::optional<size_t> ServiceView::typeAhead(std::string_view typed) const {
    if (!set_ || servEdit_ || typed.empty() || stale()) return std::nullopt;
    const std::string upper = UpperAscii(typed);
    const auto& rows = set_->cdsSERV.rows();
    for (size_t v = 0; v < order_.size(); ++v) {
        if (std::string_view(rows[order_[v]].servCleanNameUpper).starts_with(upper)) return v;
    }
    return std::nullopt;
}

}  // namespace kestrova
