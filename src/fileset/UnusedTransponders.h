#pragma once
// The transponders of a services file that no service uses. The save rebuilds cdsTSID from the
// services alone, so without this store every such transponder would be lost by an unedited save.
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "ServiceKey.h"
#include "Tables.h"

namespace kestrova {

// Filled by the services reader; written by the services writer after the transponders that carry
// services (one that a service carries again is written once, from the service). Rows keep the
// order they were added in. The transponder editor and the satellites.xml tools use the API:
//   get(key)     the stored row of a transponder, or nullptr
//   add(row)     stores a transponder (replaces the row with the same key)
//   remove(key)  takes one out, e.g. when a key change replaces it or a service now carries it
class UnusedTransponders {
  public:
    const std::vector<TransponderRow>& rows() const { return rows_; }
    size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }

    const TransponderRow* get(const TransponderKey& key) const;
    void add(TransponderRow row);
    // True when a row was removed.
    bool remove(const TransponderKey& key);
    void clear();

  private:
    std::vector<TransponderRow> rows_;
    std::unordered_map<TransponderKey, size_t, TransponderKeyHash> byKey_;
};

}  // namespace kestrova
