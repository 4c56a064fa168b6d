#pragma once
// The commands of the bouquet tree: showing the selected bouquet, inserting, renaming, deleting,
// sorting and locking bouquets. The tree model is the set's BouquetTree; the view adapts it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "EditorHooks.h"
#include "FileSet.h"
#include "ListOptions.h"
#include "ShownBouquet.h"
#include "UiPort.h"

namespace kestrova {

// How a drawn tree node looks.
enum class TreeNodeShade : uint8_t { Normal, LockedBlacklist, LockedWhitelist };

class BouquetTreeEditor {
  public:
    // Longest provider bouquet name: its line in "bouquets" must fit the receiver's 256-byte buffer.
    static constexpr size_t kMaxProviderNameBytes = 254;

    BouquetTreeEditor(FileSet& set, ShownBouquet& shown, const ListOptions& options, UiPort& ui,
                      EditorHooks& hooks);

    // A newly opened set: the selection is emptied.
    void attach(FileSet& set);
    FileSet& set() { return *set_; }
    const FileSet& set() const { return *set_; }

    // The root and the root text of a tree item.
    BouquetRoot& rootOf(const TreeItem& item) { return set_->tree.root(item.kind); }
    const BouquetRoot& rootOf(const TreeItem& item) const { return set_->tree.root(item.kind); }
    // The item of the bouquet with that set number; none when the tree has no such node.
    std::optional<TreeItem> findBouquet(BouquetKind kind, int32_t setNr) const;

    // Selection, in the order the nodes were selected; the current node is the one shown.
    const std::vector<TreeItem>& selection() const { return selection_; }
    std::optional<TreeItem> current() const { return current_; }
    // A plain click: only this node is selected; it becomes current and is shown (tvChange).
    void selectOnly(const TreeItem& item);
    // A Ctrl or Shift click: the node joins the selection, becomes current and is shown.
    void addToSelection(const TreeItem& item);
    // A Ctrl click on a selected node: it leaves the selection (the current node stays current).
    void removeFromSelection(const TreeItem& item);
    void clearSelection();

    // tvChange: stores the shown bouquet and shows the item's. Roots show nothing.
    void tvChange(const TreeItem& item);

    // tvInsertClick: a new bouquet under the current node's root, selected, with its label opened.
    std::optional<TreeItem> insert();

    // tvRenameClick: opens the current bouquet's label; false for roots or no selection.
    bool beginRename();
    // tvEditing: labels of bouquets can be edited, those of roots cannot.
    static bool canEditLabel(const TreeItem& item) { return !item.isRoot(); }
    // tvEdited: refuses names with control characters and provider names too long for their line
    // (an error box; false). Otherwise logs, renames and keeps the groups of the bouquet with it.
    bool finishRename(const TreeItem& item, std::string newText);
    // The refusals of a new bouquet name: control characters, and a provider name too long for its
    // line in "bouquets". An error box and false for a refused name.
    bool acceptsName(BouquetKind kind, std::string_view text);

    // tvDeleteClick: deletes the selected bouquets with the questions and refusals. Returns the
    // number of nodes removed.
    int deleteSelected();

    // tvSortClick: sorts the bouquets of the current node's root by name.
    bool sortSection();

    // tvToggleParentalLock1Click: flips the lock of the current bouquet.
    bool toggleLock();

    TreeNodeShade shade(const TreeItem& item) const;

  private:
    bool contains(const TreeItem& item) const;
    void showFirstBouquetOf(BouquetKind kind);

    FileSet* set_;
    ShownBouquet& shown_;
    const ListOptions& options_;
    UiPort& ui_;
    EditorHooks& hooks_;
    std::vector<TreeItem> selection_;
    std::optional<TreeItem> current_;
};

}  // namespace kestrova
