#include "ServiceView.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "TextUtil.h"

namespace kestrova {

namespace {

constexpr uint32_t kNoRow = std::numeric_limits<uint32_t>::max();
// Prepared keys are kept for this many orders; the least recently used go first.
constexpr int kKeptOrders = 8;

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

bool OnlyOf(std::string_view s, std::string_view alphabet) {
    return s.find_first_not_of(alphabet) == std::string_view::npos;
}

}  // namespace

// Tests rows for the search argument, skipping columns whose texts cannot hold it and keeping
// what depends on the position only.
class ServiceView::Searcher {
  public:
    Searcher(const FileSet& set, bool transliteration, std::string_view argument)
        : set_(set), translit_(transliteration), needle_(LowerAscii(argument)) {
        numeric_ = OnlyOf(needle_, "0123456789-");
        satPos_ = OnlyOf(needle_, "0123456789-.tc");
        terrestrial_ = ContainsLowered("Terrestrial", needle_);
        cable_ = ContainsLowered("Cable", needle_);
        letterT_ = ContainsLowered("T", needle_);
        letterC_ = ContainsLowered("C", needle_);
    }

    bool matches(const ServiceRow& r) {
        if (ContainsLowered(r.servCleanName, needle_)) return true;
        if (!translit_ && std::memchr(r.servPackage.data(), 0xC2, r.servPackage.size()) == nullptr) {
            if (ContainsLowered(r.servPackage, needle_)) return true;
        } else if (cell(r, ServCol::Package)) {
            return true;
        }
        if (ContainsLowered(r.servTypeTxt, needle_)) return true;
        const ServiceDelivery d = DeliveryOf(r);
        if (d == ServiceDelivery::Satellite) {
            if (positionMatches(r)) return true;
            if (cell(r, ServCol::Pol) || cell(r, ServCol::FEC)) return true;
        } else if (d == ServiceDelivery::Terrestrial ? (terrestrial_ || letterT_) : (cable_ || letterC_)) {
            return true;
        }
        if (cell(r, ServCol::Flags) || cell(r, ServCol::System) || cell(r, ServCol::Modulation)) return true;
        if (!numeric_) return false;
        static constexpr ServCol kNumbers[] = {
            ServCol::ChNr, ServCol::Frequency, ServCol::Symbolrate, ServCol::SID,  ServCol::TSID,
            ServCol::NID,  ServCol::ServType,  ServCol::VPID,       ServCol::APID, ServCol::TPID,
            ServCol::PPID, ServCol::PID3,      ServCol::Namespace,  ServCol::AceNr};
        for (ServCol c : kNumbers) {
            if (cell(r, c)) return true;
        }
        return false;
    }

  private:
    bool cell(const ServiceRow& r, ServCol c) {
        buf_.clear();
        AppendServiceCell(r, c, set_.cdsPos, translit_, buf_);
        return ContainsLowered(buf_, needle_);
    }

    // The "Satellite" and "SatPos" texts of a satellite service depend on its position only.
    bool positionMatches(const ServiceRow& r) {
        auto [it, fresh] = byPos_.try_emplace(r.servPos, false);
        if (fresh) it->second = cell(r, ServCol::Satellite) || (satPos_ && cell(r, ServCol::SatPos));
        return it->second;
    }

