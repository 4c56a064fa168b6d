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
#include <QToolBar>
#include <QTreeView>
#include <algorithm>
#include <sstream>

#include "BouquetTreeModel.h"
#include "CleanText.h"
#include "Config.h"
#include "ContentsModel.h"
#include "KeyStrokes.h"
#include "ListDragDrop.h"
#include "ListMenus.h"
#include "MakeBouquet.h"
#include "QtText.h"
#include "QtUiPort.h"
#include "ScreenTexts.h"
#include "ServicesModel.h"
#include "TFormAdd.h"
#include "TFormMain.h"
#include "ui_TFormMain.h"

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
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        sel.select(model->index(static_cast<int>(rows[i]), 0), model->index(static_cast<int>(rows[j]), last));
        i = j + 1;
    }
    sm->select(sel, QItemSelectionModel::ClearAndSelect);
    if (current && static_cast<int>(*current) < model->rowCount()) {
        QModelIndex c = model->index(static_cast<int>(*current), 0);
        sm->setCurrentIndex(c, QItemSelectionModel::NoUpdate);
        if (scroll) view->scrollTo(c);
    }
}

class WaitCursor {
  public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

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

EditingLists::EditingLists(TFormMain& main)
    : main_(main),
      form_(main.form()),
      options_(ListOptionsOf(main.config())),
      shown_(main.fileSetOptions(), options_, main.port(), *this),
      tree_(main.session().set(), shown_, options_, main.port(), *this) {
    services_ = std::make_unique<ServiceView>(main.fileSetOptions(), options_, main.port(), *this);
    services_->attach(main.session().set());

    // The services list.
    QTableView* serv = form_.lvServ;
    servModel_ = new ServicesModel(*services_, options_, this);
    serv->setModel(servModel_);
    serv->setSelectionBehavior(QAbstractItemView::SelectRows);
    serv->setSelectionMode(QAbstractItemView::ExtendedSelection);
    serv->setEditTriggers(QAbstractItemView::NoEditTriggers);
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
    QTableView* det = form_.lvDet;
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
        if (!index.isValid() || static_cast<size_t>(index.row()) >= shown_.size()) return;
        runContentsKey(DetListDoubleClick(shown_.row(static_cast<size_t>(index.row())).T, options_));
    });
    connect(det, &QWidget::customContextMenuRequested, this, &EditingLists::contentsMenuAt);
    det->installEventFilter(this);
    form_._lDetName->setTextFormat(Qt::PlainText);

    // The bouquet tree.
    QTreeView* tv = form_.tv;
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
    connect(treeModel_, &QAbstractItemModel::modelAboutToBeReset, this, &EditingLists::keepTreeExpansion);
    connect(treeModel_, &QAbstractItemModel::modelReset, this, [this] {
        restoreTreeExpansion();
        showTreeSelection();
    });
    connect(tv, &QWidget::customContextMenuRequested, this, &EditingLists::treeMenuAt);
    tv->installEventFilter(this);

    // The filter boxes.
    connect(form_.eName, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    connect(form_.ePackage, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    for (QComboBox* c : {form_.cbTVRadio, form_.cbSatName, form_.cbSatSystem, form_.cbCrypto})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { applyFilter(); });
    form_.cbSatName->installEventFilter(this);

    // The Edit menu's search commands.
    connect(form_.fmSearch, &QAction::triggered, this, [this] { searchServices(SearchMode::New); });
    connect(form_.fmSearchRepeat, &QAction::triggered, this, [this] { searchServices(SearchMode::Repeat); });

    servMenu_ = std::make_unique<ServicesPopupMenu>(&main);
    detMenu_ = std::make_unique<DetPopupMenu>(&main);
    treeMenu_ = std::make_unique<TreePopupMenu>(&main);
    connect(detMenu_->deleteEntry.action, &QAction::triggered, this, &EditingLists::deleteEntries);
    connect(detMenu_->sortAlphabetically.action, &QAction::triggered, this, [this] { shown_.sortClick(); });
    connect(detMenu_->locate.action, &QAction::triggered, this, &EditingLists::locateInServices);
    connect(treeMenu_->rename.action, &QAction::triggered, this, [this] { tree_.beginRename(); });
    connect(treeMenu_->insert.action, &QAction::triggered, this, [this] { tree_.insert(); });
    connect(treeMenu_->remove.action, &QAction::triggered, this, [this] { tree_.deleteSelected(); });
    connect(treeMenu_->sort.action, &QAction::triggered, this, [this] { tree_.sortSection(); });
    connect(treeMenu_->collapseAll.action, &QAction::triggered, form_.tv, &QTreeView::collapseAll);
    connect(treeMenu_->expandAll.action, &QAction::triggered, form_.tv, &QTreeView::expandAll);
    connect(treeMenu_->toggleLock.action, &QAction::triggered, this, [this] { tree_.toggleLock(); });
    connect(servMenu_->makeForSatellite.action, &QAction::triggered, this,
            &EditingLists::makeBouquetForSatellite);
    connect(servMenu_->makeForEachSatellite.action, &QAction::triggered, this,
            &EditingLists::makeBouquetsPerSatellite);
    connect(servMenu_->makeForPackage.action, &QAction::triggered, this,
            &EditingLists::makeBouquetForPackage);
    connect(servMenu_->makeForEachPackage.action, &QAction::triggered, this,
            &EditingLists::makeBouquetsPerPackage);

    drags_ = new ListDragDrop(*this, form_);
}

