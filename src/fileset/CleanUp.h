#pragma once
// The clean-up that ends every save: removes from the folder the files the saved set no longer uses.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
// The files the save has just written and the bouquet files each names, so the clean-up need not
// read back what is still in memory; a file it does not hold is read from the folder.
class WrittenLists {
  public:
    void add(std::string_view name, std::string_view content);
    // The same with the names namedIn found in its content, on any thread.
    void add(std::string_view name, std::vector<std::string> named);
    static std::vector<std::string> namedIn(std::string_view content);
    const std::vector<std::string>* find(const std::string& name) const;

  private:
    std::unordered_map<std::string, std::vector<std::string>> named_;
};

void CleanSaveDirectory(const SetFolder& folder, int settingsVersion, const FileSetOptions& options,
                        BackupSession& session, UiPort& ui, const WrittenLists* written = nullptr);

// A name a set of any version can hold (the names DeleteBackup may remove the backups of).
bool IsSetFileName(std::string_view name);

}  // namespace kestrova
