#pragma once
// The menu and toolbar states "off", "loaded" and "changed": which commands each state enables.
// Kept apart from the widgets so the table can be checked on its own.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SetSession.h"

namespace kestrova::ui {

// "off", "loaded" or "changed", compared exactly; anything else is no state.
std::optional<MenuState> ParseMenuOption(std::string_view option);
const char* MenuOptionName(MenuState state);

// What a state change depends on besides the state.
struct MenuInputs {
    bool searchArgSet = false;     // a search text is kept, so "Repeat search" can run
    bool quickFTPEnabled = false;  // the fast FTP buttons exist
};

// One command whose enabled state the table sets.
struct MenuChange {
    std::string objectName;
    bool enabled;
};

// The commands a state enables or disables, in table order; commands the state leaves
// unchanged are not listed.
std::vector<MenuChange> MenuChanges(MenuState state, const MenuInputs& inputs);

// Every command name the table can touch.
std::vector<std::string> MenuCommandNames();

}  // namespace kestrova::ui
