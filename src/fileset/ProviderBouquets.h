#pragma once
// The provider bouquets file "bouquets".
#include <string>

#include "FileSet.h"
#include "Footer.h"
#include "Options.h"
#include "SetFolder.h"

namespace kestrova {

class UiPort;

// Reads "bouquets" when the folder holds it: one node under "Providers" per bouquet (sorted by
// text at the end) and its entries in cdsFBQ; takes the bouquets' lock rows from cdsLock.
// Returns the number of bad lines. IoError passes through.
int ReadProviderBouquets(FileSet& set, const SetFolder& folder, const FileSetOptions& options, UiPort& ui);

// "bouquets" as written for version 2 (LF line ends), ending with the footer line.
std::string ProviderBouquetsContent(const FileSet& set, const WriteStamp& stamp);

}  // namespace kestrova
