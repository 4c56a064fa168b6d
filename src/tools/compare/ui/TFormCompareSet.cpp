/*
 * Shows the differences of two sets in a list with check boxes and merges the ticked ones. run()
 * calls FormShow(), which fills rows_ from CompareSets(), and then blocks in exec() until the
 * dialog closes. DiffModel keeps no copy: it reads the dialog's rows_ by reference, so code that
 * replaces, sorts or changes the rows directly has to call reset() afterwards. bImportClick()
 * passes the same rows, with their ticks, to MergeDifferences(). The other set belongs to the
 * caller and is reachable through other_ only during run().
 */
#include "TFormCompareSet.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QScreen>

#include "ListColors.h"
#include "SettingsStore.h"
#include "ui_TFormCompareSet.h"

namespace kestrova::ui {

namespace {

QString FromBytes(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string ToBytes(const QString& s) {
    QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// The dialog's place and size in the settings, under the window's name.
QString GeometryName(const char* suffix) {
    return QStringLiteral("FormCompareSet") + QLatin1String(suffix);
}

// The settings schema is built once, at the first call. The fallback serves when the setting is
// not in it or has no usable default.
int GeometryDefault(const char* suffix, int fallback) {
    static const std::vector<SettingDef> schema = ConfigSchema();
    const SettingDef* d = FindSetting(schema, GeometryName(suffix));
    return d && d->defaultValue.isValid() ? d->defaultValue.toInt() : fallback;
}

const QColor kUnticked(160, 160, 164);
const QColor kAddColour(0, 128, 0);
const QColor kUpdateColour(0, 0, 255);
const QColor kOtherColour(255, 0, 0);

}  // namespace

DiffModel::DiffModel(std::vector<DiffRow>& rows, UiPort& ui, QColor rowColor, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows), ui_(ui), rowColor_(rowColor) {}

int DiffModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DiffModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kDiffColumnCount;
}

QString DiffModel::text(const DiffRow& r, DiffCol col) const {
    switch (col) {
        case DiffCol::Name:
            return FromBytes(r.name);
        case DiffCol::Package:
            return FromBytes(r.package);
        case DiffCol::Type:
            return FromBytes(r.typeText);
        case DiffCol::Satpos:
            // Positions are tenths of a degree: 192 shows as 19.2 and -300 as -30.0, with the
            // decimal sign of the application's locale.
            if (r.stc == "s") return QLocale().toString(r.pos / 10.0, 'f', 1);
            return FromBytes(ui_.tr(r.stc == "t" ? "Terrestrial" : "Cable"));
        case DiffCol::Frequency:
            return QString::number(r.freq);
        case DiffCol::Pol:
            return QString::number(r.pol);
        case DiffCol::Symbolrate:
            return QString::number(r.symb);
        case DiffCol::FEC:
            return QString::number(r.fec);
        case DiffCol::SID:
            return QString::number(r.key.sid);
        case DiffCol::TSID:
            return QString::number(r.key.tsid);
        case DiffCol::NID:
            return QString::number(r.key.nid);
        case DiffCol::Namespace:
            return QString::number(r.key.uniq);
        case DiffCol::Action:
            return FromBytes(ui_.tr(DiffActionText(r.action)));
        case DiffCol::OldNamePackage:
            return FromBytes(r.oldNamePackage);
    }
    return {};
}

QVariant DiffModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const DiffRow& r = rows_[static_cast<size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return text(r, static_cast<DiffCol>(index.column()));
        case Qt::CheckStateRole:
            if (index.column() == 0) return r.checked ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::ForegroundRole:
            // The tick comes before the action: an unticked row is grey whatever it would do, and
            // gets its action's colour back when ticked again.
            if (!r.checked) return kUnticked;
            return r.action == DiffAction::Add      ? kAddColour
                   : r.action == DiffAction::Update ? kUpdateColour
                                                    : kOtherColour;
        case Qt::BackgroundRole:
            // Every second row takes the configured colour, counted by place in the list, so the
            // stripes stay regular after sorting.
            if (index.row() % 2 == 0) return rowColor_;
            return QColor(Qt::white);
        default:
            return {};
    }
}

bool DiffModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only the check box of the first column can be edited. An invalid index has column -1 and is
    // refused by the same test.
    if (role != Qt::CheckStateRole || index.column() != 0 || index.row() >= rowCount()) return false;
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags DiffModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant DiffModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kDiffColumnCount)
        return {};
    return FromBytes(ui_.tr(DiffColumnCaption(static_cast<DiffCol>(section))));
}

