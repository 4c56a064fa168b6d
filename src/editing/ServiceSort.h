#pragma once
// Sort keys of the services list. A key packs what decides most comparisons into two integers
// (numbers biased to unsigned; texts as their first seven upper-cased bytes and their length), so
// sorting mostly compares integers and reads a row only when two long texts tie.
#include <cstdint>
#include <vector>

#include "ServiceColumns.h"

namespace kestrova {

// The order of the services list: by a column's key, or the open road's name-then-package order.
struct ServiceOrder {
    ServCol column = ServCol::Service;
    bool namePackage = true;

    static ServiceOrder Column(ServCol c) { return {c, false}; }
    static ServiceOrder NameThenPackage() { return {ServCol::Service, true}; }
    int id() const { return namePackage ? kServColumnCount : static_cast<int>(column); }
    friend bool operator==(const ServiceOrder&, const ServiceOrder&) = default;
};
inline constexpr int kServiceOrderCount = kServColumnCount + 1;

struct ServiceSortKey {
    uint64_t a = 0;
    uint64_t b = 0;
    uint32_t row = 0;  // table position; the last tie-break, so the order is total
};

// The key fields of an order (sortUseService appends the name to every key but the name's).
class ServiceSortSpec {
  public:
    ServiceSortSpec(ServiceOrder order, bool sortUseService);

    // One key per table row, in table order.
    std::vector<ServiceSortKey> buildKeys(const ServiceTable& table) const;
    bool less(const ServiceTable& table, const ServiceSortKey& x, const ServiceSortKey& y) const;

    // A comparator for std::sort over keys of table.
    struct Less {
        const ServiceSortSpec* spec;
        const ServiceTable* table;
        bool operator()(const ServiceSortKey& x, const ServiceSortKey& y) const {
            return spec->less(*table, x, y);
        }
    };
    Less comparator(const ServiceTable& table) const { return Less{this, &table}; }

    enum class Text : uint8_t { None, Name, Package, TypeText };

  private:
    ServCol column_;
    Text primary_ = Text::None;
    Text secondary_ = Text::None;
};

// The key of a text: seven bytes with the letters a to z upper-cased, then min(length, 8).
uint64_t TextPrefixKey(const char* data, size_t size);

}  // namespace kestrova
