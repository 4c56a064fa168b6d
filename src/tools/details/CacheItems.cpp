/*
 * Maps a cache item to the ServiceRow member that stores it, so that reading, the presence test
 * and writing share one switch and cannot disagree about the field. A stored 0 doubles as absence
 * throughout.
 */
#include "CacheItems.h"

namespace kestrova {

namespace {

int32_t ServiceRow::*Field(CacheItem item) {
    switch (item) {
        case CacheItem::Video:
            return &ServiceRow::servVPID;
        case CacheItem::Mpeg:
            return &ServiceRow::servAPID;
        case CacheItem::Teletext:
            return &ServiceRow::servTPID;
        case CacheItem::Pcr:
            return &ServiceRow::servPPID;
        case CacheItem::Ac3:
            return &ServiceRow::serv3PID;
        case CacheItem::BitstreamDelay:
            return &ServiceRow::servC07BSDelay;
        case CacheItem::PcmDelay:
            return &ServiceRow::servC08PCMDelay;
        case CacheItem::AudioType:
            return &ServiceRow::servC10AudioType;
        case CacheItem::AudioPid:
            return &ServiceRow::servC11AudioPID;
        case CacheItem::PliHeAac:
            return &ServiceRow::servC12PliHEAAC;
        case CacheItem::PliEac3:
            return &ServiceRow::servC13PliEAC3;
        case CacheItem::PliAac:
            return &ServiceRow::servC14PliAAC;
    }
    // A value without a case, such as 5 cast to CacheItem, ends here and addresses the same field
    // as Video.
    return &ServiceRow::servVPID;
}

}  // namespace

// The reference points into the row itself, so it must not be kept longer than the row.
int32_t& CacheValue(ServiceRow& row, CacheItem item) {
    return row.*Field(item);
}

int32_t CacheValue(const ServiceRow& row, CacheItem item) {
    return row.*Field(item);
}

bool CacheItemPresent(const ServiceRow& row, CacheItem item) {
    return CacheValue(row, item) != 0;
}

void SetCacheItem(ServiceRow& row, CacheItem item, std::optional<int32_t> value) {
    CacheValue(row, item) = value.value_or(0);
}

}  // namespace kestrova
