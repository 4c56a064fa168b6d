#pragma once
// The three lists of the main window (services, bouquet contents, bouquet tree) as the window
// frame sees them. The program installs the editing views; a bare frame gets placeholders that
// only show the size of the set.
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WindowCommands.h"

class QWidget;

namespace kestrova {
struct Config;
}

namespace kestrova::ui {

class TFormMain;

// The working state the lists share with the window and the other parts.
struct ListsState {
    std::string SearchArg;  // the kept search text ("Repeat search" needs one)
    std::string AltNameGlobal;
    std::string SatCable = "s";
    std::string DetType;  // the shown bouquet's kind, empty when none
    std::string DetName = ". . .";
    bool ServEdit = false;
    // The clipboard format of the private service records.
    std::string ClipBFormat = "application/x-kestrova-cut-and-paste-services";
};

class MainLists {
  public:
    virtual ~MainLists() = default;
    ListsState& state() { return state_; }
    const ListsState& state() const { return state_; }
    // The configuration was read or changed.
    virtual void applyConfiguration() {}
    // The lists' texts in the current language; the column titles come translated, the services
    // list's in column-collection order ("System" and "Modulation" behind "FEC"), the contents
    // list's for its shown columns.
    virtual void retranslate(const QStringList& servicesTitles, const QStringList& contentsTitles) = 0;
    // Column widths from the configuration, and back into it.
    virtual void restoreLayout(const Config& config) = 0;
    virtual void saveLayout(Config& config) const = 0;
    // The open road: the old set is about to go; the new one is installed.
    virtual void beforeSetReplaced() = 0;
    virtual void afterSetLoaded() = 0;
    // The shown bouquet written back into its table (before a save).
    virtual void storeDetails() {}
    // Name and package boxes emptied; satellite, system and encryption choices on their first item.
    virtual void resetServiceFilters() = 0;
    // The counters below the lists.
    virtual int displayedServices() = 0;
    virtual int shownEntries() const = 0;
    // The lists' own dialogs, made with the window's dialogs at start-up; they live for the run and
    // take the window's language with the others.
    virtual std::vector<QWidget*> createDialogs() { return {}; }
    // More "name=value" lines for the state dump, each ending in a line break.
    virtual std::string stateDump() const { return {}; }

  private:
    ListsState state_;
};

using MainListsFactory = std::function<std::unique_ptr<MainLists>(TFormMain&, const ListWidgets&)>;

// Placeholder lists: the services list shows names and packages, the tree the bouquet names.
std::unique_ptr<MainLists> MakePlaceholderLists(TFormMain& main, const ListWidgets& widgets);

}  // namespace kestrova::ui
