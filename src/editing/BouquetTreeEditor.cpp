/*
 * Carries out the commands of the bouquet tree on the open set, its entry table and the rows on
 * show. A tree item holds a plain pointer to its node, so commands look the node up under its root
 * before they rely on it, and deletion drops items before it removes their nodes. The selection
 * and the current item are kept apart: the first is what deletion works on, the second is what
 * insert, rename, sort and lock work on. A new current bouquet goes through tvChange, which stores
 * the old rows before it loads the new ones.
 */
#include "BouquetTreeEditor.h"

#include <algorithm>
#include "AlternativesGroups.h"
#include "NewBouquet.h"

namespace kestrova {

namespace {

bool HasControlBytes(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        // Without the cast, a byte such as 0xC3 would be -61 where char is signed, and accented
        // letters would be refused as control characters.
        unsigned char b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F;
    });
}

}  // namespace

BouquetTreeEditor::BouquetTreeEditor(FileSet& set, ShownBouquet& shown, const ListOptions& options,
                                     UiPort& ui, EditorHooks& hooks)
    : set_(&set), shown_(shown), options_(options), ui_(ui), hooks_(hooks) {}

void BouquetTreeEditor::attach(FileSet& set) {
    // Both the selection and the current item point at nodes of the previous set's tree, so
    // neither may outlive the switch.
    set_ = &set;
    selection_.clear();
    current_.reset();
}

std::optional<TreeItem> BouquetTreeEditor::findBouquet(BouquetKind kind, int32_t setNr) const {
    BouquetRoot& root = set_->tree.root(kind);
    long i = root.findNumber(setNr);
    if (i < 0) return std::nullopt;
    return TreeItem{kind, &root.child(static_cast<size_t>(i))};
}

bool BouquetTreeEditor::contains(const TreeItem& item) const {
    return std::find(selection_.begin(), selection_.end(), item) != selection_.end();
}

void BouquetTreeEditor::selectOnly(const TreeItem& item) {
    selection_.assign(1, item);
    // Compared before current_ is overwritten, so a click on the node that is already current does
    // not store and reload its rows.
    bool changed = current_ != item;
    current_ = item;
    if (changed) tvChange(item);
}

void BouquetTreeEditor::addToSelection(const TreeItem& item) {
    if (!contains(item)) selection_.push_back(item);
    bool changed = current_ != item;
    current_ = item;
    if (changed) tvChange(item);
}

void BouquetTreeEditor::removeFromSelection(const TreeItem& item) {
    std::erase(selection_, item);
}

void BouquetTreeEditor::clearSelection() {
    selection_.clear();
}

void BouquetTreeEditor::tvChange(const TreeItem& item) {
    // A root can become current while the rows of the last bouquet stay on show, so current_ and
    // shown_ need not name the same bouquet.
    if (item.isRoot()) return;
    const BouquetRoot& root = rootOf(item);
    long index = root.indexOf(item.node);
    if (index < 0) return;
    // The rows on show go back to the set before others replace them, or edits made in them would
    // be lost.
    if (shown_.shown()) shown_.StoreDetails(*set_);
    const BouquetNode& node = *item.node;
    shown_.ShowDetails(*set_, item.kind, node.data.Number, node.text, node.data.FileName,
                       ServiceCountAbove(*set_, item.kind, static_cast<size_t>(index)));
}

std::optional<TreeItem> BouquetTreeEditor::insert() {
    if (!current_) {
        ui_.message(
            BoxKind::Error,
            ui_.tr(
                "Please first select an entry in the part of the list where the new entry should be added"));
        return std::nullopt;
    }
    // A root serves as well as a bouquet here, because the current item is asked for its kind
    // alone.
    const BouquetKind kind = current_->kind;
    std::optional<TListData> data = NewBouquet(*set_, kind, ui_);
    if (!data) return std::nullopt;
    BouquetRoot& root = set_->tree.root(kind);
    BouquetNode* node;
    if (kind == BouquetKind::Provider) {
        // The node pointer is taken before the sort and used after it, so sorting may reorder the
        // nodes but must not move them in memory.
        node = &root.add("<new bouquet>", *data);
        root.sortByText();
    } else {
        node = &root.add("<new user bouquet>", *data);
    }
    hooks_.treeChanged();
    TreeItem item{kind, node};
    clearSelection();
    selectOnly(item);
    hooks_.treeSelectionChanged();
    hooks_.editTreeLabel(item);
    hooks_.setChanged();
    hooks_.updateCounters();
    return item;
}

