/*
 * Decides from a fixed table which commands are switched on or off when the window enters a state.
 * Each row has one cell per state; MenuChanges picks the cell, resolves it with the inputs and
 * emits one entry per object name. Commands to be left alone do not appear in the result, so
 * applying it keeps their earlier state. No widget is touched here.
 */
#include "MenuStates.h"

#include <array>

namespace kestrova::ui {

namespace {

// On and Off are fixed results and Keep gives no entry. IfSearchArg gives on or off by the input,
// while IfQuickFTP gives on or no entry at all.
enum class Cell { Keep, On, Off, IfSearchArg, IfQuickFTP };

// Both names of a row get the same result; a null second name means there is just one object.
struct Row {
    std::array<const char*, 2> names;  // toolbar button and/or menu item
    Cell off, loaded, changed;
};

// Commands that only make sense with a set loaded are on in "loaded" and keep their state in
// "changed"; Save follows the unsaved changes; the fast upload is off whenever changes are unsaved.
constexpr Row kRows[] = {
    {{"tbSave", "fmSave"}, Cell::Off, Cell::Off, Cell::On},
    {{"fmSaveAs", nullptr}, Cell::Off, Cell::On, Cell::Keep},
    {{"fmExportServicesExcel", nullptr}, Cell::Off, Cell::On, Cell::Keep},
    {{"fmExportBouquetsExcel", nullptr}, Cell::Off, Cell::On, Cell::Keep},
    {{"fmUpdSatXML", nullptr}, Cell::Off, Cell::On, Cell::Keep},
    {{"fmClearSatXML", nullptr}, Cell::Off, Cell::On, Cell::Keep},
    {{"fmEditSatXML", nullptr}, Cell::Off, Cell::On, Cell::Keep},
    {{"fmCompareDB", nullptr}, Cell::Off, Cell::On, Cell::Keep},
    {{"fmCompareDisk", nullptr}, Cell::Off, Cell::On, Cell::Keep},
    {{"fmClearLocks", nullptr}, Cell::Off, Cell::On, Cell::Keep},
    {{"fmClearNew", nullptr}, Cell::Off, Cell::On, Cell::Keep},
    {{"fmPiconCleanup", nullptr}, Cell::Off, Cell::On, Cell::Keep},
    {{"fmSwitchVersion2and3", nullptr}, Cell::Off, Cell::On, Cell::Keep},
    {{"tbFiles", "fmFiles"}, Cell::Off, Cell::On, Cell::Keep},
    {{"fmImportUserBouquets", nullptr}, Cell::Off, Cell::On, Cell::Keep},
    {{"fmSearch", nullptr}, Cell::Off, Cell::On, Cell::Keep},
    {{"fmSearchRepeat", nullptr}, Cell::IfSearchArg, Cell::IfSearchArg, Cell::Keep},
    {{"tbFFTPUp", nullptr}, Cell::Off, Cell::IfQuickFTP, Cell::Off},
    {{"fmFFTPUp", nullptr}, Cell::Off, Cell::On, Cell::Off},
};

Cell CellFor(const Row& row, MenuState state) {
    switch (state) {
        case MenuState::Off:
            return row.off;
        case MenuState::Loaded:
            return row.loaded;
        case MenuState::Changed:
            return row.changed;
    }
    // Reached only by a value outside the three states, for which nothing is changed.
    return Cell::Keep;
}

}  // namespace

// Exact inverse of MenuOptionName for the three states; "Loaded" or an empty text gives no value.
std::optional<MenuState> ParseMenuOption(std::string_view option) {
    if (option == "off") return MenuState::Off;
    if (option == "loaded") return MenuState::Loaded;
    if (option == "changed") return MenuState::Changed;
    return std::nullopt;
}

const char* MenuOptionName(MenuState state) {
    switch (state) {
        case MenuState::Off:
            return "off";
        case MenuState::Loaded:
            return "loaded";
        case MenuState::Changed:
            return "changed";
    }
    return "";
}

// The result depends on the state entered, not on the one left. For Changed it holds four entries:
// tbSave and fmSave on, tbFFTPUp and fmFFTPUp off, as the other rows keep their state. For Loaded
// it covers all 21 names, or 20 without quick FTP.
std::vector<MenuChange> MenuChanges(MenuState state, const MenuInputs& inputs) {
    std::vector<MenuChange> out;
    for (const Row& row : kRows) {
        bool enabled;
        switch (CellFor(row, state)) {
            case Cell::Keep:
                continue;
            case Cell::On:
                enabled = true;
                break;
            case Cell::Off:
                enabled = false;
                break;
            case Cell::IfSearchArg:
                enabled = inputs.searchArgSet;
                break;
            case Cell::IfQuickFTP:
                // Skips the button instead of disabling it, so no entry names it when the quick
                // FTP buttons do not exist.
                if (!inputs.quickFTPEnabled) continue;
                enabled = true;
                break;
            default:
                continue;
        }
        for (const char* name : row.names)
            if (name) out.push_back({name, enabled});
    }
    return out;
}

// Lists the names in table order whatever the state, including those that a given state would
// keep.
std::vector<std::string> MenuCommandNames() {
    std::vector<std::string> out;
    for (const Row& row : kRows)
        for (const char* name : row.names)
            if (name) out.emplace_back(name);
    return out;
}

}  // namespace kestrova::ui