EditingLists::~EditingLists() {
    delete formAdd_;
    // The views outlive the models; they must not paint rows of a set that is going away.
    form_.lvServ->setModel(nullptr);
    form_.lvDet->setModel(nullptr);
    form_.tv->setModel(nullptr);
}

std::unique_ptr<MainLists> MakeEditingLists(TFormMain& main) {
    return std::make_unique<EditingLists>(main);
}

// --- MainLists ---------------------------------------------------------------------------------

void EditingLists::applyConfiguration() {
    options_ = ListOptionsOf(main_.config());
    servModel_->repaintRows();
    detModel_->reload();
}

void EditingLists::retranslate() {
    QStringList serv;
    for (int c = 0; c < kServColumnCount; ++c)
        serv << FromBytes(main_.ztLngTrns(ServColumnInfo(ServicesModel::columnOf(c)).caption));
    servModel_->setTitles(serv);
    QStringList det;
    for (int c = 0; c < ContentsModel::kShownColumns; ++c)
        det << FromBytes(main_.ztLngTrns(DetColumnInfo(ContentsModel::columnOf(c)).caption));
    detModel_->setTitles(det);
    const QString hint = FromBytes(FilterHint(main_.port()));
    form_.eName->setToolTip(PlainToolTip(hint));
    form_.ePackage->setToolTip(PlainToolTip(hint));
}

void EditingLists::restoreLayout(const Config& c) {
    QHeaderView* serv = form_.lvServ->horizontalHeader();
    for (int i = 0; i < kServColumnCount; ++i) {
        const ServCol col = ServicesModel::columnOf(i);
        auto stored = c.lvServWidths.find(i);
        int width = stored != c.lvServWidths.end() ? stored->second : ServColumnInfo(col).width;
        if (col == ServCol::AceNr) {
            form_.lvServ->setColumnHidden(i, true);
            continue;
        }
        serv->resizeSection(i, std::max(width, 0));
    }
    QHeaderView* det = form_.lvDet->horizontalHeader();
    for (int i = 0; i < ContentsModel::kColumns; ++i) {
        if (i < ContentsModel::kShownColumns)
            det->resizeSection(i, c.lvDetWidths[static_cast<size_t>(i)]);
        else
            form_.lvDet->setColumnHidden(i, true);
    }
}

void EditingLists::saveLayout(Config& c) const {
    QHeaderView* serv = form_.lvServ->horizontalHeader();
    for (int i = 0; i < kServColumnCount; ++i)
        c.lvServWidths[i] = form_.lvServ->isColumnHidden(i) ? 0 : serv->sectionSize(i);
    QHeaderView* det = form_.lvDet->horizontalHeader();
    for (int i = 0; i < ContentsModel::kShownColumns; ++i)
        c.lvDetWidths[static_cast<size_t>(i)] = det->sectionSize(i);
}

void EditingLists::beforeSetReplaced() {
    // Nothing may read the old set from here on: it is destroyed when the new one is installed.
    attached_ = false;
    shown_.clear();
    detModel_->setSet(nullptr);
    services_->detach();
    settingServ_ = true;
    servModel_->reset();
    settingServ_ = false;
    treeModel_->setAttached(false);
    {
        const QSignalBlocker names(form_.eName), packages(form_.ePackage), sats(form_.cbSatName),
            systems(form_.cbSatSystem), cryptos(form_.cbCrypto);
        form_.eName->clear();
        form_.ePackage->clear();
        while (form_.cbSatName->count() > 1)
            form_.cbSatName->removeItem(form_.cbSatName->count() - 1);
        form_.cbSatName->setCurrentIndex(0);
        form_.cbSatSystem->setCurrentIndex(0);
        form_.cbCrypto->setCurrentIndex(0);
    }
    showBouquetLabel();
}

