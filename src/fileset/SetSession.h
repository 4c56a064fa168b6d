#pragma once
// Opening and saving a whole file-set: the open, save and save-as commands as core operations.
#include <functional>
#include <memory>
#include <string>

#include "FileSet.h"
#include "Footer.h"
#include "Options.h"
#include "UiPort.h"

namespace kestrova {

enum class MenuState { Off, Loaded, Changed };

// What the open and save roads need of the main window besides the UiPort. Defaults do nothing.
class SessionHooks {
  public:
    virtual ~SessionHooks() = default;
    // The stored "LastUsedDirectory".
    virtual std::string lastUsedDirectory() { return {}; }
    virtual void setLastUsedDirectory(const std::string& /*dir*/) {}
    virtual void setCaption(const std::string& /*caption*/) {}
    virtual void setMenu(MenuState /*state*/) {}
    // The views let go of the old set (filters emptied, contents list emptied) just before a new one
    // is installed, and show it afterwards (tree expanded, first TV bouquet shown).
    virtual void beforeSetReplaced() {}
    virtual void afterSetLoaded() {}
    // The shown bouquet is written back into its table before a save.
    virtual void storeDetails() {}
    // The services list's package and name filters emptied, system and encryption choices reset.
    virtual void resetServiceFilters() {}
};

struct OpenErrors {
    int services = 0;  // services file plus the lock file's bad lines
    int bouquets = 0;  // "bouquets"
    int tv = 0;
    int radio = 0;
    int total() const { return services + bouquets + tv + radio; }
};

class SetSession {
  public:
    SetSession(FileSetOptions& options, UiPort& ui, SessionHooks& hooks);

    FileSet& set() { return *set_; }
    const FileSet& set() const { return *set_; }
    MenuState menu() const { return menu_; }
    // The unsaved-changes flag.
    bool changed() const { return menu_ == MenuState::Changed; }
    // A set is loaded (the file-info button's flag).
    bool loaded() const { return loaded_; }
    void setMenu(MenuState state);
    void markChanged() { setMenu(MenuState::Changed); }
    const OpenErrors& lastOpenErrors() const { return lastErrors_; }

    // The stamp written into footers; by default the program version and the current time.
    std::function<WriteStamp()> stamp;

    // The open command; true when a new set was loaded.
    bool open();
    // The save command; true when every file was written.
    bool save();
    // The save-as command; false when cancelled or failed.
    bool saveAs();

    // The open road on a folder without the folder dialog (the reopen rule). The loaded set keeps
    // its Dir until the new one has been read; askToSave puts the unsaved-changes question first.
    bool openFolder(const std::string& dir, bool askToSave = false);

    // The open's question about unsaved changes (Yes saves); false when the user cancelled or the
    // save failed. Also asked before a receive replaces the set's files.
    bool askToSaveFirst();

  private:
    bool openChosen(std::string dir);
    bool readInto(FileSet& fresh, OpenErrors& errors);
    void report(const FileSet& fresh, const OpenErrors& errors);

    FileSetOptions& options_;
    UiPort& ui_;
    SessionHooks& hooks_;
    std::unique_ptr<FileSet> set_;
    MenuState menu_ = MenuState::Off;
    bool loaded_ = false;
    OpenErrors lastErrors_;
};

namespace detail {
// Writes every file of a save on the saving thread, one after the other (a large set's are
// otherwise made and written on a few threads).
void SaveOnOneThread(bool on);
}  // namespace detail

}  // namespace kestrova
