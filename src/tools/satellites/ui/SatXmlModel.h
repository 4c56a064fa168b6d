#pragma once
// The satellites.xml editor's grid model over the editor's rows: cells formatted on demand (so a
// file of 15,000 transponders costs only its visible rows), names shown and typed as text and kept
// in the file's encoding, and the row operations with their model signals.
#include <QAbstractTableModel>
#include <QStringList>
#include <string>

#include "SatXmlEditRows.h"

namespace kestrova::ui {

class SatXmlModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit SatXmlModel(QObject* parent = nullptr);

    const SatXmlEditRows& rows() const { return rows_; }
    // New rows from the table; encoding is the one the file's declaration names.
    void load(const std::vector<SatXmlRow>& rows, std::string encoding);
    void setTitles(const QStringList& titles);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    SatXmlCheck post();
    // Gives up the row in editing (a new row disappears).
    void cancel();
    void insertEmpty(int at);
    void insertCopy(int at);
    void remove(int at);
    bool moveUp(int at);
    bool moveDown(int at);

  signals:
    // A number column was given a text that is not a whole number.
    void valueRefused(const QString& text);

  private:
    QString cellText(const SatXmlEditRow& row, int column) const;
    SatXmlEditRows rows_;
    std::string encoding_;
    QStringList titles_;
};

}  // namespace kestrova::ui
