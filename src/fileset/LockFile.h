#pragma once
// The parental-control list: "services.locked" (version 2), "blacklist" or "whitelist".
#include <string>

#include "FileSet.h"
#include "Options.h"
#include "SetFolder.h"

namespace kestrova {

class UiPort;

// Chooses blacklist or whitelist, reads the lock file into cdsLock and sets servLock on the
// services it names. Bouquet locks stay in cdsLock for the bouquet readers to take. Returns the
// number of bad lines (they count as services file errors). IoError passes through.
int ReadLockFile(FileSet& set, const SetFolder& folder, UiPort& ui);

// The lock file as written (LF line ends): version-2 header, the kept cdsLock rows, the locked
// services and the locked bouquets of the tree.
std::string LockFileContent(const FileSet& set, const FileSetOptions& options);

}  // namespace kestrova