void EditingLists::afterSetLoaded() {
    FileSet& set = main_.session().set();
    attached_ = true;
    // The type choice stays; the other filter boxes were reset before.
    services_->attach(set);
    settingServ_ = true;
    servModel_->reset();
    settingServ_ = false;
    rebuildSatelliteChoices();
    applyFilter();
    detModel_->setSet(&set);
    tree_.attach(set);
    expanded_ = {true, true, true};
    treeModel_->setAttached(true);
    form_.tv->expandAll();
    if (treeModel_->rowCount() > 0)
        form_.tv->scrollTo(treeModel_->index(0, 0), QAbstractItemView::PositionAtTop);
    // The first TV bouquet is shown.
    if (!set.tree.tv().empty()) {
        tree_.selectOnly(TreeItem{BouquetKind::TV, &set.tree.tv().child(0)});
        showTreeSelection();
    }
}

void EditingLists::storeDetails() {
    if (attached_ && shown_.shown()) shown_.StoreDetails(main_.session().set());
}

void EditingLists::resetServiceFilters() {
    {
        const QSignalBlocker names(form_.eName), packages(form_.ePackage), sats(form_.cbSatName),
            systems(form_.cbSatSystem), cryptos(form_.cbCrypto);
        form_.eName->clear();
        form_.ePackage->clear();
        form_.cbSatName->setCurrentIndex(0);
        form_.cbSatSystem->setCurrentIndex(0);
        form_.cbCrypto->setCurrentIndex(0);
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
    if (servModel_->rowCount() != static_cast<int>(services_->rowCount()))
        reloadServices();
    else
        form_.lvServ->viewport()->update();
}

void EditingLists::shownBouquetChanged() {
    settingDet_ = true;
    detModel_->reload();
    settingDet_ = false;
    showContentsSelection(true);
    showBouquetLabel();
}

void EditingLists::treeChanged() {
    treeModel_->reload();
    showBouquetLabel();
    form_.tv->viewport()->update();
}

void EditingLists::treeSelectionChanged() {
    showTreeSelection();
}

void EditingLists::editTreeLabel(const TreeItem& item) {
    QModelIndex index = treeModel_->indexOf(item);
    if (!index.isValid()) return;
    form_.tv->scrollTo(index);
    form_.tv->edit(index);
}

void EditingLists::enableRepeatSearch() {
    main_.SearchArg = services_->searchArg();
    form_.fmSearchRepeat->setEnabled(true);
}

// --- the services list -------------------------------------------------------------------------

void EditingLists::reloadServices() {
    // Rows leaving the list deselect themselves in the view; the view's choice is the core's.
    settingServ_ = true;
    servModel_->reload();
    settingServ_ = false;
    showServicesSelection(true);
}

void EditingLists::pushServicesSelection() {
    if (settingServ_) return;
    services_->setSelection(SelectedRows(form_.lvServ));
}

void EditingLists::showServicesSelection(bool scroll) {
    settingServ_ = true;
    std::optional<size_t> current = services_->currentRow();
    if (!current) current = services_->firstSelected();
    SelectRows(form_.lvServ, services_->selection(), current, scroll);
    settingServ_ = false;
}

void EditingLists::applyFilter() {
    ServiceFilter f;
    f.type = static_cast<TypeChoice>(std::clamp(form_.cbTVRadio->currentIndex(), 0, 6));
    if (int i = form_.cbSatName->currentIndex(); i > 0) {
        bool ok = false;
        int position = form_.cbSatName->itemData(i).toInt(&ok);
        if (ok) f.satellite = position;
    }
    f.package = ToBytes(form_.ePackage->text());
    f.name = ToBytes(form_.eName->text());
    f.system = static_cast<SystemChoice>(std::clamp(form_.cbSatSystem->currentIndex(), 0, 4));
    f.crypto = static_cast<CryptoChoice>(std::clamp(form_.cbCrypto->currentIndex(), 0, 4));
    services_->setFilter(std::move(f));
    // A box holding only blanks is emptied.
    for (QLineEdit* box : {form_.eName, form_.ePackage}) {
        const std::string& kept = box == form_.eName ? services_->filter().name : services_->filter().package;
        if (kept.empty() && !box->text().isEmpty()) {
            const QSignalBlocker block(box);
            box->clear();
        }
    }
    reloadServices();
    main_.config().TVRadioSelection = form_.cbTVRadio->currentIndex();
}

void EditingLists::rebuildSatelliteChoices() {
    QComboBox* box = form_.cbSatName;
    const QSignalBlocker block(box);
    const QVariant chosen = box->currentIndex() > 0 ? box->currentData() : QVariant();
    while (box->count() > 1)
        box->removeItem(box->count() - 1);
    if (attached_ && services_->set()) {
        for (const SatelliteChoice& c : SatelliteChoices(*services_->set()))
            box->addItem(FromBytes(c.text), c.position);
    }
    int index = chosen.isValid() ? box->findData(chosen) : 0;
    box->setCurrentIndex(std::max(index, 0));
    // A chosen position that is gone leaves the filter.
    if (chosen.isValid() && index < 0) {
        QMetaObject::invokeMethod(this, &EditingLists::applyFilter, Qt::QueuedConnection);
    }
}

void EditingLists::sortServices(int column) {
    if (column < 0 || column >= kServColumnCount) return;
    pushServicesSelection();
    services_->sortByColumn(ServicesModel::columnOf(column));
    reloadServices();
    if (services_->selectedCount() > 0) form_.lvServ->setFocus();
}

void EditingLists::searchServices(SearchMode mode) {
    if (!attached_) return;
    pushServicesSelection();
    std::optional<size_t> hit = services_->search(mode);
    main_.SearchArg = services_->searchArg();
    showServicesSelection(true);
    if (hit) form_.lvServ->setFocus();
}

void EditingLists::runServicesKey(ServiceListCommand command) {
    switch (command) {
        case ServiceListCommand::RepeatSearch:
            searchServices(SearchMode::Repeat);
            break;
        case ServiceListCommand::NewSearch:
            searchServices(SearchMode::New);
            break;
        case ServiceListCommand::SelectAll: {
            WaitCursor wait;
            form_.lvServ->selectAll();
            break;
        }
        // Deleting and editing services, the clipboard, locks, zapping and streaming come with
        // their own commands.
        case ServiceListCommand::DeleteServices:
        case ServiceListCommand::EditDetails:
        case ServiceListCommand::Copy:
        case ServiceListCommand::Cut:
        case ServiceListCommand::Paste:
        case ServiceListCommand::ToggleLock:
        case ServiceListCommand::Zap:
        case ServiceListCommand::Stream:
        case ServiceListCommand::None:
            break;
    }
}

bool EditingLists::servicesKey(QKeyEvent* e, bool overrideOnly) {
    const KeyStroke k = StrokeOf(e);
    const ServiceListCommand command = ServiceListKey(k, options_, services_->rowCount() > 0);
    if (command != ServiceListCommand::None) {
        if (!overrideOnly) runServicesKey(command);
        return true;
    }
    if (overrideOnly) return false;
    // Type-ahead: the first service whose name starts with the typed text comes into view.
    const QString text = e->text();
    const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!plain || text.isEmpty() || !text[0].isPrint()) return false;
    if (!typedAt_.isValid() || typedAt_.elapsed() > QApplication::keyboardInputInterval()) typed_.clear();
    if (typed_.empty() && text == " ") return false;
    typed_ += ToBytes(text);
    typedAt_.start();
    if (std::optional<size_t> row = services_->typeAhead(typed_))
        form_.lvServ->scrollTo(servModel_->index(static_cast<int>(*row), 0));
    return true;
}

