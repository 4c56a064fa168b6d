#pragma once
// The editing core's objects over a hand-made set, as the main window holds them, for the drop
// and make-bouquet tests.
#include <string>
#include <vector>

#include "BouquetTreeEditor.h"
#include "EditingTestSupport.h"
#include "ListsContext.h"
#include "ServiceView.h"
#include "ShownBouquet.h"

namespace kestrova::test {

struct DndEnv : EditSet {
    ServiceView view{fileOptions, options, ui, hooks};
    ShownBouquet shown{fileOptions, options, ui, hooks};
    BouquetTreeEditor tree{set, shown, options, ui, hooks};
    ListsContext ctx{set, view, shown, tree, fileOptions, options, ui, hooks};

    // The set is in place: the services list shows it.
    void ready() {
        view.attach(set);
        tree.attach(set);
    }
    TreeItem at(BouquetKind kind, size_t i) { return {kind, &set.tree.root(kind).child(i)}; }
    TreeItem tv(size_t i) { return at(BouquetKind::TV, i); }
    TreeItem radio(size_t i) { return at(BouquetKind::Radio, i); }
    TreeItem provider(size_t i) { return at(BouquetKind::Provider, i); }
    void show(const TreeItem& item) { tree.selectOnly(item); }

    // Selects services of the list by their names, in the list's order.
    void selectServices(const std::vector<std::string>& names) {
        std::vector<size_t> rows;
        for (const std::string& n : names) {
            for (const ServiceRow& s : set.cdsSERV.rows()) {
                if (s.servCleanName == n) rows.push_back(*view.rowOfAceNr(s.servAceNr));
            }
        }
        view.setSelection(rows);
    }
    std::vector<std::string> captions() const {
        std::vector<std::string> out;
        for (const DetRow& r : shown.rows())
            out.push_back(r.caption());
        return out;
    }
    std::vector<int> channels() const {
        std::vector<int> out;
        for (const DetRow& r : shown.rows())
            out.push_back(r.channelNr);
        return out;
    }
    // The names of a bouquet's table rows in sequence order.
    std::vector<std::string> tableNames(BouquetKind kind, int32_t setNr) const {
        std::vector<std::string> out;
        const EntryTable& t = set.entries(kind);
        for (size_t p : t.rowsOfSet(setNr))
            out.push_back(t[p].T == kEntryRenamed ? t[p].Descr : t[p].Name);
        return out;
    }
    std::vector<std::string> texts(BouquetKind kind) const {
        std::vector<std::string> out;
        const BouquetRoot& r = set.tree.root(kind);
        for (size_t i = 0; i < r.size(); ++i)
            out.push_back(r.child(i).text);
        return out;
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : ui.boxes)
            out.push_back(b.text);
        return out;
    }
};

}  // namespace kestrova::test
