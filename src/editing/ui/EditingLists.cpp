/*
 * Joins the main window's services table, contents table and bouquet tree to the core objects
 * services_, shown_ and tree_, which hold the data and the lasting selections. A user's choice in
 * a view is pushed to the core, commands run there, and the hook methods then reload the models
 * and copy the core's selection back onto the views. The settingServ_, settingDet_ and
 * settingTree_ flags mark that copying, so it is not taken for a new choice. A set is let go of in
 * beforeSetReplaced() and taken up in afterSetLoaded(); attached_ is false between them.
 */
#include "EditingLists.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTableView>
#include <QTreeView>
#include <algorithm>
#include <sstream>

#include "BouquetTreeModel.h"
#include "CleanText.h"
#include "ClipboardMime.h"
#include "Config.h"
#include "ContentsModel.h"
#include "KeyStrokes.h"
#include "ListDragDrop.h"
#include "MakeBouquet.h"
#include "QtText.h"
#include "QtUiPort.h"
#include "RichHints.h"
#include "ScreenTexts.h"
#include "ServicesModel.h"
#include "TFormAdd.h"
#include "TFormMain.h"

namespace kestrova::ui {

namespace {

// The rows of a view's selection, ascending.
std::vector<size_t> SelectedRows(const QAbstractItemView* view) {
    std::vector<size_t> rows;
    if (!view->selectionModel()) return rows;
    for (const QItemSelectionRange& r : view->selectionModel()->selection()) {
        for (int i = r.top(); i <= r.bottom(); ++i)
            rows.push_back(static_cast<size_t>(i));
    }
    // Ranges come in the order of selection and may share rows. Sorting puts repeats side by side,
    // which unique() needs to drop them: ranges 5-6 and 2-3 give 2, 3, 5, 6.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Selects the rows (ascending) in a table view, in runs.
void SelectRows(QAbstractItemView* view, const std::vector<size_t>& rows, std::optional<size_t> current,
                bool scroll) {
    QAbstractItemModel* model = view->model();
    QItemSelectionModel* sm = view->selectionModel();
    const int last = model->columnCount() - 1;
    QItemSelection sel;
    // Rows 2, 3, 4, 7 become two ranges, 2-4 and 7, instead of four. This relies on ascending
    // input, since a run grows only while the next row is exactly one higher.
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        sel.select(model->index(static_cast<int>(rows[i]), 0), model->index(static_cast<int>(rows[j]), last));
        i = j + 1;
    }
    // With no rows the selection is empty, and ClearAndSelect then simply clears the view.
    sm->select(sel, QItemSelectionModel::ClearAndSelect);
    if (current && static_cast<int>(*current) < model->rowCount()) {
        QModelIndex c = model->index(static_cast<int>(*current), 0);
        // NoUpdate moves the current cell without touching the selection just made.
        sm->setCurrentIndex(c, QItemSelectionModel::NoUpdate);
        if (scroll) view->scrollTo(c);
    }
}

// Shows the wait cursor for the length of a scope, early returns included. Qt stacks override
// cursors, so each set needs exactly one restore; a copy would restore twice, hence no copying.
class WaitCursor {
  public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

// Takes a copy of the settings the lists use. Later changes to the configuration reach the lists
// when applyConfiguration() calls this again.
ListOptions ListOptionsOf(const Config& c) {
    ListOptions o;
    o.ConfirmDelete = c.ConfirmDelete;
    o.ConfirmSort = c.ConfirmSort;
    o.ShowResultMsg = c.ShowResultMsg;
    o.SortUseService = c.SortUseService;
    o.EnableZAP = c.EnableZAP;
    o.ZAPKey = c.ZAPKey;
    o.RowColor = static_cast<uint32_t>(c.RowColor);
    return o;
}

EditingLists::EditingLists(TFormMain& main, const ListWidgets& widgets)
    : main_(main),
      widgets_(widgets),
      options_(ListOptionsOf(main.config())),
      shown_(main.fileSetOptions(), options_, main.port(), *this),
      tree_(main.session().set(), shown_, options_, main.port(), *this) {
    services_ = std::make_unique<ServiceView>(main.fileSetOptions(), options_, main.port(), *this);
    services_->attach(main.session().set());

    // The services list.
    QTableView* serv = widgets_.lvServ;
    servModel_ = new ServicesModel(*services_, options_, this);
    // setModel() gives the view a new selection model, so the connections to selectionModel() must
    // come after it. The same holds for the two other lists.
    serv->setModel(servModel_);
    serv->setSelectionBehavior(QAbstractItemView::SelectRows);
    serv->setSelectionMode(QAbstractItemView::ExtendedSelection);
    serv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab then moves on to the next widget instead of from cell to cell.
    serv->setTabKeyNavigation(false);
    serv->setContextMenuPolicy(Qt::CustomContextMenu);
    serv->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    serv->horizontalHeader()->setSectionsClickable(true);
    serv->horizontalHeader()->setHighlightSections(false);
    serv->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    servModel_->setListBackground(serv->palette().color(QPalette::Base));
    // "System" and "Modulation" are shown right after "FEC".
    const auto& order = ServDisplayOrder();
    for (int visual = 0; visual < kServColumnCount; ++visual) {
        // moveSection() wants present visual positions, and each move shifts the sections after
        // it, so the position is looked up anew every time. After round n the places 0 to n are
        // final, because later sections are always fetched from further right.
        int logical = ServicesModel::columnFor(order[static_cast<size_t>(visual)]);
        serv->horizontalHeader()->moveSection(serv->horizontalHeader()->visualIndex(logical), visual);
    }
    connect(serv->horizontalHeader(), &QHeaderView::sectionClicked, this, &EditingLists::sortServices);
    connect(serv->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { pushServicesSelection(); });
    connect(serv, &QAbstractItemView::doubleClicked, this,
            [this] { runServicesKey(ServiceListDoubleClick(options_, services_->servEdit())); });
    connect(serv, &QWidget::customContextMenuRequested, this, &EditingLists::servicesMenuAt);
    serv->installEventFilter(this);

    // The bouquet contents list.
    QTableView* det = widgets_.lvDet;
    detModel_ = new ContentsModel(shown_, options_, main.fileSetOptions(), this);
    det->setModel(detModel_);
    det->setSelectionBehavior(QAbstractItemView::SelectRows);
    det->setSelectionMode(QAbstractItemView::ExtendedSelection);
    det->setEditTriggers(QAbstractItemView::NoEditTriggers);
    det->setTabKeyNavigation(false);
    det->setContextMenuPolicy(Qt::CustomContextMenu);
    det->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    det->horizontalHeader()->setHighlightSections(false);
    det->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    detModel_->setListBackground(det->palette().color(QPalette::Base));
    for (int i = ContentsModel::kShownColumns; i < ContentsModel::kColumns; ++i)
        det->setColumnHidden(i, true);
    connect(det->horizontalHeader(), &QHeaderView::sectionClicked, this, &EditingLists::sortContents);
    connect(det->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { pushContentsSelection(); });
    connect(det, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // The entry's type is read from shown_ below, so the row is checked against its size and
        // not the model's count.
        if (!index.isValid() || static_cast<size_t>(index.row()) >= shown_.size()) return;
        runContentsKey(DetListDoubleClick(shown_.row(static_cast<size_t>(index.row())).T, options_));
    });
    connect(det, &QWidget::customContextMenuRequested, this, &EditingLists::contentsMenuAt);
    det->installEventFilter(this);
    widgets_._lDetName->setTextFormat(Qt::PlainText);

