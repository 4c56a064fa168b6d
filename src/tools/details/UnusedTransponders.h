#pragma once
// The transponder editor's link to the set's store of transponders that no service uses.
#include "FileSet.h"

namespace kestrova {

// The transponder with this key is used again (a key change moved services onto it): it leaves
// the store of unused transponders, so the services file does not carry the key twice.
void TransponderNowUsed(FileSet& set, const TransponderKey& key);

}  // namespace kestrova
