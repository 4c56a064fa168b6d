#pragma once
// The main window's wiring of the editing core to the open and save roads, over a copy of a
// fixture folder, for the tests that save and reopen.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "BouquetTreeEditor.h"
#include "EditingTestSupport.h"
#include "ListsContext.h"
#include "ServiceView.h"
#include "SetSession.h"
#include "ShownBouquet.h"

namespace kestrova::test {

struct SavingApp : SessionHooks, EditorHooks {
    FileSetOptions options;
    ListOptions list;
    EditUi ui;
    SetSession session{options, ui, *this};
    ShownBouquet shown{options, list, ui, *this};
    ServiceView view{options, list, ui, *this};
    BouquetTreeEditor tree{session.set(), shown, list, ui, *this};
    // The session replaces its set at each open: the context is made anew for each command.
    ListsContext& ctx() {
        lists.emplace(ListsContext{session.set(), view, shown, tree, options, list, ui, *this});
        return *lists;
    }
    std::optional<ListsContext> lists;

    SavingApp() {
        list.ShowResultMsg = false;
        session.stamp = [] { return WriteStamp{"1.2.3.4", std::chrono::system_clock::time_point{}}; };
    }
    bool open(const std::filesystem::path& dir) { return session.openFolder(dir.string()); }
    FileSet& set() { return session.set(); }
    TreeItem at(BouquetKind k, size_t i) { return {k, &set().tree.root(k).child(i)}; }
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
    std::vector<std::string> names(BouquetKind kind, size_t i) {
        std::vector<std::string> out;
        const EntryTable& t = set().entries(kind);
        for (size_t p : t.rowsOfSet(set().tree.root(kind).child(i).data.Number))
            out.push_back(t[p].T == kEntryRenamed ? t[p].Descr : t[p].Name);
        return out;
    }
    void storeDetails() override { shown.StoreDetails(session.set()); }
    void beforeSetReplaced() override {
        view.detach();
        shown.clear();
    }
    void afterSetLoaded() override {
        view.attach(session.set());
        tree.attach(session.set());
        if (!set().tree.tv().empty()) tree.selectOnly(at(BouquetKind::TV, 0));
    }
    void setChanged() override { session.markChanged(); }
};

}  // namespace kestrova::test
