#pragma once
// How the editing core tells the main window what happened: the set changed, the counters need a
// refresh, a view should repaint or open a label. Every method does nothing by default.
#include "BouquetTree.h"

namespace kestrova {

// A node of the bouquet tree: a root (node == nullptr) or a bouquet under it.
struct TreeItem {
    BouquetKind kind = BouquetKind::TV;
    BouquetNode* node = nullptr;
    bool isRoot() const { return node == nullptr; }
    friend bool operator==(const TreeItem&, const TreeItem&) = default;
};

class EditorHooks {
  public:
    virtual ~EditorHooks() = default;
    // Menu state "changed": the set has unsaved changes.
    virtual void setChanged() {}
    // UpdateCounters: the services list's row count and the counters below the lists.
    virtual void updateCounters() {}
    // The services list should repaint its visible rows.
    virtual void repaintServices() {}
    // The rows of the shown bouquet were replaced, reordered, added or removed.
    virtual void shownBouquetChanged() {}
    // Nodes of the tree were added, removed, renamed, reordered or (un)locked.
    virtual void treeChanged() {}
    // The tree's selection was changed by a command (insert, delete).
    virtual void treeSelectionChanged() {}
    // Scroll the node into view and open its label for in-place editing.
    virtual void editTreeLabel(const TreeItem& /*item*/) {}
    // The Edit menu's "Repeat search" becomes enabled.
    virtual void enableRepeatSearch() {}
};

}  // namespace kestrova
