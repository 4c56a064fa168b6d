#pragma once
// The clean-up that ends every save: removes from the folder the files the saved set no longer uses.
#include "Options.h"
#include "SafeWrite.h"
#include "SetFolder.h"
#include "UiPort.h"

namespace kestrova {

// Version 4: user bouquet and alternatives files that the index files (and the bouquet files they
// name) no longer name. Version 2: the files of versions 3/4. Versions 3/4: the files of version 2.
// With DeleteBackup: the _bak/_org copies of set files. Each removed file first gets the backup rule
// (unless DeleteBackup; once per session) and each removal is logged. Backups, temporary files and
// folders are never touched; a file whose backup fails, or that cannot be removed, stays.
void CleanSaveDirectory(const SetFolder& folder, int settingsVersion, const FileSetOptions& options,
                        BackupSession& session, UiPort& ui);

// A name a set of any version can hold (the names DeleteBackup may remove the backups of).
bool IsSetFileName(std::string_view name);

}  // namespace kestrova