// Makes the view read all rows again after the dialog has changed them. Selection and current row
// are lost in the process.
void DiffModel::reset() {
    beginResetModel();
    endResetModel();
}

void DiffModel::setChecked(int row, bool checked) {
    rows_[static_cast<size_t>(row)].checked = checked;
    // Reported for the whole row, because the tick decides the text colour in each column and not
    // just the box.
    emit dataChanged(index(row, 0), index(row, kDiffColumnCount - 1));
}

// The store and the state may be null. Without a store, sizes come from the defaults and nothing
// is saved; without a state, the dialog uses its own, so its first showing is centred.
TFormCompareSet::TFormCompareSet(FileSet& set, UiPort& ui, const Config& config, QWidget* parent,
                                 EditorHooks& hooks, CompareDialogLinks links)
    : QDialog(parent),
      set_(set),
      port_(ui, links.translator, "FormCompareSet"),
      config_(config),
      hooks_(hooks),
      shown_(links.shown),
      store_(links.store),
      state_(links.state ? *links.state : ownState_),
      ui_(std::make_unique<Ui::TFormCompareSet>()) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("FormCompareSet"));
    model_ = new DiffModel(rows_, port_, StoredColour(static_cast<uint32_t>(config_.RowColor)), this);
    ui_->lvDiff->setModel(model_);
    ui_->lvDiff->header()->setSectionsClickable(true);
    ui_->lvDiff->header()->setStretchLastSection(false);
    // Lets eventFilter() see the key presses of the list before the list does.
    ui_->lvDiff->installEventFilter(this);
    connect(ui_->lvDiff->header(), &QHeaderView::sectionClicked, this, &TFormCompareSet::lvDiffColumnClick);
    // A double click in any column switches the row's tick.
    connect(ui_->lvDiff, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) model_->setChecked(i.row(), !rows_[static_cast<size_t>(i.row())].checked);
    });
    connect(ui_->bImport, &QPushButton::clicked, this, &TFormCompareSet::bImportClick);
    connect(ui_->bCheckAll, &QPushButton::clicked, this, &TFormCompareSet::bCheckAllClick);
    connect(ui_->bUncheckAll, &QPushButton::clicked, this, &TFormCompareSet::bUncheckAllClick);
    connect(ui_->bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormCompareSet::~TFormCompareSet() = default;

void TFormCompareSet::translate() {
    setWindowTitle(FromBytes(port_.tr("Compare active set with other set")));
    ui_->lActiveCaption->setText(FromBytes(port_.tr("Active file-set:")));
    ui_->lCompareCaption->setText(FromBytes(port_.tr("Compared with:")));
    ui_->lNewBouquetName->setText(FromBytes(port_.tr("Optional bouquet name for added services:")));
    ui_->bImport->setText(FromBytes(port_.tr("Update active file-set with checked services")));
    ui_->bCheckAll->setText(FromBytes(port_.tr("Check All")));
    ui_->bUncheckAll->setText(FromBytes(port_.tr("Uncheck All")));
    ui_->bCancel->setText(FromBytes(port_.tr("Cancel")));
    // The captions are translated in headerData(), so the header only has to be told to ask for
    // them again.
    model_->headerDataChanged(Qt::Horizontal, 0, kDiffColumnCount - 1);
}

// Takes the stored size, or else the default one, and a stored place if there is one. The first
// showing with a given state then replaces the place by a centred one; later showings keep the
// stored place.
void TFormCompareSet::restoreGeometry() {
    int height = GeometryDefault(".Height", 600);
    int width = GeometryDefault(".Width", 1000);
    QPoint place = pos();
    if (store_) {
        height = store_->readInteger(GeometryName(".Height"), height, false);
        width = store_->readInteger(GeometryName(".Width"), width, false);
        // Asked for first because 0 is a real coordinate: a missing value would otherwise put the
        // dialog at the screen's edge.
        if (store_->contains(GeometryName(".Top")))
            place.setY(store_->readInteger(GeometryName(".Top"), 0, false));
        if (store_->contains(GeometryName(".Left")))
            place.setX(store_->readInteger(GeometryName(".Left"), 0, false));
    }
    resize(width, height);
    move(place);
    if (!state_.shownBefore) {
        // The first showing of a run centres on the main window, keeping the size.
        const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
        QRect area = over ? over->frameGeometry() : QRect();
        if (!area.isValid() && screen()) area = screen()->availableGeometry();
        // Half the size is taken off the centre to get the top left corner: a 1000 by 600 dialog
        // over the centre (960, 540) goes to (460, 240).
        if (area.isValid()) move(area.center() - QPoint(width / 2, height / 2));
        state_.shownBefore = true;
    }
}

void TFormCompareSet::saveGeometry() {
    if (!store_) return;
    // x() and y() include the window frame, as move() expects, while width() and height() leave it
    // out, as resize() does, so saving and restoring does not shift the dialog.
    store_->writeInteger(GeometryName(".Top"), y());
    store_->writeInteger(GeometryName(".Left"), x());
    store_->writeInteger(GeometryName(".Width"), width());
    store_->writeInteger(GeometryName(".Height"), height());
}

// The options are read before the comparison, which uses them, and are kept for the merge, so both
// clean names by the same rules. The columns are fitted after the reset, when the view knows the
// new rows.
void TFormCompareSet::FormShow(const std::string& activeDir, const OtherSet& other) {
    other_ = &other;
    options_ = config_.fileSetOptions();
    restoreGeometry();
    translate();
    ui_->lActiveDir->setText(FromBytes(activeDir));
    ui_->lCompareDir->setText(FromBytes(other.file));
    counts_ = {};
    rows_ = CompareSets(set_, other.set, options_, port_);
    model_->reset();
    for (int c = 0; c < kDiffColumnCount; ++c)
        ui_->lvDiff->resizeColumnToContents(c);
    if (rows_.empty())
        port_.message(
            BoxKind::Info,
            port_.tr("No differences found between loaded file-set and the services file from the Dreambox"));
    ui_->eNewBouquetName->setText(QString::fromLatin1(kDefaultBouquetName));
    ui_->bImport->setFocus();
}

bool TFormCompareSet::run(const std::string& activeDir, const OtherSet& other) {
    FormShow(activeDir, other);
    // Accepted comes from bImportClick() after a merge; cancelling or closing the dialog gives
    // false.
    const bool merged = exec() == QDialog::Accepted;
    other_ = nullptr;
    return merged;
}

void TFormCompareSet::bImportClick() {
    if (!other_) return;
    MergeContext c{set_, other_->set, shown_, options_, port_, hooks_, config_.ShowResultMsg};
    const std::string bouquet = ToBytes(ui_->eNewBouquetName->text());
    // Tested before anything is merged: a refused name leaves the set unchanged and the dialog
    // open with its ticks, ready for another name.
    if (!AcceptsMergeBouquetName(bouquet, port_)) {
        ui_->eNewBouquetName->setFocus();
        return;
    }
    // Override cursors form a stack, so each one set needs its restore, here before the dialog
    // closes.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    counts_ = MergeDifferences(c, rows_, bouquet);
    QApplication::restoreOverrideCursor();
    accept();
}

void TFormCompareSet::bCheckAllClick() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Writes the rows directly and resets once, which spares a change signal for each row. The
    // price is the selection, which the reset clears.
    for (DiffRow& r : rows_)
        r.checked = true;
    model_->reset();
    QApplication::restoreOverrideCursor();
}

