#pragma once
// The PID cache items the details dialog edits, read and written through one place, so that the
// dialog keeps what the file held: an item the user did not touch keeps its stored value (a 0
// read from the file included), an emptied field or a typed 0 removes it.
#include <cstdint>
#include <optional>

#include "Tables.h"

namespace kestrova {

enum class CacheItem : int {
    Video = 0,
    Mpeg = 1,
    Teletext = 2,
    Pcr = 3,
    Ac3 = 4,
    BitstreamDelay = 7,
    PcmDelay = 8,
    AudioType = 10,
    AudioPid = 11,
    PliHeAac = 12,
    PliEac3 = 13,
    PliAac = 14,
};

int32_t& CacheValue(ServiceRow& row, CacheItem item);
int32_t CacheValue(const ServiceRow& row, CacheItem item);

// Whether the services line carries the item. Until the rows keep a stored 0 apart, an item is
// present when its value is not 0.
bool CacheItemPresent(const ServiceRow& row, CacheItem item);

// Sets the item; nullopt or 0 removes it.
void SetCacheItem(ServiceRow& row, CacheItem item, std::optional<int32_t> value);

}  // namespace kestrova
