#pragma once
// A key -> row position index in one flat array (open addressing, linear probing). The tables'
// indexes hold tens of thousands of keys that a set's open builds and a lookup per entry reads:
// node-based maps cost an allocation per key, a cache miss per lookup and a free per key at the end.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrova {

template <class Key, class Hash>
class FlatIndex {
  public:
    void clear() {
        slots_.clear();
        size_ = 0;
        growAt_ = 0;
    }
    // Room for n keys without growing.
    void reserve(size_t n) {
        if (capacityFor(n) > slots_.size()) rehash(capacityFor(n));
    }
    size_t size() const { return size_; }

    // Stores pos under key unless the key is there already (the first one stays).
    void tryEmplace(const Key& key, size_t pos) {
        if (size_ >= growAt_) rehash(capacityFor(size_ + 1));
        const size_t mask = slots_.size() - 1;
        for (size_t i = Hash{}(key)&mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (s.pos == kEmpty) {
                s.key = key;
                s.pos = static_cast<uint32_t>(pos);
                ++size_;
                return;
            }
            if (s.key == key) return;
        }
    }

    // Removes key; the keys after it in its run move back, so every lookup still ends at an empty slot.
    void erase(const Key& key) {
        if (slots_.empty()) return;
        const size_t mask = slots_.size() - 1;
        size_t i = Hash{}(key)&mask;
        for (;; i = (i + 1) & mask) {
            if (slots_[i].pos == kEmpty) return;
            if (slots_[i].key == key) break;
        }
        for (size_t j = (i + 1) & mask; slots_[j].pos != kEmpty; j = (j + 1) & mask) {
            const size_t home = Hash{}(slots_[j].key) & mask;
            // A key whose home lies cyclically in (i, j] is still reachable where it is.
            const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (stays) continue;
            slots_[i] = slots_[j];
            i = j;
        }
        slots_[i] = Slot{};
        --size_;
    }

    // Row position of key; -1 when none.
    long find(const Key& key) const {
        if (slots_.empty()) return -1;
        const size_t mask = slots_.size() - 1;
        for (size_t i = Hash{}(key)&mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.pos == kEmpty) return -1;
            if (s.key == key) return static_cast<long>(s.pos);
        }
    }

  private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    struct Slot {
        Key key{};
        uint32_t pos = kEmpty;
    };

    // A power of two at least twice n (at most half full).
    static size_t capacityFor(size_t n) {
        size_t c = 16;
        while (c < 2 * n)
            c *= 2;
        return c;
    }

    void rehash(size_t capacity) {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(capacity, Slot{});
        size_ = 0;
        growAt_ = capacity / 2;
        for (const Slot& s : old) {
            if (s.pos != kEmpty) tryEmplace(s.key, s.pos);
        }
    }

    std::vector<Slot> slots_;
    size_t size_ = 0;
    size_t growAt_ = 0;  // the size at which the next key makes it grow
};

// For plain integer keys (running numbers).
struct IntKeyHash {
    size_t operator()(int32_t v) const {
        uint64_t x = static_cast<uint32_t>(v) * 0x9e3779b97f4a7c15ull;
        return static_cast<size_t>(x ^ (x >> 32));
    }
};

}  // namespace kestrova
