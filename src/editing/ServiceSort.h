#pragma once
// Sort keys of the services list. A key packs what decides a comparison into four integers
// (numbers biased to unsigned; a text as its first fifteen upper-cased bytes and its length), so
// sorting compares integers and reads a row only when two texts of 16 bytes or more share their
// first fifteen.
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

// The key of a text: fifteen bytes with the letters a to z upper-cased (zeros past the end), then
// min(length, 16); two texts with equal keys are equal unless both are 16 bytes or longer.
struct TextKey {
    uint64_t hi = 0;
    uint64_t lo = 0;
    friend auto operator<=>(const TextKey&, const TextKey&) = default;
};
TextKey TextPrefixKey(const char* data, size_t size);
inline constexpr uint64_t kLongText = 16;

struct ServiceSortKey {
    uint64_t k[4];  // the primary field in 0 and 1, the secondary one in 2 and 3
    uint32_t row;   // table position; the last tie-break, so the order is total
};

// The key fields of an order (sortUseService appends the name to every key but the name's).
class ServiceSorter {
  public:
    ServiceSorter(ServiceOrder order, bool sortUseService);

    // One key per table row, in table order.
    std::vector<ServiceSortKey> buildKeys(const ServiceTable& table) const;
    // Sorts keys of table into the order less() gives: by the integers first, then the few runs
    // of long texts that share their first fifteen bytes by their whole texts.
    void sort(const ServiceTable& table, std::vector<ServiceSortKey>& keys) const;
    bool less(const ServiceTable& table, const ServiceSortKey& x, const ServiceSortKey& y) const {
        if (x.k[0] != y.k[0]) return x.k[0] < y.k[0];
        if (x.k[1] != y.k[1]) return x.k[1] < y.k[1];
        if (primary_ != Text::None && (x.k[1] & 0xFF) == kLongText) {
            int c = compareLong(table, x.row, y.row, primary_);
            if (c != 0) return c < 0;
        }
        if (x.k[2] != y.k[2]) return x.k[2] < y.k[2];
        if (x.k[3] != y.k[3]) return x.k[3] < y.k[3];
        if (secondary_ != Text::None && (x.k[3] & 0xFF) == kLongText) {
            int c = compareLong(table, x.row, y.row, secondary_);
            if (c != 0) return c < 0;
        }
        return x.row < y.row;
    }

    // A comparator for std::sort over keys of table.
    struct Less {
        const ServiceSorter* sorter;
        const ServiceTable* table;
        bool operator()(const ServiceSortKey& x, const ServiceSortKey& y) const {
            return sorter->less(*table, x, y);
        }
    };
    Less comparator(const ServiceTable& table) const { return Less{this, &table}; }

    enum class Text : uint8_t { None, Name, Package, TypeText };

  private:
    // Two texts whose keys tie: both are sixteen bytes or longer and share their first fifteen.
    static int compareLong(const ServiceTable& table, uint32_t x, uint32_t y, Text t);
    // Whether the texts of a run of keys are all equal.
    static bool sameTexts(const ServiceTable& table, const ServiceSortKey* first, const ServiceSortKey* last,
                          Text t);

    ServCol column_;
    Text primary_ = Text::None;
    Text secondary_ = Text::None;
};

}  // namespace kestrova
