/*
 * Shows the entries of the bouquet in shown_ as a read-only table, asking it for cell text and row
 * style on each data() call. The model itself keeps the row count, titles, background and the
 * caption for missing services. The count moves only in reload(), so a change in the number or
 * order of rows needs that call, while repaintRows() is enough when just the looks change. Lock
 * mode and settings version come from the set given by setSet(), with fixed values in their place
 * when there is none.
 */
#include "ContentsModel.h"

#include <QApplication>
#include <QFont>
#include <QStyle>

#include "CleanText.h"
#include "ListColors.h"
#include "QtText.h"

namespace kestrova::ui {

namespace {

// The place in this array is the model's column number: column 1 is Service, column 4 is SID. The
// first kShownColumns entries are the visible ones, so moving an entry across that border also
// changes what is hidden and which titles setTitles() replaces.
constexpr std::array<DetCol, ContentsModel::kColumns> kOrder{
    DetCol::ChannelNr,  DetCol::Service, DetCol::Type,     DetCol::Satpos,    DetCol::SID,
    DetCol::TSID,       DetCol::NID,     DetCol::ServType, DetCol::Namespace, DetCol::SetNr,
    DetCol::SecondName, DetCol::Lock,    DetCol::AceNr,    DetCol::Kind,      DetCol::AltFile,
};

Qt::Alignment AlignmentOf(Align a) {
    switch (a) {
        case Align::Left:
            return Qt::AlignLeft | Qt::AlignVCenter;
        case Align::Center:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        case Align::Right:
            return Qt::AlignRight | Qt::AlignVCenter;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

ContentsModel::ContentsModel(const ShownBouquet& shown, const ListOptions& options,
                             const FileSetOptions& fileOptions, QObject* parent)
    : QAbstractTableModel(parent), shown_(shown), options_(options), fileOptions_(fileOptions) {
    rows_ = static_cast<int>(shown_.size());
    for (int c = 0; c < kColumns; ++c)
        titles_ << QString::fromUtf8(DetColumnInfo(kOrder[static_cast<size_t>(c)]).caption);
}

// The column is not checked here; callers must pass 0 to kColumns - 1, as data() and the header
// click handler make sure of.
DetCol ContentsModel::columnOf(int column) {
    return kOrder[static_cast<size_t>(column)];
}

std::optional<int> ContentsModel::columnFor(DetCol c) {
    for (size_t i = 0; i < kOrder.size(); ++i) {
        if (kOrder[i] == c) return static_cast<int>(i);
    }
    return std::nullopt;
}

void ContentsModel::setTitles(const QStringList& titles) {
    // Extra titles are ignored and missing ones leave the old title, so the hidden columns keep
    // the captions set in the constructor.
    for (int i = 0; i < kShownColumns && i < titles.size(); ++i)
        titles_[i] = titles[i];
    emit headerDataChanged(Qt::Horizontal, 0, kShownColumns - 1);
}

void ContentsModel::setListBackground(const QColor& colour) {
    background_ = colour;
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, kColumns - 1));
}

void ContentsModel::setMissingCaption(const QString& caption) {
    missingCaption_ = caption;
    repaintRows();
}

void ContentsModel::reload() {
    beginResetModel();
    rows_ = static_cast<int>(shown_.size());
    endResetModel();
}

void ContentsModel::repaintRows() {
    // Signals changed data instead of a reset, which would drop the view's selection and current
    // row.
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

int ContentsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int ContentsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant ContentsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_ || index.column() >= kColumns) return {};
    const DetCol col = columnOf(index.column());
    // Alignment depends on the column alone, so it is answered before any row is looked up.
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(AlignmentOf(DetColumnInfo(col).align));
    const auto row = static_cast<size_t>(index.row());
    // shown_ is live while rows_ waits for reload(); a paint between the two must not read past
    // the end.
    if (row >= shown_.size()) return {};
    switch (role) {
        case Qt::DisplayRole:
            if (col == DetCol::Service) {
                const DetRow& r = shown_.row(row);
                // An entry's own text wins even when its service is missing; the substitute
                // caption appears just when there is no text at all.
                if (r.caption().empty() && r.serviceMissing()) return missingCaption_;
                return FromBytes(CleanText(r.caption(), fileOptions_.Transliteration));
            }
            return FromBytes(shown_.cellText(row, col));
        case Qt::FontRole: {
            // Only the changed attribute: the view's own list font gives the rest.
            const DetMark mark =
                shown_.rowStyle(row, set_ ? set_->BlackList : true, set_ ? set_->SettingsVersion : 4).mark;
            // An unmarked row returns nothing, so the view uses its own font unchanged.
            if (mark == DetMark::None) return {};
            QFont font;
            if (mark == DetMark::Missing)
                font.setItalic(true);
            else
                font.setBold(true);
            return font;
        }
        case Qt::DecorationRole:
            if (col == DetCol::Service && shown_.row(row).isBouquetReference())
                return QApplication::style()->standardIcon(QStyle::SP_DirIcon);
            return {};
        case Qt::BackgroundRole: {
            // Without a set the style is worked out as if BlackList were true and the version 4,
            // the same values the font role uses, so one row's font and colours agree.
            const bool blackList = set_ ? set_->BlackList : true;
            const int version = set_ ? set_->SettingsVersion : 4;
            return RowShadeColour(shown_.rowStyle(row, blackList, version).shade, options_.RowColor,
                                  background_);
        }
        case Qt::ForegroundRole: {
            const bool blackList = set_ ? set_->BlackList : true;
            const int version = set_ ? set_->SettingsVersion : 4;
            return DetFontColour(shown_.rowStyle(row, blackList, version).font);
        }
        default:
            return {};
    }
}

QVariant ContentsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= titles_.size()) return {};
    if (role == Qt::DisplayRole) return titles_[section];
    // Titles wider than their column are cut at the end, not on both sides.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

}  // namespace kestrova::ui
