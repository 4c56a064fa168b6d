/*
 * Answers the view's questions about the services from a ServiceView, which holds the rows, while
 * the model keeps only a count of them, the titles and the background. That count is what the view
 * has been told, so it may differ from the ServiceView's until reset() or reload() is called.
 * Whoever changes the rows must call one of the two afterwards; repaintRows() is enough when only
 * texts or colours changed.
 */
#include "ServicesModel.h"

#include "ListColors.h"

namespace kestrova::ui {

namespace {
Qt::Alignment AlignmentOf(Align a) {
    switch (a) {
        case Align::Left:
            return Qt::AlignLeft | Qt::AlignVCenter;
        case Align::Center:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        case Align::Right:
            return Qt::AlignRight | Qt::AlignVCenter;
    }
    // Reached only by a value outside the three enumerators; such a column is laid out like a left
    // one.
    return Qt::AlignLeft | Qt::AlignVCenter;
}
}  // namespace

ServicesModel::ServicesModel(const ServiceView& view, const ListOptions& options, QObject* parent)
    : QAbstractTableModel(parent), view_(view), options_(options) {
    rows_ = static_cast<int>(view_.rowCount());
    for (int c = 0; c < kServColumnCount; ++c)
        titles_ << QString::fromUtf8(ServColumnInfo(columnOf(c)).caption);
}

void ServicesModel::setTitles(const QStringList& titles) {
    titles_ = titles;
    emit headerDataChanged(Qt::Horizontal, 0, kServColumnCount - 1);
}

void ServicesModel::setListBackground(const QColor& colour) {
    background_ = colour;
    repaintRows();
}

void ServicesModel::reset() {
    beginResetModel();
    rows_ = static_cast<int>(view_.rowCount());
    endResetModel();
}

// With 10 rows known and 7 in the view, rows 7 to 9 are removed; with 12, rows 10 and 11 are
// inserted. Qt needs rows_ to change between the begin and end calls, or attached views lose
// count.
void ServicesModel::reload() {
    // Rows are only added or taken at the end and every row repainted: cheaper for the views than
    // a reset when the list holds many thousands of rows.
    const int rows = static_cast<int>(view_.rowCount());
    if (rows < rows_) {
        beginRemoveRows({}, rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    } else if (rows > rows_) {
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    }
    // A sort or filter can put another service in any row even when the count is the same, so all
    // of them are announced as changed.
    repaintRows();
}

void ServicesModel::repaintRows() {
    // Without rows, rows_ - 1 would be -1 and give an invalid index.
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, kServColumnCount - 1));
}

int ServicesModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : rows_;
}

int ServicesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kServColumnCount;
}

QVariant ServicesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_ || index.column() >= kServColumnCount) return {};
    // Alignment depends on the column alone, so it is answered even while the services are being
    // changed.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(AlignmentOf(ServColumnInfo(columnOf(index.column())).align));
    // While a bulk command changes the services, the list fetches nothing.
    if (view_.servEdit()) return {};
    // The ServiceView may already have fewer rows than rows_ until reload() runs; a row past its
    // end gets an empty answer.
    const auto row = static_cast<size_t>(index.row());
    if (row >= view_.rowCount()) return {};
    switch (role) {
        case Qt::DisplayRole: {
            // appendCellText adds to the buffer, so the last cell's text must go first. Reusing
            // one member saves an allocation per cell, but ties data() to a single thread.
            buffer_.clear();
            view_.appendCellText(row, columnOf(index.column()), buffer_);
            return QString::fromUtf8(buffer_.data(), static_cast<qsizetype>(buffer_.size()));
        }
        case Qt::BackgroundRole:
            return RowShadeColour(view_.rowStyle(row).shade, options_.RowColor, background_);
        case Qt::ForegroundRole:
            if (view_.rowStyle(row).redFont) return QColor(255, 0, 0);
            return {};
        case Qt::DecorationRole:
            if (index.column() == 0 && view_.rowStyle(row).encrypted) return EncryptedIcon();
            return {};
        default:
            return {};
    }
}

QVariant ServicesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The limit is the number of titles, so a shorter list from setTitles() leaves the remaining
    // headers without text.
    if (orientation != Qt::Horizontal || section < 0 || section >= titles_.size()) return {};
    if (role == Qt::DisplayRole) return titles_[section];
    // Titles wider than their column are cut at the end, not on both sides.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

}  // namespace kestrova::ui
