/*
 * Keeps the rows of a loaded file-set in memory and finds them by identity, set number or running
 * number through indexes that hold row positions. In the service and entry tables an append
 * extends the indexes that are current, while bulk loads and edits mark them dirty and the next
 * lookup rebuilds the one it needs. Where several rows share an identity, the single-result
 * lookups give the first in table order. EntryTable also tracks the positions of each bouquet,
 * which eraseRows and replaceSet can update without a full rebuild. Row positions hold only until
 * rows are removed, and row pointers only until the vector changes size.
 */
#include "Tables.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

#include "Numbers.h"

namespace kestrova {

// ---- ServiceTable

void ServiceTable::append(ServiceRow row) {
    // The position the row is about to get. The keys must be read before the row is moved into the
    // vector, and a dirty index is skipped because its rebuild will pick up this row anyway.
    size_t i = rows_.size();
    if (!keyDirty_) byKey_.tryEmplace(row.key(), i);
    if (!aceNrDirty_) byAceNr_.tryEmplace(row.servAceNr, i);
    if (!anyTypeDirty_)
        byKeyAnyType_.tryEmplace(ServiceKey{row.servSID, row.servUniq, row.servTSID, row.servNID, 0}, i);
    rows_.push_back(std::move(row));
    ++generation_;
}

// Empty indexes match an empty table, so the dirty flags can go down here. The generation still
// grows, so views drop what they derived from the old rows.
void ServiceTable::clear() {
    ++generation_;
    rows_.clear();
    byKey_.clear();
    byAceNr_.clear();
    byKeyAnyType_.clear();
    keyDirty_ = aceNrDirty_ = anyTypeDirty_ = false;
}

// A dirty identity index is left alone, since its rebuild clears it and reserves for the rows it
// then finds.
void ServiceTable::reserve(size_t n) {
    rows_.reserve(n);
    if (!keyDirty_) byKey_.reserve(n);
}

void ServiceTable::reindex() {
    keyDirty_ = aceNrDirty_ = anyTypeDirty_ = true;
    ++generation_;
}

namespace {

// Marks a removed row in Compact's result; the largest size_t cannot be a real position.
constexpr size_t kGone = static_cast<size_t>(-1);

// Compacts rows, keeping the unmarked ones in order; returns each old position's new one.
template <class Row>
std::vector<size_t> Compact(std::vector<Row>& rows, const std::vector<bool>& marked) {
    std::vector<size_t> moved(rows.size(), kGone);
    size_t out = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Positions past the end of marked count as unmarked and are kept. With five rows and the
        // second and fourth marked, the result is 0, kGone, 1, kGone, 2.
        if (i < marked.size() && marked[i]) continue;
        // The test avoids moving a row onto itself, which could empty its strings, as long as
        // nothing before it was removed.
        if (out != i) rows[out] = std::move(rows[i]);
        moved[i] = out++;
    }
    rows.resize(out);
    return moved;
}

}  // namespace

// When nothing was marked, the indexes and the generation stay as they are, so views need not
// rebuild.
size_t ServiceTable::eraseRows(const std::vector<bool>& marked) {
    const size_t before = rows_.size();
    Compact(rows_, marked);
    const size_t removed = before - rows_.size();
    if (removed != 0) reindex();
    return removed;
}

void ServiceTable::ensureKeyIndex() const {
    if (!keyDirty_) return;
    byKey_.clear();
    byKey_.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
        byKey_.tryEmplace(rows_[i].key(), i);
    keyDirty_ = false;
}

void ServiceTable::ensureAceNrIndex() const {
    if (!aceNrDirty_) return;
    byAceNr_.clear();
    byAceNr_.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
        byAceNr_.tryEmplace(rows_[i].servAceNr, i);
    aceNrDirty_ = false;
}

// The service type is stored as 0, so services that differ only in type fall on one key and the
// first row takes it. Lookups must build their key with the same 0, as findAnyType does.
void ServiceTable::ensureAnyTypeIndex() const {
    if (!anyTypeDirty_) return;
    byKeyAnyType_.clear();
    byKeyAnyType_.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) {
        const ServiceRow& r = rows_[i];
        byKeyAnyType_.tryEmplace(ServiceKey{r.servSID, r.servUniq, r.servTSID, r.servNID, 0}, i);
    }
    anyTypeDirty_ = false;
}