    const FileSet& set_;
    bool translit_;
    std::string needle_;
    bool numeric_ = false, satPos_ = false;
    bool terrestrial_ = false, cable_ = false, letterT_ = false, letterC_ = false;
    std::unordered_map<int32_t, bool> byPos_;
    std::string buf_;
};

ServiceView::ServiceView(const FileSetOptions& fileOptions, const ListOptions& options, UiPort& ui,
                         EditorHooks& hooks)
    : fileOptions_(fileOptions), options_(options), ui_(ui), hooks_(hooks) {}

void ServiceView::attach(const FileSet& set) {
    set_ = &set;
    generation_ = set.cdsSERV.generation();
    for (KeyCache& k : keys_)
        k = KeyCache{};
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
    for (KeyCache& k : keys_)
        k = KeyCache{};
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

void ServiceView::syncGeneration() {
    if (!stale()) return;
    generation_ = set_->cdsSERV.generation();
    for (KeyCache& k : keys_)
        k.valid = false;
    rebuildSorted();
    rebuildFiltered();
}

bool ServiceView::hasSortKeys(ServiceOrder order) const {
    const KeyCache& k = keys_[static_cast<size_t>(order.id())];
    return k.valid && k.sortUseService == options_.SortUseService && !stale();
}

const std::vector<ServiceSortKey>& ServiceView::sortKeys(ServiceOrder order) {
    static const std::vector<ServiceSortKey> kNone;
    if (!set_) return kNone;
    syncGeneration();
    KeyCache& k = keys_[static_cast<size_t>(order.id())];
    k.lastUse = ++keyUse_;
    if (k.valid && k.sortUseService == options_.SortUseService) return k.keys;

    // Keep a bounded number of prepared orders.
    int kept = 0;
    for (const KeyCache& c : keys_)
        kept += c.valid ? 1 : 0;
    while (kept >= kKeptOrders) {
        KeyCache* oldest = nullptr;
        for (KeyCache& c : keys_) {
            if (c.valid && &c != &k && (!oldest || c.lastUse < oldest->lastUse)) oldest = &c;
        }
        if (!oldest) break;
        *oldest = KeyCache{};
        --kept;
    }
    k.keys = ServiceSortSpec(order, options_.SortUseService).buildKeys(set_->cdsSERV);
    k.sortUseService = options_.SortUseService;
    k.valid = true;
    return k.keys;
}

void ServiceView::rebuildSorted() {
    sorted_.clear();
    if (!set_) return;
    std::vector<ServiceSortKey> keys = sortKeys(orderKind_);
    ServiceSortSpec spec(orderKind_, options_.SortUseService);
    std::sort(keys.begin(), keys.end(), spec.comparator(set_->cdsSERV));
    sorted_.resize(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        sorted_[i] = keys[i].row;
}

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

void ServiceView::rebuildInverse() const {
    if (inverseValid_) return;
    inverse_.assign(set_ ? set_->cdsSERV.size() : 0, kNoRow);
    for (size_t v = 0; v < order_.size(); ++v) {
        if (order_[v] < inverse_.size()) inverse_[order_[v]] = static_cast<uint32_t>(v);
    }
    inverseValid_ = true;
}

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

bool ServiceView::refresh() {
    if (!stale()) return false;
    std::vector<int32_t> keep = selectedAce_;
    std::optional<int32_t> currentAce = currentAce_;
    syncGeneration();
    std::vector<size_t> rows;
    for (int32_t a : keep) {
        if (auto v = rowOfAceNr(a)) rows.push_back(*v);
    }
    std::sort(rows.begin(), rows.end());
    assignSelection(std::move(rows));
    current_.reset();
    currentAce_.reset();
    if (currentAce) {
        current_ = rowOfAceNr(*currentAce);
        if (current_) currentAce_ = currentAce;
    }
    return true;
}

void ServiceView::reselect(std::optional<int32_t> aceNr) {
    clearSelection();
    current_.reset();
    currentAce_.reset();
    if (!aceNr) return;
    if (auto v = rowOfAceNr(*aceNr)) select(*v);
}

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
    std::erase_if(rows, [&](size_t r) { return r >= order_.size(); });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    assignSelection(std::move(rows));
}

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
    Searcher s(*set_, fileOptions_.Transliteration, argument);
    return s.matches(set_->cdsSERV[order_[viewRow]]);
}

std::optional<size_t> ServiceView::search(SearchMode mode) {
    if (!set_) return std::nullopt;
    if (mode == SearchMode::Repeat && searchArg_.empty()) return std::nullopt;
    if (searchArg_.empty() || mode == SearchMode::New) {
        std::string value = searchArg_;
        if (!ui_.inputBox(ui_.tr("Search"), ui_.tr("Enter the search argument"), value)) return std::nullopt;
        searchArg_ = std::move(value);
        clearSelection();
        if (searchArg_.empty()) return std::nullopt;
    }
    if (refresh()) hooks_.updateCounters();
    hooks_.enableRepeatSearch();

    size_t start = 0;
    if (auto f = firstSelected()) start = *f + 1;
    clearSelection();
    current_.reset();
    currentAce_.reset();
    Searcher s(*set_, fileOptions_.Transliteration, searchArg_);
    const auto& rows = set_->cdsSERV.rows();
    for (size_t v = start; v < order_.size(); ++v) {
        if (s.matches(rows[order_[v]])) {
            select(v);
            return v;
        }
    }
    ui_.message(BoxKind::Info, ui_.tr("No (more) occurrences of \"%\" found in services.", {searchArg_}));
    return std::nullopt;
}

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