// --- the bouquet contents list -----------------------------------------------------------------

void EditingLists::pushContentsSelection() {
    if (settingDet_) return;
    shown_.setSelection(SelectedRows(form_.lvDet));
}

void EditingLists::showContentsSelection(bool scroll) {
    settingDet_ = true;
    std::optional<size_t> current = shown_.currentRow();
    if (!current) current = shown_.firstSelected();
    SelectRows(form_.lvDet, shown_.selection(), current, scroll);
    settingDet_ = false;
}

void EditingLists::sortContents(int column) {
    if (column < 0 || column >= ContentsModel::kColumns) return;
    pushContentsSelection();
    shown_.columnClick(ContentsModel::columnOf(column));
}

void EditingLists::deleteEntries() {
    if (!attached_) return;
    pushContentsSelection();
    shown_.deleteSelected(main_.session().set());
}

void EditingLists::locateInServices() {
    pushContentsSelection();
    {
        WaitCursor wait;
        shown_.locateInServices(*services_);
    }
    showServicesSelection(true);
}

void EditingLists::runContentsKey(DetListCommand command) {
    switch (command) {
        case DetListCommand::DeleteEntries:
            deleteEntries();
            break;
        case DetListCommand::SelectAll:
            form_.lvDet->selectAll();
            break;
        case DetListCommand::Locate:
            locateInServices();
            break;
        // The clipboard, names and markers, zapping, locks, streaming and stream entries come with
        // their own commands.
        case DetListCommand::Copy:
        case DetListCommand::Cut:
        case DetListCommand::Rename:
        case DetListCommand::Format:
        case DetListCommand::Paste:
        case DetListCommand::Zap:
        case DetListCommand::ToggleLock:
        case DetListCommand::Stream:
        case DetListCommand::PasteIPTV:
        case DetListCommand::EditMarker:
        case DetListCommand::None:
            break;
    }
}

