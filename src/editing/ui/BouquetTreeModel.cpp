/*
 * Maps a two-level tree, three fixed roots with bouquets below them, onto Qt indexes. A root index
 * carries the address of its tag in rootTags_, a bouquet index the address of its node, and
 * itemOf() and indexOf() translate between these and the editor's items. The places_ map gives
 * each node's root and row; it is rebuilt within every model reset, so any change to the nodes
 * needs reload(). While detached the model reports no rows and does not touch the editor's set.
 */
#include "BouquetTreeModel.h"

#include <QFont>
#include <QMetaObject>

#include "CleanText.h"
#include "ListColors.h"
#include "QtText.h"

namespace kestrova::ui {

namespace {

constexpr std::array<BouquetKind, 3> kKinds{BouquetKind::TV, BouquetKind::Radio, BouquetKind::Provider};

// The inverse of kKinds: TV is 0 there and here, Radio 1, Provider 2. Both must change together,
// or an index would lead to another root's bouquets.
int RootNumber(BouquetKind kind) {
    switch (kind) {
        case BouquetKind::TV:
            return 0;
        case BouquetKind::Radio:
            return 1;
        case BouquetKind::Provider:
            return 2;
    }
    return 0;
}

}  // namespace

BouquetTreeModel::BouquetTreeModel(BouquetTreeEditor& editor, const FileSetOptions& fileOptions,
                                   QObject* parent)
    : QAbstractItemModel(parent), editor_(editor), fileOptions_(fileOptions) {}

void BouquetTreeModel::setAttached(bool attached) {
    beginResetModel();
    // The flag is set before rebuildPlaces(), which reads it: detaching empties the map, attaching
    // fills it from the set now in the editor.
    attached_ = attached;
    rebuildPlaces();
    endResetModel();
}

void BouquetTreeModel::reload() {
    if (renaming_) {
        // The label editor is still open on this index: lay out again once it has closed.
        reloadDue_ = true;
        return;
    }
    beginResetModel();
    rebuildPlaces();
    endResetModel();
}

void BouquetTreeModel::rebuildPlaces() {
    places_.clear();
    if (!attached_) return;
    for (int r = 0; r < 3; ++r) {
        // root() cannot return null here, as attached_ was tested above and r stays within 0 to 2.
        const BouquetRoot& rt = *root(r);
        for (size_t i = 0; i < rt.size(); ++i)
            places_[&rt.child(i)] = Place{r, static_cast<int>(i)};
    }
}

const BouquetRoot* BouquetTreeModel::root(int i) const {
    if (!attached_ || i < 0 || i > 2) return nullptr;
    return &editor_.set().tree.root(kKinds[static_cast<size_t>(i)]);
}

QModelIndex BouquetTreeModel::indexOf(const TreeItem& item) const {
    if (!attached_) return {};
    if (item.isRoot()) {
        int r = RootNumber(item.kind);
        // The tag's address is only compared, never written through; the cast is there because
        // createIndex() takes a non-const pointer in this const method.
        return createIndex(r, 0, const_cast<char*>(&rootTags_[static_cast<size_t>(r)]));
    }
    auto it = places_.find(item.node);
    if (it == places_.end()) return {};
    return createIndex(it->second.row, 0, item.node);
}

std::optional<TreeItem> BouquetTreeModel::itemOf(const QModelIndex& index) const {
    // Indexes of another model are refused, because their internal pointer would mean nothing
    // here.
    if (!index.isValid() || index.model() != this || !attached_) return std::nullopt;
    void* p = index.internalPointer();
    for (int r = 0; r < 3; ++r) {
        if (p == &rootTags_[static_cast<size_t>(r)]) return TreeItem{kKinds[static_cast<size_t>(r)], nullptr};
    }
    auto* node = static_cast<BouquetNode*>(p);
    // The pointer serves only as a key until it is found in the map. An index kept from before a
    // removal thus yields nothing, without its node being read.
    auto it = places_.find(node);
    if (it == places_.end()) return std::nullopt;
    return TreeItem{kKinds[static_cast<size_t>(it->second.root)], node};
}

QModelIndex BouquetTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (!attached_ || column != 0 || row < 0) return {};
    if (!parent.isValid()) {
        if (row > 2) return {};
        return createIndex(row, 0, const_cast<char*>(&rootTags_[static_cast<size_t>(row)]));
    }
    std::optional<TreeItem> p = itemOf(parent);
    // Bouquets have no children, so only a root can be the parent of a row.
    if (!p || !p->isRoot()) return {};
    BouquetRoot& rt = editor_.set().tree.root(p->kind);
    if (static_cast<size_t>(row) >= rt.size()) return {};
    return createIndex(row, 0, &rt.child(static_cast<size_t>(row)));
}

QModelIndex BouquetTreeModel::parent(const QModelIndex& child) const {
    std::optional<TreeItem> item = itemOf(child);
    if (!item || item->isRoot()) return {};
    return indexOf(TreeItem{item->kind, nullptr});
}

int BouquetTreeModel::rowCount(const QModelIndex& parent) const {
    if (!attached_) return 0;
    if (!parent.isValid()) return 3;
    if (parent.column() != 0) return 0;
    std::optional<TreeItem> p = itemOf(parent);
    if (!p || !p->isRoot()) return 0;
    return static_cast<int>(root(RootNumber(p->kind))->size());
}

int BouquetTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant BouquetTreeModel::data(const QModelIndex& index, int role) const {
    std::optional<TreeItem> item = itemOf(index);
    if (!item) return {};
    if (item->isRoot()) {
        switch (role) {
            case Qt::DisplayRole:
                return FromBytes(root(RootNumber(item->kind))->text());
            case Qt::FontRole: {
                QFont f;
                f.setBold(true);
                return f;
            }
            default:
                return {};
        }
    }
    switch (role) {
        case Qt::DisplayRole:
            // The shown text is cleaned, while EditRole below hands the label editor the raw text.
            // Otherwise opening and closing the editor would store the cleaned form as the new
            // name.
            return FromBytes(CleanText(item->node->text, fileOptions_.Transliteration));
        case Qt::EditRole:
            return FromBytes(item->node->text);
        case Qt::BackgroundRole: {
            // An invalid colour means no shade of its own; an empty result then leaves the view's
            // normal background in place.
            QColor c = TreeShadeColour(editor_.shade(*item));
            if (c.isValid()) return c;
            return {};
        }
        default:
            return {};
    }
}

bool BouquetTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole) return false;
    std::optional<TreeItem> item = itemOf(index);
    if (!item || !BouquetTreeEditor::canEditLabel(*item)) return false;
    QByteArray text = value.toString().toUtf8();
    renaming_ = true;
    // finishRename() can lead to reload() through the tree's change hook. With renaming_ set,
    // reload() just notes the request, since a reset now would invalidate the index still in use
    // here.
    reloadDue_ = false;
    bool ok = editor_.finishRename(*item, std::string(text.constData(), static_cast<size_t>(text.size())));
    renaming_ = false;
    if (ok) emit dataChanged(index, index);
    if (reloadDue_) {
        reloadDue_ = false;
        // Queued, so the reset runs from the event loop after this call has returned to the view
        // and its label editor.
        QMetaObject::invokeMethod(this, &BouquetTreeModel::reload, Qt::QueuedConnection);
    }
    return ok;
}

Qt::ItemFlags BouquetTreeModel::flags(const QModelIndex& index) const {
    std::optional<TreeItem> item = itemOf(index);
    if (!item) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (BouquetTreeEditor::canEditLabel(*item)) f |= Qt::ItemIsEditable;
    return f;
}

}  // namespace kestrova::ui
