#pragma once
// A generated version-4 services database that looks like a large real one: satellites east and
// west, terrestrial and cable transponders, mixed service types, UTF-8 names, packages, cache
// items, CA ids and some flags. The same arguments give the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrova::bench {

std::string SyntheticServicesDb(size_t services, size_t transponders, uint32_t seed = 1);

}  // namespace kestrova::bench
