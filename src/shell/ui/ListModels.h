#pragma once
// Models of the main window's lists while their own views are not there: column titles, the
// services list's row count and name, and the bouquet names of the tree.
#include <QAbstractTableModel>
#include <QStandardItemModel>
#include <QStringList>
#include <functional>

#include "FileSet.h"

namespace kestrova::ui {

// The services list: a virtual list that is told how many rows it has.
class ServicesListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    ServicesListModel(std::function<const FileSet&()> set, std::function<bool()> transliteration,
                      QObject* parent = nullptr);
    void setRowCountTo(int rows);
    void setTitles(const QStringList& titles);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    std::function<const FileSet&()> set_;
    std::function<bool()> transliteration_;
    int rows_ = 0;
    QStringList titles_;
};

// The bouquet contents list: a caption and fifteen text columns.
class ContentsListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;
    void setTitles(const QStringList& titles);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    QStringList titles_;
};

// Fills the tree model with the three roots and their bouquets.
void FillBouquetTree(QStandardItemModel& model, const BouquetTree& tree, bool transliteration);

// The column titles in English (translated by the caller).
const std::vector<const char*>& ServicesColumnTitles();
const std::vector<const char*>& ContentsColumnTitles();

}  // namespace kestrova::ui
