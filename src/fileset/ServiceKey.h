#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

namespace kestrova {

// A service's identity: SID, namespace, TSID, NID and service type (index order).
struct ServiceKey {
    int32_t sid = 0;
    int32_t uniq = 0;
    int32_t tsid = 0;
    int32_t nid = 0;
    int32_t type = 0;
    friend bool operator==(const ServiceKey&, const ServiceKey&) = default;
    friend auto operator<=>(const ServiceKey&, const ServiceKey&) = default;
};

// A transponder's identity: namespace, TSID and NID.
struct TransponderKey {
    int32_t uniq = 0;
    int32_t tsid = 0;
    int32_t nid = 0;
    friend bool operator==(const TransponderKey&, const TransponderKey&) = default;
    friend auto operator<=>(const TransponderKey&, const TransponderKey&) = default;
};

inline size_t HashMix(size_t h, uint32_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

struct ServiceKeyHash {
    size_t operator()(const ServiceKey& k) const {
        size_t h = static_cast<uint32_t>(k.sid);
        h = HashMix(h, static_cast<uint32_t>(k.uniq));
        h = HashMix(h, static_cast<uint32_t>(k.tsid));
        h = HashMix(h, static_cast<uint32_t>(k.nid));
        return HashMix(h, static_cast<uint32_t>(k.type));
    }
};

struct TransponderKeyHash {
    size_t operator()(const TransponderKey& k) const {
        size_t h = static_cast<uint32_t>(k.uniq);
        h = HashMix(h, static_cast<uint32_t>(k.tsid));
        return HashMix(h, static_cast<uint32_t>(k.nid));
    }
};

// Set number followed by a service identity: the key of the bouquet entry tables.
struct EntryKey {
    int32_t setNr = 0;
    ServiceKey key;
    friend bool operator==(const EntryKey&, const EntryKey&) = default;
};

struct EntryKeyHash {
    size_t operator()(const EntryKey& k) const {
        return HashMix(ServiceKeyHash{}(k.key), static_cast<uint32_t>(k.setNr));
    }
};

}  // namespace kestrova
