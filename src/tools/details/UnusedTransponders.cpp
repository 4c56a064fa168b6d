/*
 * Takes a key out of the set's unused store once services use it.
 */
#include "UnusedTransponders.h"

namespace kestrova {

void TransponderNowUsed(FileSet& set, const TransponderKey& key) {
    set.unusedTransponders.remove(key);
}

}  // namespace kestrova
