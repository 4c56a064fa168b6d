#pragma once
// The main window's wiring of the editing core to the open and save roads, over a copy of a
// fixture folder, for the tests that save and reopen.
#include <optional>
#include <string>
#include <vector>

#include "EditCommandsSupport.h"

namespace kestrova::test {

struct SavingApp : OpenedSet {
    // The session replaces its set at each open: the context is made anew for each command.
    ListsContext& ctx() {
        lists.emplace(OpenedSet::ctx());
        return *lists;
    }
    std::optional<ListsContext> lists;

    // The program's own default: a delete asks first.
    SavingApp() { list.ConfirmDelete = true; }
    // The row of the shown bouquet with that caption.
    size_t rowOf(const std::string& caption) const {
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown.row(i).caption() == caption) return i;
        throw std::runtime_error(caption);
    }
    void selectServices(const std::vector<std::string>& names) {
        std::vector<size_t> rows;
        for (const std::string& n : names)
            for (const ServiceRow& s : set().cdsSERV.rows())
                if (s.servCleanName == n) rows.push_back(*view.rowOfAceNr(s.servAceNr));
        view.setSelection(rows);
    }
};

}  // namespace kestrova::test