bool BouquetTreeEditor::beginRename() {
    if (!current_ || current_->isRoot()) return false;
    hooks_.editTreeLabel(*current_);
    return true;
}

bool BouquetTreeEditor::finishRename(const TreeItem& item, std::string newText) {
    // The lookup compares pointers and does not read the node, so an item whose bouquet has left
    // the tree is turned down before it is dereferenced.
    if (item.isRoot() || rootOf(item).indexOf(item.node) < 0) return false;
    if (!acceptsName(item.kind, newText)) return false;
    BouquetNode& node = *item.node;
    const std::string old = node.text;
    ui_.logTr('i', "Bouquet % renamed to %", {old, newText});

    // The bouquet's alternatives groups carry its name: they follow it, or a save would orphan them.
    GroupsFollowRename(*set_, shown_, item.kind, node, old, newText);

    // The node takes its new name after the groups have followed, since they are matched by the
    // old one. The move uses up newText, so the lines below read node.text.
    node.text = std::move(newText);
    if (item.kind == BouquetKind::Provider) set_->tree.providers().sortByText();
    if (shown_.shows(item.kind, node.data.Number)) shown_.setDetName(node.text);
    hooks_.treeChanged();
    hooks_.setChanged();
    return true;
}

bool BouquetTreeEditor::acceptsName(BouquetKind kind, std::string_view text) {
    if (HasControlBytes(text)) {
        ui_.message(BoxKind::Error, ui_.tr("A bouquet name cannot contain control characters."));
        return false;
    }
    // The limit counts bytes, not letters: 127 letters of two bytes each make 254 and pass, one
    // more is refused.
    if (kind == BouquetKind::Provider && text.size() > kMaxProviderNameBytes) {
        ui_.message(BoxKind::Error, ui_.tr("A provider bouquet name can have at most % bytes.",
                                           {std::to_string(kMaxProviderNameBytes)}));
        return false;
    }
    return true;
}

