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

void EntryTable::append(EntryRow row) {
    ensureIndex();
    size_t i = rows_.size();
    byKey_.try_emplace(EntryKey{row.SetNr, row.key()}, i);
    bySet_[row.SetNr].push_back(i);
    rows_.push_back(std::move(row));
}

void EntryTable::clear() {
    rows_.clear();
    byKey_.clear();
    bySet_.clear();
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
    byKey_.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) {
        byKey_.try_emplace(EntryKey{rows_[i].SetNr, rows_[i].key()}, i);
        bySet_[rows_[i].SetNr].push_back(i);
    }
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
    std::vector<size_t> out = it->second;
    std::stable_sort(out.begin(), out.end(),
                     [&](size_t a, size_t b) { return rows_[a].SeqNr < rows_[b].SeqNr; });
    return out;
}

bool EntryTable::hasSet(int32_t setNr) const {
    ensureIndex();
    auto it = bySet_.find(setNr);
    return it != bySet_.end() && !it->second.empty();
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