bool EditingLists::contentsKey(QKeyEvent* e, bool overrideOnly) {
    const DetListCommand command = DetListKey(StrokeOf(e), options_);
    if (command == DetListCommand::None) return false;
    if (!overrideOnly) runContentsKey(command);
    return true;
}

void EditingLists::showBouquetLabel() {
    QLabel* label = form_._lDetName;
    if (!shown_.shown()) {
        main_.DetType.clear();
        main_.DetName = ". . .";
        label->clear();
        label->setToolTip(QString());
        return;
    }
    main_.DetType = std::string(1, shown_.DetType());
    main_.DetName = shown_.DetName();
    label->setText(FromBytes(CleanText(shown_.DetName(), main_.fileSetOptions().Transliteration)));
    label->setToolTip(main_.config().ShowDetHint ? PlainToolTip(FromBytes(shown_.nameHint())) : QString());
    const QString caption = FromBytes(shown_.panelCaption());
    form_.ztPanelRL->setProperty("Caption", caption);
    form_.sLabel2->setText(caption);
}

// --- the bouquet tree --------------------------------------------------------------------------

void EditingLists::treeSelectionEdited(const QItemSelection& selected, const QItemSelection& deselected) {
    if (settingTree_ || !attached_) return;
    for (const QModelIndex& i : deselected.indexes()) {
        if (std::optional<TreeItem> item = treeModel_->itemOf(i)) tree_.removeFromSelection(*item);
    }
    // Nodes join in the order they were picked; the one under the pointer is shown last.
    const QModelIndex current = form_.tv->currentIndex();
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
    if (!form_.tv->selectionModel()->isSelected(current)) return;
    if (std::optional<TreeItem> item = treeModel_->itemOf(current)) tree_.addToSelection(*item);
}

void EditingLists::showTreeSelection() {
    if (!attached_) return;
    settingTree_ = true;
    QItemSelectionModel* sm = form_.tv->selectionModel();
    QItemSelection sel;
    for (const TreeItem& item : tree_.selection()) {
        QModelIndex i = treeModel_->indexOf(item);
        if (i.isValid()) sel.select(i, i);
    }
    sm->select(sel, QItemSelectionModel::ClearAndSelect);
    if (std::optional<TreeItem> cur = tree_.current()) {
        QModelIndex i = treeModel_->indexOf(*cur);
        if (i.isValid()) {
            sm->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
            form_.tv->scrollTo(i);
        }
    }
    settingTree_ = false;
}

void EditingLists::keepTreeExpansion() {
    for (int r = 0; r < treeModel_->rowCount() && r < 3; ++r)
        expanded_[static_cast<size_t>(r)] = form_.tv->isExpanded(treeModel_->index(r, 0));
}

void EditingLists::restoreTreeExpansion() {
    for (int r = 0; r < treeModel_->rowCount() && r < 3; ++r)
        form_.tv->setExpanded(treeModel_->index(r, 0), expanded_[static_cast<size_t>(r)]);
}

void EditingLists::runTreeKey(TreeCommand command) {
    if (!attached_) return;
    switch (command) {
        case TreeCommand::Delete:
            tree_.deleteSelected();
            break;
        case TreeCommand::Insert:
            tree_.insert();
            break;
        case TreeCommand::Rename:
            tree_.beginRename();
            break;
        case TreeCommand::None:
            break;
    }
}

