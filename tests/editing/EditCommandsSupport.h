/*
 * One struct here owns the session and the editing objects and is also the hook object that they
 * report to. Opening a folder therefore comes back into it: the view and the shown bouquet let go
 * of the old set, then view and tree attach to the new one and the first TV bouquet is selected.
 * Edits mark the session as changed through the same hooks.
 */
#pragma once
// The editing core over a set opened from a folder, wired to the open and save roads as the main
// window wires it, for the tests that save and reopen what the commands did.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "BouquetTreeEditor.h"
#include "EditingTestSupport.h"
#include "ListsContext.h"
#include "ServiceView.h"
#include "SetSession.h"
#include "ShownBouquet.h"

namespace kestrova::test {

struct OpenedSet : SessionHooks, EditorHooks {
    FileSetOptions options;
    ListOptions list;
    EditUi ui;
    SetSession session{options, ui, *this};
    ShownBouquet shown{options, list, ui, *this};
    ServiceView view{options, list, ui, *this};
    BouquetTreeEditor tree{session.set(), shown, list, ui, *this};

    // The stamp is fixed to the clock's epoch, so what a save writes does not vary with the time
    // of the run.
    OpenedSet() {
        list.ShowResultMsg = false;
        list.ConfirmDelete = false;
        session.stamp = [] { return WriteStamp{"1.2.3.4", std::chrono::system_clock::time_point{}}; };
    }
    ListsContext ctx() { return {session.set(), view, shown, tree, options, list, ui, *this}; }
    bool open(const std::filesystem::path& dir) { return session.openFolder(dir.string()); }
    FileSet& set() { return session.set(); }
    TreeItem at(BouquetKind k, size_t i) { return {k, &set().tree.root(k).child(i)}; }
    // Gives the first row whose clean name matches exactly, or nullptr. The pointer leads into the
    // set's own table, so fetch it again after another open.
    const ServiceRow* service(const std::string& name) {
        for (const ServiceRow& s : set().cdsSERV.rows())
            if (s.servCleanName == name) return &s;
        return nullptr;
    }
    void selectServices(const std::vector<std::string>& names) {
        view.refresh();
        std::vector<size_t> rows;
        for (const std::string& n : names)
            if (const ServiceRow* s = service(n)) rows.push_back(*view.rowOfAceNr(s->servAceNr));
        view.setSelection(rows);
    }
    // The captions of a bouquet's table rows in sequence order.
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
        // A set without TV bouquets leaves the tree unselected, since there is no child 0 to point
        // at.
        if (!set().tree.tv().empty()) tree.selectOnly(at(BouquetKind::TV, 0));
    }
    void setChanged() override { session.markChanged(); }
};

}  // namespace kestrova::test
