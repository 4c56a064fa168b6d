#include "Tables.h"

#include <algorithm>
#include <numeric>

#include "Numbers.h"

namespace kestrova {

// ---- ServiceTable

void ServiceTable::append(ServiceRow row) {
    ensureIndex();
    size_t i = rows_.size();
    byKey_.try_emplace(row.key(), i);
    byAceNr_.try_emplace(row.servAceNr, i);
    byKeyAnyType_.try_emplace(ServiceKey{row.servSID, row.servUniq, row.servTSID, row.servNID, 0}, i);
    rows_.push_back(std::move(row));
    ++generation_;
}

void ServiceTable::clear() {
    ++generation_;
    rows_.clear();
    byKey_.clear();
    byAceNr_.clear();
    byKeyAnyType_.clear();
    dirty_ = false;
}

void ServiceTable::reserve(size_t n) {
    rows_.reserve(n);
    byKey_.reserve(n);
    byAceNr_.reserve(n);
    byKeyAnyType_.reserve(n);
}

void ServiceTable::reindex() {
    dirty_ = true;
    ++generation_;
}

void ServiceTable::ensureIndex() const {
    if (!dirty_) return;
    byKey_.clear();
    byAceNr_.clear();
    byKeyAnyType_.clear();
    byKey_.reserve(rows_.size());
    byAceNr_.reserve(rows_.size());
    byKeyAnyType_.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) {
        byKey_.try_emplace(rows_[i].key(), i);
        byAceNr_.try_emplace(rows_[i].servAceNr, i);
        const ServiceRow& r = rows_[i];
        byKeyAnyType_.try_emplace(ServiceKey{r.servSID, r.servUniq, r.servTSID, r.servNID, 0}, i);
    }
    dirty_ = false;
}

long ServiceTable::find(const ServiceKey& key) const {
    ensureIndex();
    auto it = byKey_.find(key);
    return it == byKey_.end() ? -1 : static_cast<long>(it->second);
}

long ServiceTable::findByAceNr(int32_t aceNr) const {
    ensureIndex();
    auto it = byAceNr_.find(aceNr);
    return it == byAceNr_.end() ? -1 : static_cast<long>(it->second);
}

const ServiceRow* ServiceTable::get(const ServiceKey& key) const {
    long i = find(key);
    return i < 0 ? nullptr : &rows_[static_cast<size_t>(i)];
}

ServiceRow* ServiceTable::getMutable(const ServiceKey& key) {
    ++generation_;
    long i = find(key);
    return i < 0 ? nullptr : &rows_[static_cast<size_t>(i)];
}

long ServiceTable::findAnyType(int32_t sid, int32_t uniq, int32_t tsid, int32_t nid) const {
    ensureIndex();
    auto it = byKeyAnyType_.find(ServiceKey{sid, uniq, tsid, nid, 0});
    return it == byKeyAnyType_.end() ? -1 : static_cast<long>(it->second);
}

// ---- TransponderTable

void TransponderTable::append(TransponderRow row) {
    byKey_.try_emplace(row.key(), rows_.size());
    rows_.push_back(std::move(row));
}

void TransponderTable::removeLast() {
    if (rows_.empty()) return;
    auto it = byKey_.find(rows_.back().key());
    if (it != byKey_.end() && it->second == rows_.size() - 1) byKey_.erase(it);
    rows_.pop_back();
}

void TransponderTable::clear() {
    rows_.clear();
    byKey_.clear();
}

long TransponderTable::find(const TransponderKey& key) const {
    auto it = byKey_.find(key);
    return it == byKey_.end() ? -1 : static_cast<long>(it->second);
}

const TransponderRow* TransponderTable::get(const TransponderKey& key) const {
    long i = find(key);
    return i < 0 ? nullptr : &rows_[static_cast<size_t>(i)];
}

// ---- EntryTable

void EntryTable::indexRow(size_t i) const {
    const EntryRow& row = rows_[i];
    byKey_.try_emplace(EntryKey{row.SetNr, row.key()}, i);
    SetRows& set = bySet_[row.SetNr];
    set.rows.push_back(i);
    if (row.T != kEntryMarker) ++set.numbered;
}

