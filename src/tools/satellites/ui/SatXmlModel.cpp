/*
 * Shows the editor's transponder rows in a Qt table view and turns typed cell texts back into row
 * fields. Each cell is formatted from its row on request, and setData changes a copy of the row
 * that it hands back only if the text can be taken. The calls that add, remove or move rows wrap
 * the change in the matching begin and end signals, so the view's cursor and selection stay on the
 * right rows. A changed row can remain in editing until post accepts it or cancel gives it up.
 */
#include "SatXmlModel.h"

#include <algorithm>

#include "Numbers.h"
#include "SatelliteNames.h"

namespace kestrova::ui {

namespace {

using NumberField = std::optional<int32_t> SatXmlEditRow::*;

// The number field of a column; nullptr for Name and Flags.
NumberField NumberOf(int column) {
    // Nine columns map to a pointer to member, so reading, writing and aligning numbers need no
    // switch of their own. A new number column has to be added here, or it is treated as text.
    switch (static_cast<SatXmlColumn>(column)) {
        case SatXmlColumn::Pos:
            return &SatXmlEditRow::Pos;
        case SatXmlColumn::Freq:
            return &SatXmlEditRow::Freq;
        case SatXmlColumn::Pol:
            return &SatXmlEditRow::Pol;
        case SatXmlColumn::Symb:
            return &SatXmlEditRow::Symb;
        case SatXmlColumn::FEC:
            return &SatXmlEditRow::FEC;
        case SatXmlColumn::System:
            return &SatXmlEditRow::System;
        case SatXmlColumn::Modulation:
            return &SatXmlEditRow::Modulation;
        case SatXmlColumn::ONID:
            return &SatXmlEditRow::ONID;
        case SatXmlColumn::TSID:
            return &SatXmlEditRow::TSID;
        case SatXmlColumn::Name:
        case SatXmlColumn::Flags:
            break;
    }
    return nullptr;
}

}  // namespace

SatXmlModel::SatXmlModel(QObject* parent) : QAbstractTableModel(parent) {}

void SatXmlModel::load(const std::vector<SatXmlRow>& rows, std::string encoding) {
    beginResetModel();
    rows_.load(rows);
    // Replaced inside the reset, because the text of the Name cells depends on the encoding as
    // well as on the rows.
    encoding_ = std::move(encoding);
    endResetModel();
}

void SatXmlModel::setTitles(const QStringList& titles) {
    titles_ = titles;
    emit headerDataChanged(Qt::Horizontal, 0, kSatXmlColumnCount - 1);
}

int SatXmlModel::rowCount(const QModelIndex& parent) const {
    // Rows of a table have no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : rows_.size();
}

int SatXmlModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kSatXmlColumnCount;
}

QString SatXmlModel::cellText(const SatXmlEditRow& row, int column) const {
    if (NumberField f = NumberOf(column)) {
        // A field without a value shows as an empty cell, which keeps it distinct from a stored 0.
        const std::optional<int32_t>& v = row.*f;
        return v ? QString::number(*v) : QString();
    }
    if (column == static_cast<int>(SatXmlColumn::Name))
        return QString::fromUtf8(SatelliteNameToUtf8(row.Name, encoding_));
    return QString::fromUtf8(row.Flags);
}

QVariant SatXmlModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return cellText(rows_.row(index.row()), index.column());
    if (role == Qt::TextAlignmentRole && NumberOf(index.column()))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

bool SatXmlModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rows_.size()) return false;
    const int column = index.column();
    const QString text = value.toString();
    // Changes go into a copy, so a refused text leaves the stored row as it was.
    SatXmlEditRow row = rows_.row(index.row());
    if (NumberField f = NumberOf(column)) {
        // Surrounding blanks are dropped and a blank text empties the field: " 12 " is parsed as
        // "12", "  " becomes no value.
        const QByteArray bytes = text.trimmed().toUtf8();
        if (bytes.isEmpty()) {
            row.*f = std::nullopt;
        } else if (std::optional<int32_t> v =
                       ParseDec(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))) {
            row.*f = *v;
        } else {
            emit valueRefused(text);
            return false;
        }
    } else if (column == static_cast<int>(SatXmlColumn::Name)) {
        // An unchanged name keeps its bytes; a typed one goes into the file's encoding.
        if (text == cellText(row, column)) return true;
        row.Name = SatelliteNameFromUtf8(text.toStdString(), encoding_);
    } else {
        row.Flags = text.toStdString();
    }
    // An edit that yields the same row, such as " 7 " typed over 7, counts as accepted but sends
    // no signal and does not touch the rows.
    if (row == rows_.row(index.row())) return true;
    if (!rows_.set(index.row(), row)) return false;
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), kSatXmlColumnCount - 1));
    return true;
}

Qt::ItemFlags SatXmlModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QVariant SatXmlModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Row numbers in the margin count from 1, so row 0 is labelled 1.
    if (orientation == Qt::Vertical) return section + 1;
    return section >= 0 && section < titles_.size() ? titles_[section] : QVariant();
}

SatXmlCheck SatXmlModel::post() {
    // Taken before post, so that the signal names the row that was in editing at the call; -1
    // means there was none.
    const int at = rows_.editing();
    SatXmlCheck check = rows_.post();
    if (check.ok && at >= 0) emit dataChanged(index(at, 0), index(at, kSatXmlColumnCount - 1));
    return check;
}

void SatXmlModel::cancel() {
    const int at = rows_.editing();
    if (at < 0) return;
    // A new row leaves the table, which the view must be told as a removal. A row that existed
    // before gets its old contents back, so a repaint is enough.
    if (rows_.editingIsNew()) {
        beginRemoveRows({}, at, at);
        rows_.cancel();
        endRemoveRows();
    } else {
        rows_.cancel();
        emit dataChanged(index(at, 0), index(at, kSatXmlColumnCount - 1));
    }
}

void SatXmlModel::insertEmpty(int at) {
    // Giving up a new row can shorten the table, so the clamp comes after it. With five rows of
    // which row 4 is new, insertEmpty(5) first leaves four rows and then inserts at 4.
    cancel();
    at = std::clamp(at, 0, rows_.size());
    beginInsertRows({}, at, at);
    rows_.insertEmpty(at);
    endInsertRows();
}

void SatXmlModel::insertCopy(int at) {
    // The copy takes index at and the rows from there on move down by one. The caller passes the
    // index of an existing row.
    beginInsertRows({}, at, at);
    rows_.insertCopy(at);
    endInsertRows();
}

void SatXmlModel::remove(int at) {
    beginRemoveRows({}, at, at);
    rows_.remove(at);
    endRemoveRows();
}

bool SatXmlModel::moveUp(int at) {
    if (at <= 0 || at >= rows_.size()) return false;
    // Qt reads the last argument as the row to insert before: moving row 3 up puts it before row
    // 2.
    beginMoveRows({}, at, at, {}, at - 1);
    rows_.moveUp(at);
    endMoveRows();
    return true;
}

bool SatXmlModel::moveDown(int at) {
    if (at < 0 || at + 1 >= rows_.size()) return false;
    // Described as the lower row moving up: for row 2, row 3 goes before row 2. Naming at + 1 as
    // the target of row at would be refused by Qt, which counts targets before the move.
    beginMoveRows({}, at + 1, at + 1, {}, at);
    rows_.moveDown(at);
    endMoveRows();
    return true;
}

}  // namespace kestrova::ui