long ServiceTable::find(const ServiceKey& key) const {
    ensureKeyIndex();
    return byKey_.find(key);
}

long ServiceTable::findByAceNr(int32_t aceNr) const {
    ensureAceNrIndex();
    return byAceNr_.find(aceNr);
}

const ServiceRow* ServiceTable::get(const ServiceKey& key) const {
    long i = find(key);
    return i < 0 ? nullptr : &rows_[static_cast<size_t>(i)];
}

// The generation grows even when no row is found. A caller that changes the identity or servAceNr
// through the pointer must call reindex(), or lookups keep using the old values.
ServiceRow* ServiceTable::getMutable(const ServiceKey& key) {
    ++generation_;
    long i = find(key);
    return i < 0 ? nullptr : &rows_[static_cast<size_t>(i)];
}

long ServiceTable::findAnyType(int32_t sid, int32_t uniq, int32_t tsid, int32_t nid) const {
    ensureAnyTypeIndex();
    return byKeyAnyType_.find(ServiceKey{sid, uniq, tsid, nid, 0});
}

// ---- TransponderTable

void TransponderTable::append(TransponderRow row) {
    byKey_.tryEmplace(row.key(), rows_.size());
    rows_.push_back(std::move(row));
}

void TransponderTable::removeLast() {
    if (rows_.empty()) return;
    rows_.pop_back();
    // Rare: the index is rebuilt (the first row of a key wins, as with append).
    byKey_.clear();
    for (size_t i = 0; i < rows_.size(); ++i)
        byKey_.tryEmplace(rows_[i].key(), i);
}

void TransponderTable::clear() {
    rows_.clear();
    byKey_.clear();
}

long TransponderTable::find(const TransponderKey& key) const {
    return byKey_.find(key);
}

const TransponderRow* TransponderTable::get(const TransponderKey& key) const {
    long i = find(key);
    return i < 0 ? nullptr : &rows_[static_cast<size_t>(i)];
}

// ---- EntryTable

void EntryTable::indexInSet(const EntryRow& row, size_t i) const {
    SetRows& set = bySet_[row.SetNr];
    set.rows.push_back(i);
    if (row.T != kEntryMarker) ++set.numbered;
}

void EntryTable::append(EntryRow row) {
    size_t i = rows_.size();
    if (!keyDirty_) byKey_.tryEmplace(EntryKey{row.SetNr, row.key()}, i);
    if (!setDirty_) indexInSet(row, i);
    if (identityBuilt_) byIdentity_[row.key()].push_back(i);
    rows_.push_back(std::move(row));
}

// The map has to be emptied along with the flag, because rowsWithKey appends to whatever it holds
// when it builds the index.
void EntryTable::dropIdentityIndex() const {
    byIdentity_.clear();
    identityBuilt_ = false;
}

void EntryTable::appendDeferred(EntryRow row) {
    rows_.push_back(std::move(row));
    keyDirty_ = setDirty_ = true;
    dropIdentityIndex();
}

// The set index is extended before the push, while rows_.size() is still the new row's position
// and the row has not been moved from.
void EntryTable::appendKeepingSets(EntryRow row) {
    if (!setDirty_) indexInSet(row, rows_.size());
    rows_.push_back(std::move(row));
    keyDirty_ = true;
    if (identityBuilt_) dropIdentityIndex();
}

void EntryTable::clear() {
    rows_.clear();
    byKey_.clear();
    bySet_.clear();
    keyDirty_ = setDirty_ = false;
    dropIdentityIndex();
}

void EntryTable::reserve(size_t n) {
    rows_.reserve(n);
}

void EntryTable::reindex() {
    keyDirty_ = setDirty_ = true;
    dropIdentityIndex();
}

