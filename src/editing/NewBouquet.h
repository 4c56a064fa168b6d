#pragma once
// The one source of new bouquet file names and set numbers.
#include <optional>

#include "FileSet.h"

namespace kestrova {

class UiPort;

// A new bouquet of a kind: TV and radio bouquets get the first free "userbouquet.xxxxx.tv" or
// ".radio" name from ace00 up and the lowest free set number from 0 to 1000; provider bouquets the
// first free number from -1 down to -999 and no file name. A set number is taken when a bouquet
// of the kind has it or the kind's entry table still holds rows with it. At a limit an error box
// is shown and nothing is returned; the caller then makes no bouquet.
std::optional<TListData> NewBouquet(const FileSet& set, BouquetKind kind, UiPort& ui);

}  // namespace kestrova