void EntryTable::append(EntryRow row) {
    ensureIndex();
    rows_.push_back(std::move(row));
    indexRow(rows_.size() - 1);
    if (identityBuilt_) byIdentity_[rows_.back().key()].push_back(rows_.size() - 1);
}

void EntryTable::clear() {
    rows_.clear();
    byKey_.clear();
    bySet_.clear();
    byIdentity_.clear();
    identityBuilt_ = false;
    dirty_ = false;
}

void EntryTable::reserve(size_t n) {
    rows_.reserve(n);
    byKey_.reserve(n);
}

void EntryTable::reindex() {
    dirty_ = true;
}

size_t EntryTable::eraseRows(const std::vector<bool>& marked) {
    size_t out = 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (i < marked.size() && marked[i]) continue;
        if (out != i) rows_[out] = std::move(rows_[i]);
        ++out;
    }
    size_t removed = rows_.size() - out;
    rows_.resize(out);
    if (removed != 0) reindex();
    return removed;
}

void EntryTable::ensureIndex() const {
    if (!dirty_) return;
    byKey_.clear();
    bySet_.clear();
    byIdentity_.clear();
    identityBuilt_ = false;
    byKey_.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
        indexRow(i);
    dirty_ = false;
}

long EntryTable::find(int32_t setNr, const ServiceKey& key) const {
    ensureIndex();
    auto it = byKey_.find(EntryKey{setNr, key});
    return it == byKey_.end() ? -1 : static_cast<long>(it->second);
}

std::vector<size_t> EntryTable::rowsOfSet(int32_t setNr) const {
    ensureIndex();
    auto it = bySet_.find(setNr);
    if (it == bySet_.end()) return {};
    std::vector<size_t> out = it->second.rows;
    std::stable_sort(out.begin(), out.end(),
                     [&](size_t a, size_t b) { return rows_[a].SeqNr < rows_[b].SeqNr; });
    return out;
}

bool EntryTable::hasSet(int32_t setNr) const {
    ensureIndex();
    auto it = bySet_.find(setNr);
    return it != bySet_.end() && !it->second.rows.empty();
}

size_t EntryTable::countOfSet(int32_t setNr) const {
    ensureIndex();
    auto it = bySet_.find(setNr);
    return it == bySet_.end() ? 0 : it->second.rows.size();
}

const std::vector<size_t>& EntryTable::rowsWithKey(const ServiceKey& key) const {
    static const std::vector<size_t> kNone;
    ensureIndex();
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
    ensureIndex();
    auto it = bySet_.find(setNr);
    return it == bySet_.end() ? 0 : it->second.numbered;
}

void EntryTable::replaceSet(int32_t setNr, std::vector<EntryRow> rows) {
    for (EntryRow& r : rows)
        r.SetNr = setNr;
    ensureIndex();
    auto it = bySet_.find(setNr);
    const size_t old = it == bySet_.end() ? 0 : it->second.rows.size();
    if (rows.size() < old) {
        // Shrinking moves every later row: one pass over the table.
        eraseIf([setNr](const EntryRow& e) { return e.SetNr == setNr; });
        reserve(rows_.size() + rows.size());
        for (EntryRow& r : rows)
            append(std::move(r));
        return;
    }
    if (old != 0) {
        // The bouquet's positions take the new rows in order; its keys are indexed anew, the first
        // row of an identity first.
        SetRows& set = it->second;
        byIdentity_.clear();
        identityBuilt_ = false;
        for (size_t p : set.rows)
            byKey_.erase(EntryKey{setNr, rows_[p].key()});
        set.numbered = 0;
        for (size_t i = 0; i < old; ++i) {
            const size_t p = set.rows[i];
            rows_[p] = std::move(rows[i]);
            byKey_.try_emplace(EntryKey{setNr, rows_[p].key()}, p);
            if (rows_[p].T != kEntryMarker) ++set.numbered;
        }
    }
    for (size_t i = old; i < rows.size(); ++i)
        append(std::move(rows[i]));
}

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

PosRow* PosTable::getMutable(int32_t pos) {
    auto it = rows_.find(pos);
    return it == rows_.end() ? nullptr : &it->second;
}

std::string FormatPosition(int32_t tenths) {
    std::string s;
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
