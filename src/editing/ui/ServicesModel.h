#pragma once
// The services list as a Qt model: a virtual list over a ServiceView whose columns are the data
// columns in data order (the view moves "System" and "Modulation" after "FEC"). Texts, colours
// and pictures are made only for the rows the view paints.
#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

#include "ListOptions.h"
#include "ServiceView.h"

namespace kestrova::ui {

class ServicesModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    ServicesModel(const ServiceView& view, const ListOptions& options, QObject* parent = nullptr);

    // Column titles in data order.
    void setTitles(const QStringList& titles);
    // The list's own background, of which odd rows take the colour less one.
    void setListBackground(const QColor& colour);
    // Another set (or none): the list is laid out anew.
    void reset();
    // The view's rows changed (a filter, a sort): the rows follow the view's.
    void reload();
    // Row texts or colours changed: the visible rows are painted again.
    void repaintRows();

    static ServCol columnOf(int column) { return static_cast<ServCol>(column); }
    static int columnFor(ServCol c) { return static_cast<int>(c); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    const ServiceView& view_;
    const ListOptions& options_;
    QStringList titles_;
    QColor background_ = Qt::white;
    int rows_ = 0;
    mutable std::string buffer_;
};

}  // namespace kestrova::ui