size_t EntryTable::eraseRows(const std::vector<bool>& marked) {
    const size_t before = rows_.size();
    const std::vector<size_t> moved = Compact(rows_, marked);
    const size_t removed = before - rows_.size();
    // Without a removal no position changed, so all indexes remain valid.
    if (removed == 0) return removed;
    // The bouquets' positions follow the rows in place; the identity indexes are built at their next use.
    keyDirty_ = true;
    dropIdentityIndex();
    // A dirty set index may hold positions that do not belong to the current rows, so they cannot
    // be looked up in moved; the next use rebuilds it.
    if (setDirty_) return removed;
    for (auto& [setNr, set] : bySet_) {
        size_t out = 0;
        set.numbered = 0;
        // Translates old positions in place; out never passes the position being read. If rows 1
        // and 3 of five are removed, a bouquet at 1, 2, 4 becomes 1, 2. A bouquet that loses all
        // its rows keeps an empty record, which is why hasSet also tests for rows.
        for (size_t p : set.rows) {
            if (moved[p] == kGone) continue;
            set.rows[out++] = moved[p];
            if (rows_[moved[p]].T != kEntryMarker) ++set.numbered;
        }
        set.rows.resize(out);
    }
    return removed;
}

void EntryTable::ensureKeyIndex() const {
    if (!keyDirty_) return;
    byKey_.clear();
    byKey_.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
        byKey_.tryEmplace(EntryKey{rows_[i].SetNr, rows_[i].key()}, i);
    keyDirty_ = false;
}

void EntryTable::ensureSetIndex() const {
    if (!setDirty_) return;
    bySet_.clear();
    for (size_t i = 0; i < rows_.size(); ++i)
        indexInSet(rows_[i], i);
    setDirty_ = false;
}

long EntryTable::find(int32_t setNr, const ServiceKey& key) const {
    ensureKeyIndex();
    return byKey_.find(EntryKey{setNr, key});
}

// Works on a copy, so the index keeps table order. Sorting at each call means a changed SeqNr
// needs no reindex().
std::vector<size_t> EntryTable::rowsOfSet(int32_t setNr) const {
    ensureSetIndex();
    auto it = bySet_.find(setNr);
    if (it == bySet_.end()) return {};
    std::vector<size_t> out = it->second.rows;
    std::stable_sort(out.begin(), out.end(),
                     [&](size_t a, size_t b) { return rows_[a].SeqNr < rows_[b].SeqNr; });
    return out;
}

bool EntryTable::hasSet(int32_t setNr) const {
    ensureSetIndex();
    auto it = bySet_.find(setNr);
    return it != bySet_.end() && !it->second.rows.empty();
}

size_t EntryTable::countOfSet(int32_t setNr) const {
    ensureSetIndex();
    auto it = bySet_.find(setNr);
    return it == bySet_.end() ? 0 : it->second.rows.size();
}

// Returns a reference into the index, or to a shared empty list when nothing matches. Copy it
// before changing the table, since an append can extend the list and other changes can drop it.
const std::vector<size_t>& EntryTable::rowsWithKey(const ServiceKey& key) const {
    static const std::vector<size_t> kNone;
    if (!identityBuilt_) {
        byIdentity_.reserve(rows_.size());
        for (size_t i = 0; i < rows_.size(); ++i)
            byIdentity_[rows_[i].key()].push_back(i);
        identityBuilt_ = true;
    }
    auto it = byIdentity_.find(key);
    return it == byIdentity_.end() ? kNone : it->second;
}

size_t EntryTable::numberedCount(int32_t setNr) const {
    ensureSetIndex();
    auto it = bySet_.find(setNr);
    return it == bySet_.end() ? 0 : it->second.numbered;
}

