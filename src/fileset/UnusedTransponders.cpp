/*
 * Keeps rows in a vector and finds them through a map from key to position, so each change must
 * update both.
 */
#include "UnusedTransponders.h"

namespace kestrova {

const TransponderRow* UnusedTransponders::get(const TransponderKey& key) const {
    auto it = byKey_.find(key);
    // The pointer holds only until rows_ next changes.
    return it == byKey_.end() ? nullptr : &rows_[it->second];
}

void UnusedTransponders::add(TransponderRow row) {
    auto [it, inserted] = byKey_.try_emplace(row.key(), rows_.size());
    if (inserted) {
        rows_.push_back(std::move(row));
    } else {
        rows_[it->second] = std::move(row);
    }
}

bool UnusedTransponders::remove(const TransponderKey& key) {
    auto it = byKey_.find(key);
    if (it == byKey_.end()) return false;
    const size_t at = it->second;
    byKey_.erase(it);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(at));
    // Later rows moved down by one: after removing position 1, positions 2 and 3 become 1 and 2.
    for (auto& [k, pos] : byKey_) {
        if (pos > at) --pos;
    }
    return true;
}

void UnusedTransponders::clear() {
    rows_.clear();
    byKey_.clear();
}

}  // namespace kestrova
