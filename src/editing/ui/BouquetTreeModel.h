#pragma once
// The bouquet tree as a Qt model: the three roots of the set and their bouquets, with the
// colours of locked bouquets and in-place renaming through the tree commands.
#include <QAbstractItemModel>
#include <QColor>
#include <array>
#include <optional>
#include <unordered_map>

#include "BouquetTreeEditor.h"

namespace kestrova::ui {

class BouquetTreeModel : public QAbstractItemModel {
    Q_OBJECT
  public:
    BouquetTreeModel(BouquetTreeEditor& editor, const FileSetOptions& fileOptions, QObject* parent = nullptr);

    // The editor's set is shown (true) or let go of while it is being replaced (false).
    void setAttached(bool attached);
    // Nodes were added, removed, renamed, reordered or (un)locked. During a rename the tree is laid
    // out again once the label editor has closed.
    void reload();

    QModelIndex indexOf(const TreeItem& item) const;
    std::optional<TreeItem> itemOf(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    struct Place {
        int root;
        int row;
    };
    void rebuildPlaces();
    const BouquetRoot* root(int i) const;

    BouquetTreeEditor& editor_;
    const FileSetOptions& fileOptions_;
    bool attached_ = false;
    bool renaming_ = false;
    bool reloadDue_ = false;
    // Tags of the root indexes; bouquet indexes carry their node.
    std::array<char, 3> rootTags_{};
    std::unordered_map<const BouquetNode*, Place> places_;
};

}  // namespace kestrova::ui