    // The bouquet tree.
    QTreeView* tv = widgets_.tv;
    treeModel_ = new BouquetTreeModel(tree_, main.fileSetOptions(), this);
    tv->setModel(treeModel_);
    tv->setSelectionBehavior(QAbstractItemView::SelectRows);
    tv->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Labels open for editing by Ctrl+R, F2 or the popup menu; a click on a selected node only selects.
    tv->setEditTriggers(QAbstractItemView::EditKeyPressed);
    tv->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tv->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &EditingLists::treeSelectionEdited);
    connect(tv->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { treeCurrentEdited(current); });
    // A reset makes the tree forget open roots and its selection. The open state is noted before
    // it and put back after it, followed by the selection held in tree_.
    connect(treeModel_, &QAbstractItemModel::modelAboutToBeReset, this, &EditingLists::keepTreeExpansion);
    connect(treeModel_, &QAbstractItemModel::modelReset, this, [this] {
        restoreTreeExpansion();
        showTreeSelection();
    });
    connect(tv, &QWidget::customContextMenuRequested, this, &EditingLists::treeMenuAt);
    tv->installEventFilter(this);

    // The filter boxes.
    connect(widgets_.eName, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    connect(widgets_.ePackage, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    // Each box filters at once on a change. Code that sets several boxes blocks these signals and
    // calls applyFilter() once at the end.
    for (QComboBox* c : {widgets_.cbTVRadio, widgets_.cbSatName, widgets_.cbSatSystem, widgets_.cbCrypto})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { applyFilter(); });
    widgets_.cbSatName->installEventFilter(this);

    // The Edit menu's search commands.
    main.addCommands(this, {
                               {{"fmSearch"}, [this] { searchServices(SearchMode::New); }},
                               {{"fmSearchRepeat"}, [this] { searchServices(SearchMode::Repeat); }},
                           });

    // The lists' own commands; the other parts bind theirs.
    servMenu_ = std::make_unique<ServicesCommands>(&main, "puServices", ServicesCommandRows());
    detMenu_ = std::make_unique<ContentsCommands>(&main, "puDet", ContentsCommandRows());
    treeMenu_ = std::make_unique<TreeCommands>(&main, "puTV", TreeCommandRows());
    ServicesCommands& sc = *servMenu_;
    sc.bind("ServSearch", this, [this] { searchServices(SearchMode::New); });
    sc.bind("ServSearchRepeat", this, [this] { searchServices(SearchMode::Repeat); });
    sc.bind("ServSelectAll", this, [this] {
        WaitCursor wait;
        widgets_.lvServ->selectAll();
    });
    sc.bind("MakeBouquetForThisSatellite", this, [this] { makeBouquetForSatellite(); });
    sc.bind("MakeBouquetForEachSatellite", this, [this] { makeBouquetsPerSatellite(); });
    sc.bind("MakeBouquetForThisPackage", this, [this] { makeBouquetForPackage(); });
    sc.bind("MakeBouquetForEachPackage", this, [this] { makeBouquetsPerPackage(); });
    ContentsCommands& dc = *detMenu_;
    dc.bind("DetDeleteEntry", this, [this] { deleteEntries(); });
    dc.bind("DetSort", this, [this] { shown_.sortClick(); });
    dc.bind("DetLocateInServices1", this, [this] { locateInServices(); });
    dc.bind("DetSelectAll", this, [this] { widgets_.lvDet->selectAll(); });
    TreeCommands& tc = *treeMenu_;
    // The commands working on the tree's set test attached_ at the time they run, as the binding
    // outlives any single set.
    tc.bind("tvRename", this, [this] {
        if (attached_) tree_.beginRename();
    });
    tc.bind("tvInsert", this, [this] {
        if (attached_) tree_.insert();
    });
    tc.bind("tvDelete", this, [this] {
        if (attached_) tree_.deleteSelected();
    });
    tc.bind("tvSort", this, [this] { tree_.sortSection(); });
    // The tree view is both context and target here, so the connection ends with the view itself.
    tc.bind("tvCollapseAll", widgets_.tv, [tv = widgets_.tv] { tv->collapseAll(); });
    tc.bind("tvExpandAll", widgets_.tv, [tv = widgets_.tv] { tv->expandAll(); });
    tc.bind("tvToggleParentalLock1", this, [this] { tree_.toggleLock(); });

    drags_ = new ListDragDrop(*this, widgets_);
}

EditingLists::~EditingLists() {
    // The dialog was built with a reference to this object, so it goes first. If it was never
    // asked for, the pointer is null and nothing happens.
    delete formAdd_;
    // The views outlive the models; they must not paint rows of a set that is going away.
    widgets_.lvServ->setModel(nullptr);
    widgets_.lvDet->setModel(nullptr);
    widgets_.tv->setModel(nullptr);
}

std::unique_ptr<MainLists> MakeEditingLists(TFormMain& main, const ListWidgets& widgets) {
    return std::make_unique<EditingLists>(main, widgets);
}

// --- MainLists ---------------------------------------------------------------------------------

void EditingLists::applyConfiguration() {
    // The views read the options at each use: confirmations, sorting, result messages and the zap
    // key change at once; the rows take the new colour.
    options_ = ListOptionsOf(main_.config());
    servModel_->repaintRows();
    detModel_->repaintRows();
}

void EditingLists::retranslate(const QStringList& servicesTitles, const QStringList& contentsTitles) {
    // The titles come in the order the columns are shown; the model keeps its columns in data order.
    QStringList serv;
    // Built-in captions fill every column first, so a servicesTitles list shorter than the display
    // order leaves the rest with a usable title.
    for (int c = 0; c < kServColumnCount; ++c)
        serv << QString::fromUtf8(ServColumnInfo(ServicesModel::columnOf(c)).caption);
    const auto& order = ServDisplayOrder();
    for (size_t shown = 0; shown < order.size() && shown < static_cast<size_t>(servicesTitles.size());
         ++shown)
        serv[ServicesModel::columnFor(order[shown])] = servicesTitles[static_cast<qsizetype>(shown)];
    servModel_->setTitles(serv);
    detModel_->setTitles(contentsTitles);
    detModel_->setMissingCaption(FromBytes(MissingEntryCaption(main_.port())));
    const QString hint = FromBytes(FilterHint(main_.port()));
    widgets_.eName->setToolTip(PlainToolTip(hint));
    widgets_.ePackage->setToolTip(PlainToolTip(hint));
}

void EditingLists::restoreLayout(const Config& c) {
    QHeaderView* serv = widgets_.lvServ->horizontalHeader();
    // The index is the model's column and not its visual place, the same key that saveLayout()
    // writes, so the reordered header does not mix up the widths.
    for (int i = 0; i < kServColumnCount; ++i) {
        const ServCol col = ServicesModel::columnOf(i);
        auto stored = c.lvServWidths.find(i);
        int width = stored != c.lvServWidths.end() ? stored->second : ServColumnInfo(col).width;
        if (col == ServCol::AceNr) {
            widgets_.lvServ->setColumnHidden(i, true);
            continue;
        }
        // A negative stored width counts as 0.
        serv->resizeSection(i, std::max(width, 0));
    }
    QHeaderView* det = widgets_.lvDet->horizontalHeader();
    for (int i = 0; i < ContentsModel::kColumns; ++i) {
        if (i < ContentsModel::kShownColumns)
            det->resizeSection(i, c.lvDetWidths[static_cast<size_t>(i)]);
        else
            widgets_.lvDet->setColumnHidden(i, true);
    }
}

void EditingLists::saveLayout(Config& c) const {
    QHeaderView* serv = widgets_.lvServ->horizontalHeader();
    // A hidden column is written as 0, which restoreLayout() later applies as its width;
    // afterSetLoaded() gives the channel number column a real width when it shows it.
    for (int i = 0; i < kServColumnCount; ++i)
        c.lvServWidths[i] = widgets_.lvServ->isColumnHidden(i) ? 0 : serv->sectionSize(i);
    QHeaderView* det = widgets_.lvDet->horizontalHeader();
    for (int i = 0; i < ContentsModel::kShownColumns; ++i)
        c.lvDetWidths[static_cast<size_t>(i)] = det->sectionSize(i);
}

void EditingLists::beforeSetReplaced() {
    // Nothing may read the old set from here on: it is destroyed when the new one is installed.
    attached_ = false;
    shown_.clear();
    detModel_->setSet(nullptr);
    services_->detach();
    // Any selection change the reset causes in the view must not be written to services_, which
    // has just been detached.
    settingServ_ = true;
    servModel_->reset();
    settingServ_ = false;
    treeModel_->setAttached(false);
    {
        // Without the blockers each clear and index change would run applyFilter(), up to five
        // times, while no set is attached.
        const QSignalBlocker names(widgets_.eName), packages(widgets_.ePackage), sats(widgets_.cbSatName),
            systems(widgets_.cbSatSystem), cryptos(widgets_.cbCrypto);
        widgets_.eName->clear();
        widgets_.ePackage->clear();
        // Item 0 stays: it is the entry applyFilter() reads as no satellite chosen.
        while (widgets_.cbSatName->count() > 1)
            widgets_.cbSatName->removeItem(widgets_.cbSatName->count() - 1);
        widgets_.cbSatName->setCurrentIndex(0);
        widgets_.cbSatSystem->setCurrentIndex(0);
        widgets_.cbCrypto->setCurrentIndex(0);
    }
    showBouquetLabel();
}

void EditingLists::afterSetLoaded() {
    FileSet& set = main_.session().set();
    // Raised before the rest, because rebuildSatelliteChoices() adds no satellites and
    // showTreeSelection() returns at once while it is false.
    attached_ = true;
    // The type choice stays; the other filter boxes were reset before.
    services_->attach(set);
    settingServ_ = true;
    servModel_->reset();
    settingServ_ = false;
    // Only settings version 2 has channel numbers; the number column never shows.
    const int chNr = ServicesModel::columnFor(ServCol::ChNr);
    widgets_.lvServ->setColumnHidden(chNr, set.SettingsVersion != 2);
    if (set.SettingsVersion == 2) widgets_.lvServ->horizontalHeader()->resizeSection(chNr, 45);
    widgets_.lvServ->setColumnHidden(ServicesModel::columnFor(ServCol::AceNr), true);
    // The type choice stored at the last close, when the options keep it.
    if (main_.config().SaveTVRadio) {
        bool ok = false;
        const int stored =
            ReadSetting(main_.settings(), QStringLiteral("TV and Radio Services Selection")).toInt(&ok);
        // A missing or unreadable setting leaves the choice alone. The stored number is clamped to
        // the box: with seven items, 9 selects index 6.
        if (ok) {
            const QSignalBlocker block(widgets_.cbTVRadio);
            widgets_.cbTVRadio->setCurrentIndex(std::clamp(stored, 0, widgets_.cbTVRadio->count() - 1));
        }
    }
    // The satellites are listed before filtering, as applyFilter() reads the chosen position from
    // this box.
    rebuildSatelliteChoices();
    applyFilter();
    detModel_->setSet(&set);
    tree_.attach(set);
    // Drops the open and closed state kept from the previous set. It has to be set before
    // setAttached(), whose reset puts expanded_ onto the roots; the model still has no rows when
    // that reset begins, so keepTreeExpansion() does not overwrite it.
    expanded_ = {true, true, true};
    treeModel_->setAttached(true);
    widgets_.tv->expandAll();
    if (treeModel_->rowCount() > 0)
        widgets_.tv->scrollTo(treeModel_->index(0, 0), QAbstractItemView::PositionAtTop);
    // The first TV bouquet is shown.
    if (!set.tree.tv().empty()) {
        // This changes the core's selection; the next call makes sure the view shows it.
        tree_.selectOnly(TreeItem{BouquetKind::TV, &set.tree.tv().child(0)});
        showTreeSelection();
    }
}

void EditingLists::storeDetails() {
    // With no set or no shown bouquet there is nothing to write back.
    if (attached_ && shown_.shown()) shown_.StoreDetails(main_.session().set());
}

void EditingLists::resetServiceFilters() {
    {
        // The type box is left out on purpose of the reset, so TV or radio stays chosen. The other
        // five change silently and the single applyFilter() below does the work once.
        const QSignalBlocker names(widgets_.eName), packages(widgets_.ePackage), sats(widgets_.cbSatName),
            systems(widgets_.cbSatSystem), cryptos(widgets_.cbCrypto);
        widgets_.eName->clear();
        widgets_.ePackage->clear();
        widgets_.cbSatName->setCurrentIndex(0);
        widgets_.cbSatSystem->setCurrentIndex(0);
        widgets_.cbCrypto->setCurrentIndex(0);
    }
    applyFilter();
}

int EditingLists::displayedServices() {
    return static_cast<int>(services_->rowCount());
}

int EditingLists::shownEntries() const {
    return static_cast<int>(shown_.size());
}

std::string EditingLists::stateDump() const {
    std::ostringstream out;
    out << "services.rows=" << services_->rowCount() << "\n";
    out << "services.selected=" << services_->selectedCount() << "\n";
    // With no bouquet shown the type is written as an empty value, and DetType() is not asked.
    out << "det.type=" << (shown_.shown() ? std::string(1, shown_.DetType()) : std::string()) << "\n";
    out << "det.name=" << shown_.DetName() << "\n";
    out << "det.rows=" << shown_.size() << "\n";
    out << "det.changed=" << (shown_.DetChanged() ? 1 : 0) << "\n";
    return out.str();
}

// --- EditorHooks -------------------------------------------------------------------------------

void EditingLists::setChanged() {
    main_.SetMenu("changed");
}

void EditingLists::updateCounters() {
    // The view may have been rebuilt for changed services: the list follows its row count.
    if (servModel_->rowCount() != static_cast<int>(services_->rowCount())) reloadServices();
    main_.UpdateCounters();
}

void EditingLists::repaintServices() {
    // Only a different number of rows calls for a reset. Otherwise a repaint fetches the new
    // contents and leaves the scroll position as it is.
    if (servModel_->rowCount() != static_cast<int>(services_->rowCount()))
        reloadServices();
    else
        widgets_.lvServ->viewport()->update();
}

// The contents model is reset under settingDet_, so the view's lost selection does not overwrite
// the one in shown_, which is then copied back.
void EditingLists::shownBouquetChanged() {
    settingDet_ = true;
    detModel_->reload();
    settingDet_ = false;
    showContentsSelection(true);
    showBouquetLabel();
}

void EditingLists::treeChanged() {
    // During a rename the model only notes that a reload is due, so code running after this hook
    // cannot count on the new layout being there yet.
    treeModel_->reload();
    showBouquetLabel();
    widgets_.tv->viewport()->update();
}

void EditingLists::treeSelectionChanged() {
    showTreeSelection();
}

void EditingLists::editTreeLabel(const TreeItem& item) {
    QModelIndex index = treeModel_->indexOf(item);
    // An item the model has not laid out has no index, and then no label opens.
    if (!index.isValid()) return;
    widgets_.tv->scrollTo(index);
    widgets_.tv->edit(index);
}

void EditingLists::enableRepeatSearch() {
    state().SearchArg = services_->searchArg();
    if (QAction* repeat = main_.action("fmSearchRepeat")) repeat->setEnabled(true);
}

// --- the services list -------------------------------------------------------------------------

void EditingLists::reloadServices() {
    // Rows leaving the list deselect themselves in the view; the view's choice is the core's.
    settingServ_ = true;
    servModel_->reload();
    settingServ_ = false;
    // The reset left the view without a selection; the core still has it, so it is shown again
    // here.
    showServicesSelection(true);
}

void EditingLists::pushServicesSelection() {
    // Changes made by this class while it copies the core's state end here; without this the
    // half-built view selection would replace the core's.
    if (settingServ_) return;
    services_->setSelection(SelectedRows(widgets_.lvServ));
}

void EditingLists::showServicesSelection(bool scroll) {
    settingServ_ = true;
    // When the core names no current row, the first selected one takes its place, so that the
    // keyboard continues from the selection.
    std::optional<size_t> current = services_->currentRow();
    if (!current) current = services_->firstSelected();
    SelectRows(widgets_.lvServ, services_->selection(), current, scroll);
    settingServ_ = false;
}

void EditingLists::applyFilter() {
    ServiceFilter f;
    // A box with nothing chosen has index -1, which the clamp turns into the first choice; the
    // upper bound keeps the cast within the values used here.
    f.type = static_cast<TypeChoice>(std::clamp(widgets_.cbTVRadio->currentIndex(), 0, 6));
    if (int i = widgets_.cbSatName->currentIndex(); i > 0) {
        bool ok = false;
        // The filter goes by the orbital position stored with the item and not by its text. Data
        // that is no number leaves the satellite unfiltered.
        int position = widgets_.cbSatName->itemData(i).toInt(&ok);
        if (ok) f.satellite = position;
    }
    f.package = ToBytes(widgets_.ePackage->text());
    f.name = ToBytes(widgets_.eName->text());
    f.system = static_cast<SystemChoice>(std::clamp(widgets_.cbSatSystem->currentIndex(), 0, 4));
    f.crypto = static_cast<CryptoChoice>(std::clamp(widgets_.cbCrypto->currentIndex(), 0, 4));
    services_->setFilter(std::move(f));
    // A box holding only blanks is emptied.
    for (QLineEdit* box : {widgets_.eName, widgets_.ePackage}) {
        const std::string& kept =
            box == widgets_.eName ? services_->filter().name : services_->filter().package;
        // The filter's stored text is compared with the box, so the box is emptied only when the
        // filter kept nothing of it. The blocker stops clear() from starting applyFilter() again
        // from inside itself.
        if (kept.empty() && !box->text().isEmpty()) {
            const QSignalBlocker block(box);
            box->clear();
        }
    }
    reloadServices();
    main_.config().TVRadioSelection = widgets_.cbTVRadio->currentIndex();
}

void EditingLists::rebuildSatelliteChoices() {
    QComboBox* box = widgets_.cbSatName;
    const QSignalBlocker block(box);
    // The choice is remembered by its position value, as its index may differ in the rebuilt list.
    // Index 0 has no position to remember and gives an invalid value.
    const QVariant chosen = box->currentIndex() > 0 ? box->currentData() : QVariant();
    while (box->count() > 1)
        box->removeItem(box->count() - 1);
    if (attached_ && services_->set()) {
        for (const SatelliteChoice& c : SatelliteChoices(*services_->set()))
            box->addItem(FromBytes(c.text), c.position);
    }
    // findData() returns -1 for a position no longer listed, which max() turns into item 0.
    int index = chosen.isValid() ? box->findData(chosen) : 0;
    box->setCurrentIndex(std::max(index, 0));
    // A chosen position that is gone leaves the filter.
    if (chosen.isValid() && index < 0) {
        // The box's signals are blocked here, so its fall back to item 0 filters nothing by
        // itself. Queuing lets the current call finish first, which may be handling the very key
        // or mouse press that opens the box.
        QMetaObject::invokeMethod(this, &EditingLists::applyFilter, Qt::QueuedConnection);
    }
}

void EditingLists::sortServices(int column) {
    if (column < 0 || column >= kServColumnCount) return;
    // The view's row numbers refer to the order before sorting, so they must reach the core first;
    // afterwards the same numbers would mean other services.
    pushServicesSelection();
    services_->sortByColumn(ServicesModel::columnOf(column));
    reloadServices();
    if (services_->selectedCount() > 0) widgets_.lvServ->setFocus();
}

void EditingLists::searchServices(SearchMode mode) {
    if (!attached_) return;
    pushServicesSelection();
    std::optional<size_t> hit = services_->search(mode);
    // The search text is stored even without a hit, and the selection is shown again in either
    // case; only a hit moves the focus to the list.
    state().SearchArg = services_->searchArg();
    showServicesSelection(true);
    if (hit) widgets_.lvServ->setFocus();
}

void EditingLists::runServicesKey(ServiceListCommand command) {
    servMenu_->run(command);
}

bool EditingLists::servicesKey(QKeyEvent* e, bool overrideOnly) {
    const KeyStroke k = StrokeOf(e);
    const ServiceListCommand command = ServiceListKey(k, options_, services_->rowCount() > 0);
    if (command != ServiceListCommand::None) {
        // Qt asks with ShortcutOverride before it sends the key press. The first event only claims
        // the key, the second runs the command; running it in both would do it twice.
        if (!overrideOnly) runServicesKey(command);
        return true;
    }
    if (overrideOnly) return false;
    // Type-ahead: the first service whose name starts with the typed text comes into view.
    const QString text = e->text();
    const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Keys with Ctrl, Alt or Meta and keys without printable text are left to the view.
    if (!plain || text.isEmpty() || !text[0].isPrint()) return false;
    // Letters typed in quick succession add up: "a" then "b" looks for "ab". After a pause longer
    // than Qt's input interval the "b" starts a new search.
    if (!typedAt_.isValid() || typedAt_.elapsed() > QApplication::keyboardInputInterval()) typed_.clear();
    // A space cannot begin a search and goes to the view, but it does count within one, so names
    // of several words can be typed.
    if (typed_.empty() && text == " ") return false;
    typed_ += ToBytes(text);
    typedAt_.start();
    if (std::optional<size_t> row = services_->typeAhead(typed_))
        widgets_.lvServ->scrollTo(servModel_->index(static_cast<int>(*row), 0));
    // Reported as taken even without a match, or the view's own keyboard search would handle the
    // same letter too.
    return true;
}

// --- the bouquet contents list -----------------------------------------------------------------

void EditingLists::pushContentsSelection() {
    // The same guard as for the services: copying shown_ onto the view must not feed back into it.
    if (settingDet_) return;
    shown_.setSelection(SelectedRows(widgets_.lvDet));
}

void EditingLists::showContentsSelection(bool scroll) {
    settingDet_ = true;
    std::optional<size_t> current = shown_.currentRow();
    if (!current) current = shown_.firstSelected();
    SelectRows(widgets_.lvDet, shown_.selection(), current, scroll);
    settingDet_ = false;
}

void EditingLists::sortContents(int column) {
    if (column < 0 || column >= ContentsModel::kColumns) return;
    // As with the services, the selected rows must be known to the core before their order
    // changes.
    pushContentsSelection();
    shown_.columnClick(ContentsModel::columnOf(column));
}

void EditingLists::deleteEntries() {
    if (!attached_) return;
    // Deletion works on the core's selection, so it is first brought level with what the user sees
    // selected.
    pushContentsSelection();
    shown_.deleteSelected(main_.session().set());
}

void EditingLists::locateInServices() {
    pushContentsSelection();
    {
        WaitCursor wait;
        shown_.locateInServices(*services_);
    }
    // The search ran on services_, so the table takes its selection from there, after the wait
    // cursor is gone.
    showServicesSelection(true);
}

void EditingLists::runContentsKey(DetListCommand command) {
    detMenu_->run(command);
}

bool EditingLists::contentsKey(QKeyEvent* e, bool overrideOnly) {
    const DetListCommand command = DetListKey(StrokeOf(e), options_);
    // There is no type-ahead in this list: a key without a command goes on to the view.
    if (command == DetListCommand::None) return false;
    if (!overrideOnly) runContentsKey(command);
    return true;
}

void EditingLists::showBouquetLabel() {
    QLabel* label = widgets_._lDetName;
    // Without a bouquet the label is emptied and the shared state gets a placeholder name, while
    // the panel caption set further down stays as it was.
    if (!shown_.shown()) {
        state().DetType.clear();
        state().DetName = ". . .";
        label->clear();
        label->setToolTip(QString());
        return;
    }
    state().DetType = std::string(1, shown_.DetType());
    state().DetName = shown_.DetName();
    // The state above keeps the raw name; only the label shows the cleaned one.
    label->setText(FromBytes(CleanText(shown_.DetName(), main_.fileSetOptions().Transliteration)));
    label->setToolTip(main_.config().ShowDetHint ? PlainToolTip(FromBytes(shown_.nameHint())) : QString());
    const QString caption = FromBytes(shown_.panelCaption());
    widgets_.ztPanelRL->setProperty("Caption", caption);
    widgets_.sLabel2->setText(caption);
}

// --- the bouquet tree --------------------------------------------------------------------------

void EditingLists::treeSelectionEdited(const QItemSelection& selected, const QItemSelection& deselected) {
    // Ignores changes that showTreeSelection() makes itself, and those arriving while no set is
    // attached.
    if (settingTree_ || !attached_) return;
    for (const QModelIndex& i : deselected.indexes()) {
        if (std::optional<TreeItem> item = treeModel_->itemOf(i)) tree_.removeFromSelection(*item);
    }
    // Nodes join in the order they were picked; the one under the pointer is shown last.
    const QModelIndex current = widgets_.tv->currentIndex();
    // The current node is held back and added after the loop. If A, B and C join while B is
    // current, the core receives A, C, B.
    bool currentJoined = false;
    for (const QModelIndex& i : selected.indexes()) {
        if (i == current) {
            currentJoined = true;
            continue;
        }
        if (std::optional<TreeItem> item = treeModel_->itemOf(i)) tree_.addToSelection(*item);
    }
    if (currentJoined) {
        if (std::optional<TreeItem> item = treeModel_->itemOf(current)) tree_.addToSelection(*item);
    }
}

void EditingLists::treeCurrentEdited(const QModelIndex& current) {
    if (settingTree_ || !attached_) return;
    // A click on a node that stays selected makes it the shown one.
    if (!widgets_.tv->selectionModel()->isSelected(current)) return;
    if (std::optional<TreeItem> item = treeModel_->itemOf(current)) tree_.addToSelection(*item);
}

void EditingLists::showTreeSelection() {
    if (!attached_) return;
    settingTree_ = true;
    QItemSelectionModel* sm = widgets_.tv->selectionModel();
    QItemSelection sel;
    for (const TreeItem& item : tree_.selection()) {
        QModelIndex i = treeModel_->indexOf(item);
        // Items the model does not know yet, for instance while a reload is still due, are left
        // out of the view's selection but stay in tree_.
        if (i.isValid()) sel.select(i, i);
    }
    // Applied in one step under settingTree_, so the clearing part does not remove the nodes from
    // the core's selection.
    sm->select(sel, QItemSelectionModel::ClearAndSelect);
    if (std::optional<TreeItem> cur = tree_.current()) {
        QModelIndex i = treeModel_->indexOf(*cur);
        if (i.isValid()) {
            sm->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
            widgets_.tv->scrollTo(i);
        }
    }
    settingTree_ = false;
}

void EditingLists::keepTreeExpansion() {
    // A detached model has no rows, so the loop does nothing and the states noted earlier survive.
    for (int r = 0; r < treeModel_->rowCount() && r < 3; ++r)
        expanded_[static_cast<size_t>(r)] = widgets_.tv->isExpanded(treeModel_->index(r, 0));
}

void EditingLists::restoreTreeExpansion() {
    for (int r = 0; r < treeModel_->rowCount() && r < 3; ++r)
        widgets_.tv->setExpanded(treeModel_->index(r, 0), expanded_[static_cast<size_t>(r)]);
}

void EditingLists::runTreeKey(TreeCommand command) {
    treeMenu_->run(command);
}

bool EditingLists::treeKey(QKeyEvent* e, bool overrideOnly) {
    // A label editor lives on the tree's viewport while a name is being edited.
    QWidget* focus = QApplication::focusWidget();
    // Focus on a widget inside the tree, other than the tree itself, means a label is open.
    // TreeKey() is told, because the same key can then belong to the text being edited.
    const bool editing = focus && focus != widgets_.tv && widgets_.tv->isAncestorOf(focus);
    const TreeCommand command = TreeKey(StrokeOf(e), editing);
    if (command == TreeCommand::None) return false;
    if (!overrideOnly) runTreeKey(command);
    return true;
}

// --- commands of the core ----------------------------------------------------------------------

ListsContext EditingLists::context() {
    // This takes the session's set without testing attached_; the bouquet commands below do that
    // before they call it.
    return ListsContext{main_.session().set(),  *services_, shown_,       tree_,
                        main_.fileSetOptions(), options_,   main_.port(), *this};
}

void EditingLists::takeViewSelections() {
    pushServicesSelection();
    pushContentsSelection();
}

void EditingLists::showCoreSelections() {
    // A changed row count goes through reloadServices(), which also scrolls to the current row.
    // With the same count the selection is shown without scrolling, so the list stays where the
    // user left it.
    if (servModel_->rowCount() != static_cast<int>(services_->rowCount()))
        reloadServices();
    else
        showServicesSelection(false);
    showContentsSelection(false);
    widgets_.lvServ->viewport()->update();
    widgets_.lvDet->viewport()->update();
}

std::vector<QWidget*> EditingLists::createDialogs() {
    return {&formAdd()};
}

TFormAdd& EditingLists::formAdd() {
    // Made at the first request and kept for later ones; the destructor deletes it.
    if (!formAdd_) formAdd_ = new TFormAdd(*this, &main_);
    return *formAdd_;
}

void EditingLists::makeBouquetForSatellite() {
    if (!attached_) return;
    // The four bouquet commands share this frame: the views' selections go to the core, the work
    // runs on a context, and the core's selections come back to the views.
    takeViewSelections();
    ListsContext c = context();
    MakeBouquetForSatellite(c, formAdd());
    showCoreSelections();
}

void EditingLists::makeBouquetsPerSatellite() {
    if (!attached_) return;
    takeViewSelections();
    ListsContext c = context();
    MakeBouquetsPerSatellite(c);
    // Opens the provider root after the run; a root's index does not depend on its bouquets, so it
    // is valid even while a reload is due.
    widgets_.tv->expand(treeModel_->indexOf(TreeItem{BouquetKind::Provider, nullptr}));
    showCoreSelections();
}

void EditingLists::makeBouquetForPackage() {
    if (!attached_) return;
    takeViewSelections();
    ListsContext c = context();
    MakeBouquetForPackage(c);
    showCoreSelections();
}

void EditingLists::makeBouquetsPerPackage() {
    if (!attached_) return;
    takeViewSelections();
    ListsContext c = context();
    MakeBouquetsPerPackage(c);
    showCoreSelections();
}

// --- popup menus -------------------------------------------------------------------------------

PopupContext EditingLists::popupContext() const {
    PopupContext c;
    const QAction* files = main_.action("tbFiles");
    // A missing action counts as no set loaded, the same as a disabled one.
    c.setLoaded = files && files->isEnabled();
    // The clipboard may return no data object at all; both flags then keep their defaults.
    if (const QMimeData* mime = QApplication::clipboard()->mimeData()) {
        c.clipboardHasPrivate = mime->hasFormat(ServiceBlockMimeType());
        c.clipboardHasText = mime->hasText();
    }
    // Without a callback there is no player, and an empty one must not be called.
    c.playerAvailable = playerAvailable_ && playerAvailable_();
    c.settingsVersion = attached_ ? main_.session().set().SettingsVersion : 4;
    return c;
}

ServicesCommands& EditingLists::preparedServicesPopup() {
    // The menu's state depends on what is selected, so the core is brought up to date before it is
    // asked.
    pushServicesSelection();
    const ServicesPopupState st = ServicesPopup(*services_, options_, popupContext(), main_.port());
    servMenu_->apply(st, main_.port());
    QMenu* satellites = servMenu_->submenu("DeleteSatellite");
    // The submenu is filled anew at each opening; entries from the last time would otherwise pile
    // up and name old positions.
    satellites->clear();
    deleteSatelliteChoices_ = st.deleteSatelliteEntries;
    for (size_t i = 0; i < deleteSatelliteChoices_.size(); ++i) {
        // Qt reads a single & in a menu text as the mark of a shortcut letter. Doubled it is shown
        // as typed: "A & B" becomes "A && B" and appears as "A & B".
        QAction* a = satellites->addAction(FromBytes(deleteSatelliteChoices_[i].text).replace("&", "&&"));
        // The name counts entries from 0, in step with deleteSatelliteChoices_, while the data
        // carries the position to act on.
        a->setObjectName(QString("DeleteServicesOfPosition%1").arg(i));
        a->setData(deleteSatelliteChoices_[i].position);
    }
    return *servMenu_;
}

ContentsCommands& EditingLists::preparedContentsPopup() {
    pushContentsSelection();
    detMenu_->apply(DetPopup(shown_, options_, popupContext(), main_.port()), main_.port());
    return *detMenu_;
}

TreeCommands& EditingLists::preparedTreePopup() {
    // No push is needed first, since tree_ already receives each selection change as it happens.
    treeMenu_->apply(TreePopup(tree_, popupContext()), main_.port());
    return *treeMenu_;
}

void EditingLists::servicesMenuAt(const QPoint& pos) {
    // The position of this signal is relative to the viewport and not to the whole table with its
    // headers, so it is mapped from there.
    preparedServicesPopup().menu()->popup(widgets_.lvServ->viewport()->mapToGlobal(pos));
}

void EditingLists::contentsMenuAt(const QPoint& pos) {
    preparedContentsPopup().menu()->popup(widgets_.lvDet->viewport()->mapToGlobal(pos));
}

void EditingLists::treeMenuAt(const QPoint& pos) {
    // The node under the pointer is selected first, unless it belongs to the selection already.
    QModelIndex index = widgets_.tv->indexAt(pos);
    // The selection change passes through treeSelectionEdited() to the core at once, so the menu
    // prepared below already describes the clicked node.
    if (index.isValid() && !widgets_.tv->selectionModel()->isSelected(index))
        widgets_.tv->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    preparedTreePopup().menu()->popup(widgets_.tv->viewport()->mapToGlobal(pos));
}

// --- events ------------------------------------------------------------------------------------

bool EditingLists::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == widgets_.cbSatName) {
        // The satellite choices are made anew whenever the list drops down.
        if (type == QEvent::MouseButtonPress) rebuildSatelliteChoices();
        // F4, Alt+Down and Alt+Up open the list by keyboard, so they need the same fresh choices
        // as a mouse press.
        if (type == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_F4 ||
                ((k->key() == Qt::Key_Down || k->key() == Qt::Key_Up) && (k->modifiers() & Qt::AltModifier)))
                rebuildSatelliteChoices();
        }
        // The event goes on to the box, which still has to open its list with the items just made.
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    auto* k = static_cast<QKeyEvent*>(event);
    // A key the list binds itself wins over the window's shortcuts.
    const bool overrideOnly = type == QEvent::ShortcutOverride;
    bool taken = false;
    if (watched == widgets_.lvServ)
        taken = servicesKey(k, overrideOnly);
    else if (watched == widgets_.lvDet)
        taken = contentsKey(k, overrideOnly);
    else if (watched == widgets_.tv)
        taken = treeKey(k, overrideOnly);
    else
        return false;
    // Accepting a ShortcutOverride makes Qt deliver the key as a normal press instead of firing a
    // window shortcut; that press then returns here and runs the command.
    if (taken) event->accept();
    return taken;
}

}  // namespace kestrova::ui