void TFormCompareSet::bUncheckAllClick() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (DiffRow& r : rows_)
        r.checked = false;
    model_->reset();
    QApplication::restoreOverrideCursor();
}

// The range is tested before the column number is cast to DiffCol. Ticks are part of the rows and
// move with them.
void TFormCompareSet::lvDiffColumnClick(int column) {
    if (column < 0 || column >= kDiffColumnCount) return;
    state_.lvDiffColumnToSort = column;
    SortDiffRows(rows_, static_cast<DiffCol>(column), port_);
    model_->reset();
}

void TFormCompareSet::toggleSelected() {
    // selectedRows() gives one index for a fully selected row, so each tick is switched once and
    // not once per column. Rows selected together can end up different, as each is inverted by
    // itself.
    const QModelIndexList selected = ui_->lvDiff->selectionModel()->selectedRows();
    for (const QModelIndex& i : selected)
        model_->setChecked(i.row(), !rows_[static_cast<size_t>(i.row())].checked);
}

bool TFormCompareSet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->lvDiff && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        toggleSelected();
        // Space ends here. Passed on, the list would switch the current row's check box itself and
        // undo the change just made there.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Accepting, cancelling and closing the window all lead through here, so place and size are saved
// in each case.
void TFormCompareSet::done(int result) {
    saveGeometry();
    QDialog::done(result);
}

}  // namespace kestrova::ui