bool EditingLists::treeKey(QKeyEvent* e, bool overrideOnly) {
    // A label editor lives on the tree's viewport while a name is being edited.
    QWidget* focus = QApplication::focusWidget();
    const bool editing = focus && focus != form_.tv && form_.tv->isAncestorOf(focus);
    const TreeCommand command = TreeKey(StrokeOf(e), editing);
    if (command == TreeCommand::None) return false;
    if (!overrideOnly) runTreeKey(command);
    return true;
}

// --- commands of the core ----------------------------------------------------------------------

ListsContext EditingLists::context() {
    return ListsContext{main_.session().set(),  *services_, shown_,       tree_,
                        main_.fileSetOptions(), options_,   main_.port(), *this};
}

void EditingLists::takeViewSelections() {
    pushServicesSelection();
    pushContentsSelection();
}

void EditingLists::showCoreSelections() {
    if (servModel_->rowCount() != static_cast<int>(services_->rowCount()))
        reloadServices();
    else
        showServicesSelection(false);
    showContentsSelection(false);
    form_.lvServ->viewport()->update();
    form_.lvDet->viewport()->update();
}

std::vector<QWidget*> EditingLists::createDialogs() {
    return {&formAdd()};
}

TFormAdd& EditingLists::formAdd() {
    if (!formAdd_) formAdd_ = new TFormAdd(*this, &main_);
    return *formAdd_;
}

void EditingLists::makeBouquetForSatellite() {
    if (!attached_) return;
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
    form_.tv->expand(treeModel_->indexOf(TreeItem{BouquetKind::Provider, nullptr}));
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
    c.setLoaded = form_.tbFiles->isEnabled();
    if (const QMimeData* mime = QApplication::clipboard()->mimeData()) {
        c.clipboardHasPrivate = mime->hasFormat(main_.ClipBFormat);
        c.clipboardHasText = mime->hasText();
    }
    c.playerAvailable = playerAvailable_ && playerAvailable_();
    c.settingsVersion = attached_ ? main_.session().set().SettingsVersion : 4;
    return c;
}

ServicesPopupMenu& EditingLists::preparedServicesPopup() {
    pushServicesSelection();
    servMenu_->apply(ServicesPopup(*services_, options_, popupContext(), main_.port()), main_.port());
    return *servMenu_;
}

DetPopupMenu& EditingLists::preparedContentsPopup() {
    pushContentsSelection();
    detMenu_->apply(DetPopup(shown_, options_, popupContext(), main_.port()), main_.port());
    return *detMenu_;
}

TreePopupMenu& EditingLists::preparedTreePopup() {
    treeMenu_->apply(TreePopup(tree_, popupContext()), main_.port());
    return *treeMenu_;
}

void EditingLists::servicesMenuAt(const QPoint& pos) {
    preparedServicesPopup().menu->popup(form_.lvServ->viewport()->mapToGlobal(pos));
}

void EditingLists::contentsMenuAt(const QPoint& pos) {
    preparedContentsPopup().menu->popup(form_.lvDet->viewport()->mapToGlobal(pos));
}

void EditingLists::treeMenuAt(const QPoint& pos) {
    // The node under the pointer is selected first, unless it belongs to the selection already.
    QModelIndex index = form_.tv->indexAt(pos);
    if (index.isValid() && !form_.tv->selectionModel()->isSelected(index))
        form_.tv->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    preparedTreePopup().menu->popup(form_.tv->viewport()->mapToGlobal(pos));
}

// --- events ------------------------------------------------------------------------------------

bool EditingLists::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == form_.cbSatName) {
        // The satellite choices are made anew whenever the list drops down.
        if (type == QEvent::MouseButtonPress) rebuildSatelliteChoices();
        if (type == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_F4 ||
                ((k->key() == Qt::Key_Down || k->key() == Qt::Key_Up) && (k->modifiers() & Qt::AltModifier)))
                rebuildSatelliteChoices();
        }
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    auto* k = static_cast<QKeyEvent*>(event);
    // A key the list binds itself wins over the window's shortcuts.
    const bool overrideOnly = type == QEvent::ShortcutOverride;
    bool taken = false;
    if (watched == form_.lvServ)
        taken = servicesKey(k, overrideOnly);
    else if (watched == form_.lvDet)
        taken = contentsKey(k, overrideOnly);
    else if (watched == form_.tv)
        taken = treeKey(k, overrideOnly);
    else
        return false;
    if (taken) event->accept();
    return taken;
}

}  // namespace kestrova::ui
