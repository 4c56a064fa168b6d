#pragma once
// Two bulk commands of the bouquet tree: removing the bouquets of a root that hold a given number
// of entries, and splitting the provider bouquets of a receiver's scan into one bouquet per
// satellite position ("E19.2 Name", "W30.0 Name").
#include <cstddef>
#include <string>

#include "ListsContext.h"

namespace kestrova {

enum class CleanUpSize { Empty, AskForCount };

// "Remove empty bouquets" and "Remove bouquets with only x service(s)": removes, under the
// selected root (or the selected bouquet's root), every bouquet with exactly x table rows, markers
// included. The TV and radio roots keep at least one bouquet. Returns the number removed; -1 when
// cancelled or nothing is selected.
int RemoveBouquetsBySize(ListsContext& c, CleanUpSize size);

// The "E"/"W" prefix of a position in tenths of a degree: "E19.2", "E05.0", "W30.0" (also for the
// 3600-based 3300), "E130.0", "E888.8" for terrestrial.
std::string SatellitePrefix(int32_t pos);

struct PrefixResult {
    size_t entries = 0;  // rows of the provider table afterwards
    int prefixed = 0;    // bouquets made
    size_t kept = 0;     // rows that stayed in their old bouquet
};

// "Prefix bouquets with satellite position": every provider bouquet read from the receiver's
// "bouquets" file (set number 0 or more) is split into one bouquet per position of its services.
// A row whose new bouquet cannot be made (its service is unknown, the name would be too long, or no
// set number is left) stays in its old bouquet, which then stays too.
PrefixResult PrefixBouquetsWithPosition(ListsContext& c);

}  // namespace kestrova