int BouquetTreeEditor::deleteSelected() {
    const std::vector<TreeItem> order = selection_;
    std::vector<TreeItem> marked;
    bool yesToAll = false;
    // Deletion runs in two passes. This one asks, refuses and empties the tables while the nodes
    // all stay in the tree; the second removes the nodes.
    for (const TreeItem& item : order) {
        if (item.isRoot()) continue;
        BouquetRoot& root = rootOf(item);
        if (root.indexOf(item.node) < 0) continue;
        // The size is that of the root before any removal, so this refusal covers a root that
        // starts with a single bouquet; selecting all of several is settled in the second pass.
        if (item.kind != BouquetKind::Provider && root.size() == 1) {
            ui_.message(BoxKind::Error,
                        ui_.tr("You can not delete the last TV or Radio user bouquet, there must "
                               "always remain at least one list in each category."));
            continue;
        }
        const BouquetNode& node = *item.node;
        if (options_.ConfirmDelete && !yesToAll) {
            Answer a =
                ui_.ask(BoxKind::Question,
                        ui_.tr("Are you sure you want to delete \"%\" from %?", {node.text, root.text()}),
                        Buttons::YesNoYesToAll);
            if (a == Answer::YesToAll) {
                yesToAll = true;
            } else if (a != Answer::Yes) {
                continue;
            }
        }
        ui_.logTr('i', "\"%\" deleted from %", {node.text, root.text()});
        marked.push_back(item);
        const int32_t number = node.data.Number;
        GroupsFollowDelete(*set_, shown_, item.kind, node);
        // The rows on show are dropped, not stored: left in place, the next tvChange would store
        // them again under the number being deleted.
        if (shown_.shows(item.kind, number)) shown_.discardRows();
        set_->entries(item.kind).eraseIf([number](const EntryRow& e) { return e.SetNr == number; });
    }
    if (marked.empty()) return 0;

    int removed = 0;
    std::optional<BouquetKind> lastRoot;
    // Goes backwards, so the bouquet selected first is the one that survives. With TV bouquets A
    // and B both confirmed, B is removed, then A is found alone and kept without entries, and the
    // result is 1.
    for (auto it = marked.rbegin(); it != marked.rend(); ++it) {
        BouquetRoot& root = rootOf(*it);
        long index = root.indexOf(it->node);
        if (index < 0) continue;
        // The last TV or radio bouquet stays, already emptied.
        if (it->kind != BouquetKind::Provider && root.size() == 1) continue;
        // The selection and the current item let go of the node before it is removed, or they
        // would keep a dangling pointer.
        std::erase(selection_, *it);
        if (current_ == *it) current_.reset();
        root.remove(static_cast<size_t>(index));
        ++removed;
        lastRoot = it->kind;
    }
    hooks_.setChanged();
    if (removed > 0) {
        hooks_.treeChanged();
        // After the backward pass lastRoot is the root of the earliest selected bouquet that was
        // removed; it is set whenever removed is above 0.
        showFirstBouquetOf(*lastRoot);
        hooks_.treeSelectionChanged();
    }
    hooks_.updateCounters();
    return removed;
}

void BouquetTreeEditor::showFirstBouquetOf(BouquetKind kind) {
    BouquetRoot* root = &set_->tree.root(kind);
    // The provider root has no minimum and may have lost its last bouquet, in which case the first
    // TV bouquet is shown.
    if (root->empty()) {
        kind = BouquetKind::TV;
        root = &set_->tree.tv();
    }
    if (root->empty()) return;
    TreeItem item{kind, &root->child(0)};
    selection_.assign(1, item);
    current_ = item;
    // Called without the comparison selectOnly makes, so the bouquet is loaded again even if it
    // was current already, with its count of services above taken afresh.
    tvChange(item);
}

bool BouquetTreeEditor::sortSection() {
    if (!current_) return false;
    BouquetRoot& root = rootOf(*current_);
    root.sortByText();
    hooks_.treeChanged();
    hooks_.setChanged();
    // Channel numbers of the shown bouquet continue from the bouquets now above it.
    if (auto kind = shown_.kind(); kind && *kind == current_->kind && *kind != BouquetKind::Provider) {
        long index = root.findNumber(shown_.DetSetNr());
        if (index >= 0) {
            // The loaded rows stay as they are and just their starting count changes: with the
            // bouquet now at index 2, the bouquets at 0 and 1 are the ones above it.
            shown_.setServiceCount(ServiceCountAbove(*set_, *kind, static_cast<size_t>(index)));
            hooks_.shownBouquetChanged();
        }
    }
    return true;
}

bool BouquetTreeEditor::toggleLock() {
    if (!current_ || current_->isRoot() || rootOf(*current_).indexOf(current_->node) < 0) return false;
    current_->node->data.Locked = !current_->node->data.Locked;
    hooks_.treeChanged();
    hooks_.setChanged();
    return true;
}

TreeNodeShade BouquetTreeEditor::shade(const TreeItem& item) const {
    if (item.isRoot() || !item.node->data.Locked) return TreeNodeShade::Normal;
    // The mode belongs to the whole set, so the same Locked flag is drawn differently once
    // BlackList changes, with no change to the nodes.
    return set_->BlackList ? TreeNodeShade::LockedBlacklist : TreeNodeShade::LockedWhitelist;
}

}  // namespace kestrova
