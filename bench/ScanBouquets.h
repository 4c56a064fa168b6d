#pragma once
// Bouquets for the generated services as a receiver holds them: user bouquets (each opened by a
// marker) and the provider bouquets a transponder scan makes, one per provider with its services
// from every satellite it is on, numbered from 0 as read from "bouquets".
#include <cstddef>

#include "FileSet.h"

namespace kestrova::bench {

// userBouquets TV bouquets holding every service round-robin, then emptyBouquets without entries.
void AddUserBouquets(FileSet& set, size_t userBouquets, size_t emptyBouquets = 0);
// providerBouquets scan-made provider bouquets over every service of the set.
void AddScanProviderBouquets(FileSet& set, size_t providerBouquets);

}  // namespace kestrova::bench