// Takes one of three roads by size: fewer rows than before erase and append, the same identities
// overwrite in place, and otherwise the old positions are reused and the surplus is appended. An
// empty list therefore removes the bouquet. The old rows are matched in table order, not by SeqNr.
void EntryTable::replaceSet(int32_t setNr, std::vector<EntryRow> rows) {
    for (EntryRow& r : rows)
        r.SetNr = setNr;
    ensureSetIndex();
    auto it = bySet_.find(setNr);
    const size_t old = it == bySet_.end() ? 0 : it->second.rows.size();
    if (rows.size() < old) {
        // Shrinking moves every later row: one pass over the table.
        eraseIf([setNr](const EntryRow& e) { return e.SetNr == setNr; });
        reserve(rows_.size() + rows.size());
        // The bouquet moves to the end of the table. The erase left the indexes dirty, so these
        // appends only add rows.
        for (EntryRow& r : rows)
            append(std::move(r));
        return;
    }
    if (old != 0 && old == rows.size()) {
        // The same identities in the same places (names or kinds edited): the index stays as it is.
        SetRows& set = it->second;
        bool sameKeys = true;
        for (size_t i = 0; i < old && sameKeys; ++i)
            sameKeys = rows_[set.rows[i]].key() == rows[i].key();
        if (sameKeys) {
            // Kinds may have changed although the identities did not, and markers carry no number,
            // so the count is taken again.
            set.numbered = 0;
            for (size_t i = 0; i < old; ++i) {
                rows_[set.rows[i]] = std::move(rows[i]);
                if (rows_[set.rows[i]].T != kEntryMarker) ++set.numbered;
            }
            return;
        }
    }
    if (old != 0) {
        // The bouquet's positions take the new rows in order; its identities are indexed anew, the
        // first row of an identity first.
        SetRows& set = it->second;
        dropIdentityIndex();
        // All old identities leave the index before any new one enters, while the old rows can
        // still be read. When A, B becomes B, A, erasing row by row would let the old B block or
        // remove the new one.
        if (!keyDirty_) {
            for (size_t p : set.rows)
                byKey_.erase(EntryKey{setNr, rows_[p].key()});
        }
        set.numbered = 0;
        for (size_t i = 0; i < old; ++i) {
            const size_t p = set.rows[i];
            rows_[p] = std::move(rows[i]);
            if (!keyDirty_) byKey_.tryEmplace(EntryKey{setNr, rows_[p].key()}, p);
            if (rows_[p].T != kEntryMarker) ++set.numbered;
        }
    }
    // With two old rows and five new ones, the first two were placed above and the last three are
    // appended here. For a new bouquet old is 0 and all rows are appended.
    for (size_t i = old; i < rows.size(); ++i)
        append(std::move(rows[i]));
}

// Looks across all bouquets; an empty table gives 0.
int32_t EntryTable::maxSeqNr() const {
    int32_t m = 0;
    for (const EntryRow& r : rows_)
        m = std::max(m, r.SeqNr);
    return m;
}

// ---- LockTable

std::vector<size_t> LockTable::indexOrder() const {
    std::vector<size_t> order(rows_.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return rows_[a].key() < rows_[b].key(); });
    return order;
}

// ---- AltTable

void AltTable::append(AltRow row) {
    // Brings a dirty index up to date first, so the new position joins a list that already has the
    // earlier rows.
    ensureIndex();
    byKey_[row.key()].push_back(rows_.size());
    rows_.push_back(std::move(row));
}

void AltTable::clear() {
    rows_.clear();
    byKey_.clear();
    dirty_ = false;
}

void AltTable::reindex() {
    dirty_ = true;
}

void AltTable::ensureIndex() const {
    if (!dirty_) return;
    byKey_.clear();
    for (size_t i = 0; i < rows_.size(); ++i)
        byKey_[rows_[i].key()].push_back(i);
    dirty_ = false;
}

const std::vector<size_t>& AltTable::withKey(const ServiceKey& key) const {
    static const std::vector<size_t> kNone;
    ensureIndex();
    auto it = byKey_.find(key);
    return it == byKey_.end() ? kNone : it->second;
}

// ---- PosTable

const PosRow* PosTable::get(int32_t pos) const {
    auto it = rows_.find(pos);
    return it == rows_.end() ? nullptr : &it->second;
}

// The map is keyed by PosInt, so changing that field through the pointer does not move the row to
// its new place.
PosRow* PosTable::getMutable(int32_t pos) {
    auto it = rows_.find(pos);
    return it == rows_.end() ? nullptr : &it->second;
}

std::string FormatPosition(int32_t tenths) {
    std::string s;
    // Widened to 64 bits so that negating the smallest int32_t does not overflow. The sign is
    // written on its own because -8 / 10 is 0 and would lose it: -8 gives "-0.8" and 192 gives
    // "19.2".
    int64_t v = tenths;
    if (v < 0) {
        s.push_back('-');
        v = -v;
    }
    AppendDec(s, v / 10);
    s.push_back('.');
    AppendDec(s, v % 10);
    return s;
}

}  // namespace kestrova
