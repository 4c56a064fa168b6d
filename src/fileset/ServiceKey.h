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

// A strong 64-bit mix: identities differ mostly in a few low bits of some fields, and a weak
// combination of them gives long bucket chains.
inline uint64_t Mix64(uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

inline uint64_t Pack(int32_t hi, int32_t lo) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(hi)) << 32) | static_cast<uint32_t>(lo);
}

inline size_t HashMix(size_t h, uint32_t v) {
    return static_cast<size_t>(Mix64(h ^ Mix64(v + 0x9e3779b97f4a7c15ull)));
}

struct ServiceKeyHash {
    size_t operator()(const ServiceKey& k) const {
        uint64_t h = Mix64(Pack(k.sid, k.uniq));
        h = Mix64(h ^ Pack(k.tsid, k.nid));
        return static_cast<size_t>(Mix64(h ^ static_cast<uint32_t>(k.type)));
    }
};

struct TransponderKeyHash {
    size_t operator()(const TransponderKey& k) const {
        return static_cast<size_t>(Mix64(Mix64(Pack(k.uniq, k.tsid)) ^ static_cast<uint32_t>(k.nid)));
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
