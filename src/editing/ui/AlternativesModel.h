#pragma once
// The alternatives list (lvAlt) as a Qt model over the alternatives panel: the member's name, its
// type and position shown; SID, namespace, TSID, NID, the owner's name and the service type hidden.
// The list is not sorted by its columns.
#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <cstdint>

#include "AlternativesEditor.h"

namespace kestrova::ui {

class AlternativesModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int kColumns = 9;
    static constexpr int kShownColumns = 3;
    // Widths of the shown columns: "Service", "Type", "Satpos".
    static constexpr int kWidths[kShownColumns] = {95, 40, 39};

    AlternativesModel(const AlternativesPanel& panel, uint32_t rowColor, QObject* parent = nullptr);

    // The titles of the shown columns, translated each time the list is filled.
    void setTitles(const QStringList& titles);
    void setRowColor(uint32_t rowColor);
    void setListBackground(const QColor& colour);
    // The panel's rows were replaced, reordered, added or removed.
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    const AlternativesPanel& panel_;
    uint32_t rowColor_;
    QColor background_ = Qt::white;
    QStringList titles_{"Service", "Type", "Satpos", "SID", "Namespace", "TSID", "NID", "Descr", "ServType"};
    int rows_ = 0;
};

}  // namespace kestrova::ui
