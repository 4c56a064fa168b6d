/*
 * Supplies the main window's lists with column titles, rows and tree items. The services model
 * stores no services: it keeps a row count set from outside and fetches the current set through a
 * callback whenever a view asks for a cell. Titles arrive later through setTitles, so headers have
 * no text from the model until then. The contents model offers columns but no rows, and the
 * bouquet tree is copied into standard items by FillBouquetTree.
 */
#include "ListModels.h"

#include "Translate.h"

#include "CleanText.h"

namespace kestrova::ui {

namespace {
// Matches the number of entries in ServicesColumnTitles; a title added there needs a higher count
// here to be shown.
constexpr int kServicesColumns = 24;
constexpr int kContentsColumns = 16;
QString Display(std::string_view bytes, bool transliteration) {
    return QString::fromStdString(CleanText(bytes, transliteration));
}
}  // namespace

const std::vector<const char*>& ServicesColumnTitles() {
    static const std::vector<const char*> titles = {
        KESTROVA_TR_NOOP("Service"),   KESTROVA_TR_NOOP("Package"),    KESTROVA_TR_NOOP("Type"),
        KESTROVA_TR_NOOP("Ch.Nr."),    KESTROVA_TR_NOOP("Satellite"),  KESTROVA_TR_NOOP("Frequency"),
        KESTROVA_TR_NOOP("Pol"),       KESTROVA_TR_NOOP("Symbolrate"), KESTROVA_TR_NOOP("FEC"),
        KESTROVA_TR_NOOP("System"),    KESTROVA_TR_NOOP("Modulation"), KESTROVA_TR_NOOP("SatPos"),
        KESTROVA_TR_NOOP("SID"),       KESTROVA_TR_NOOP("TSID"),       KESTROVA_TR_NOOP("NID"),
        KESTROVA_TR_NOOP("Type"),      KESTROVA_TR_NOOP("VPID"),       KESTROVA_TR_NOOP("APID"),
        KESTROVA_TR_NOOP("TPID"),      KESTROVA_TR_NOOP("PPID"),       KESTROVA_TR_NOOP("3PID"),
        KESTROVA_TR_NOOP("Namespace"), KESTROVA_TR_NOOP("Flags"),      KESTROVA_TR_NOOP("AceNr")};
    return titles;
}

const std::vector<const char*>& ContentsColumnTitles() {
    static const std::vector<const char*> titles = {KESTROVA_TR_NOOP("Nr."), KESTROVA_TR_NOOP("Service"),
                                                    KESTROVA_TR_NOOP("Type"), KESTROVA_TR_NOOP("Satpos")};
    return titles;
}

// The callbacks are stored and called for each name or package cell, so a replaced set or a
// switched transliteration shows up at the next request without telling the model.
ServicesListModel::ServicesListModel(std::function<const FileSet&()> set,
                                     std::function<bool()> transliteration, QObject* parent)
    : QAbstractTableModel(parent), set_(std::move(set)), transliteration_(std::move(transliteration)) {}

void ServicesListModel::setRowCountTo(int rows) {
    // An equal count sends no reset, so views would keep showing old cells. When a set of 500
    // services replaces another of 500, the count has to pass through 0 for the views to notice.
    if (rows == rows_) return;
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

void ServicesListModel::setTitles(const QStringList& titles) {
    titles_ = titles;
    emit headerDataChanged(Qt::Horizontal, 0, kServicesColumns - 1);
}

int ServicesListModel::rowCount(const QModelIndex& parent) const {
    // In a flat table a cell has no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : rows_;
}
int ServicesListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kServicesColumns;
}

QVariant ServicesListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const ServiceTable& services = set_().cdsSERV;
    auto row = static_cast<size_t>(index.row());
    // The announced row count and the table can differ for a while, so a row beyond the table
    // gives an empty cell instead of an access past its end.
    if (row >= services.size()) return {};
    const ServiceRow& s = services[row];
    switch (index.column()) {
        case 0:
            return Display(s.servName, transliteration_());
        case 1:
            return Display(s.servPackage, transliteration_());
        default:
            return {};
    }
}

QVariant ServicesListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Columns without a title fall through to an empty value: with the four titles of
    // ContentsColumnTitles, sections 4 to 15 have none.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < titles_.size())
        return titles_[section];
    return {};
}

void ContentsListModel::setTitles(const QStringList& titles) {
    titles_ = titles;
    emit headerDataChanged(Qt::Horizontal, 0, kContentsColumns - 1);
}

int ContentsListModel::rowCount(const QModelIndex&) const {
    return 0;
}
int ContentsListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kContentsColumns;
}
QVariant ContentsListModel::data(const QModelIndex&, int) const {
    return {};
}
QVariant ContentsListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < titles_.size())
        return titles_[section];
    return {};
}

// Rebuilds the whole tree; clear() deletes the earlier items, so pointers and indexes to them end
// here. Each root gets its children before it joins the model, so views hear of one insertion per
// root. appendRow hands ownership to the parent item or the model. Root texts are taken as they
// are, while bouquet names go through CleanText.
void FillBouquetTree(QStandardItemModel& model, const BouquetTree& tree, bool transliteration) {
    model.clear();
    for (const BouquetRoot& root : tree.roots()) {
        auto* item = new QStandardItem(QString::fromStdString(root.text()));
        item->setEditable(false);
        for (size_t i = 0; i < root.size(); ++i) {
            auto* child = new QStandardItem(Display(root.child(i).text, transliteration));
            child->setEditable(false);
            item->appendRow(child);
        }
        model.appendRow(item);
    }
}

}  // namespace kestrova::ui
