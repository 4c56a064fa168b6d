/*
 * Serves the rows of an alternatives panel owned elsewhere to a Qt view as a read-only table. The
 * model holds a reference to the panel, but its own row count, which after construction moves only
 * inside reload(), between the reset signals. Whoever changes the panel's rows must therefore call
 * reload() before the view can follow. Title and colour setters signal just the header sections or
 * cells they touch.
 */
#include "AlternativesModel.h"

#include "ListColors.h"

namespace kestrova::ui {

namespace {

QString FromBytes(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

AlternativesModel::AlternativesModel(const AlternativesPanel& panel, uint32_t rowColor, QObject* parent)
    : QAbstractTableModel(parent), panel_(panel), rowColor_(rowColor) {
    rows_ = static_cast<int>(panel_.rows.size());
}

void AlternativesModel::setTitles(const QStringList& titles) {
    // A shorter list leaves the remaining titles as they were, and entries past the third are
    // ignored, so the hidden columns keep their built-in titles.
    for (int i = 0; i < kShownColumns && i < titles.size(); ++i)
        titles_[i] = titles[i];
    emit headerDataChanged(Qt::Horizontal, 0, kShownColumns - 1);
}

void AlternativesModel::setRowColor(uint32_t rowColor) {
    rowColor_ = rowColor;
    // An empty table has no first or last cell to name in the signal, so nothing is sent.
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, kColumns - 1), {Qt::BackgroundRole});
}

void AlternativesModel::setListBackground(const QColor& colour) {
    background_ = colour;
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, kColumns - 1), {Qt::BackgroundRole});
}

void AlternativesModel::reload() {
    beginResetModel();
    rows_ = static_cast<int>(panel_.rows.size());
    endResetModel();
}

int AlternativesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int AlternativesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant AlternativesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_ || index.column() >= kColumns) return {};
    const auto row = static_cast<size_t>(index.row());
    // The panel can shrink before reload() brings rows_ down to match, so the live size is checked
    // too before the row is read.
    if (row >= panel_.rows.size()) return {};
    const AltListRow& r = panel_.rows[row];
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case 0:
                    return FromBytes(r.name);
                case 1:
                    return FromBytes(r.typeText);
                case 2:
                    return FromBytes(r.posText);
                case 3:
                    return QString::number(r.SID);
                case 4:
                    return QString::number(r.Uniq);
                case 5:
                    return QString::number(r.TSID);
                case 6:
                    return QString::number(r.NID);
                case 7:
                    return FromBytes(r.owner);
                default:
                    // Only column 8 arrives here, since the guard above turned away 9 and up.
                    return QString::number(r.ServType);
            }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(index.column() == 1 || index.column() == 2
                                           ? Qt::Alignment(Qt::AlignHCenter | Qt::AlignVCenter)
                                           : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        case Qt::BackgroundRole:
            // Shading follows the row's place and not its content: rows 0, 2 and 4 are Even, rows
            // 1 and 3 Odd.
            return RowShadeColour(row % 2 == 0 ? RowShade::Even : RowShade::Odd, rowColor_, background_);
        default:
            return {};
    }
}

QVariant AlternativesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= titles_.size()) return {};
    if (role == Qt::DisplayRole) return titles_[section];
    return {};
}

}  // namespace kestrova::ui
