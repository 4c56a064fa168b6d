#pragma once
// What the import and export commands need of the program besides the UiPort: the window's state
// (a set loaded, unsaved changes), its save, the file dialogs and the stored folders. The defaults
// do nothing, so tests and tools override only what they use.
#include <optional>
#include <string>

#include "FileSet.h"
#include "Options.h"
#include "SetSession.h"

namespace kestrova {

struct ExchangeOptions {
    FileSetOptions fileOptions;
    // "ShowResultMessages": informational closing boxes.
    bool ShowResultMsg = true;
    // The locale's decimal separator for satellite positions in the exported files.
    char decimalPoint = '.';
};

class ExchangeHooks {
  public:
    virtual ~ExchangeHooks() = default;

    // A set is loaded (the file-info button's flag) and it has unsaved changes (the save button's).
    virtual bool setLoaded() { return false; }
    virtual bool unsavedChanges() { return false; }
    // The save command; true when every file was written.
    virtual bool save() { return false; }

    // The save-file dialog offering proposal (an existing file is replaced without a question) and
    // the open-file dialog (the file must exist), both with the text-file filter; none when cancelled.
    virtual std::optional<std::string> saveFileName(const std::string& /*proposal*/) { return std::nullopt; }
    virtual std::optional<std::string> openFileName(const std::string& /*title*/) { return std::nullopt; }

    // "LastUsedDirectory" and "User Bouquet Directory" (none when the value is missing).
    virtual std::string lastUsedDirectory() { return {}; }
    virtual void setLastUsedDirectory(const std::string& /*dir*/) {}
    virtual std::optional<std::string> userBouquetDirectory() { return std::nullopt; }
    virtual void setUserBouquetDirectory(const std::string& /*dir*/) {}

    virtual void setMenu(MenuState /*state*/) {}
    virtual void setCaption(const std::string& /*caption*/) {}

    // The window lets go of whatever set it holds before an empty one is built in it (views emptied,
    // tables and tree cleared); the default clears the tables and the tree.
    virtual void closeLoadedSet(FileSet& set) { set.clearTables(); }
    // The shown bouquet is written back into its table before a command adds to the tables.
    virtual void storeDetails() {}
    // Services or bouquets were added: the services list takes the table's size and repaints, the
    // counters are updated, the tree shows its new nodes expanded and the shown bouquet is shown again.
    virtual void setContentsAdded() {}
};

}  // namespace kestrova
