#include "UnusedTransponders.h"

namespace kestrova {

void TransponderNowUsed(FileSet& /*set*/, const TransponderKey& /*key*/) {}

}  // namespace kestrova
