/*
 * Connects the alternatives panel and several contents-list commands to the editing functions that
 * do the work. panel_ holds the group being shown, its members and their selection; showPanel
 * carries it to the widgets, and takeAltSelection brings the view's selection back. Commands
 * follow the same pattern: view selections are taken over first, the editing function runs on a
 * fresh context, and the results are shown again. settingAlt_ keeps a refresh of the view from
 * being taken for a selection by the user.
 */
#include "AlternativesCommands.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <algorithm>
#include <string>
#include <vector>

#include "AlternativesModel.h"
#include "ContentsModel.h"
#include "EditingLists.h"
#include "EntryNames.h"
#include "ListDragDrop.h"
#include "Markers.h"
#include "QtText.h"
#include "QtUiPort.h"
#include "TFormMain.h"

namespace kestrova::ui {

namespace {

constexpr const char* kDeleteCaption = "Delete entry  Del";

// Qt gives no useful order for selected rows, so they are sorted here to give ascending positions
// without duplicates. A view without a selection model counts as having nothing selected.
std::vector<size_t> SelectedRowsOf(const QAbstractItemView* view) {
    std::vector<size_t> rows;
    if (!view->selectionModel()) return rows;
    for (const QModelIndex& i : view->selectionModel()->selectedRows())
        rows.push_back(static_cast<size_t>(i.row()));
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QStringList Titles(UiPort& ui) {
    return {FromBytes(ui.tr("Service")), FromBytes(ui.tr("Type")), FromBytes(ui.tr("Satpos"))};
}

}  // namespace

AlternativesCommands::AlternativesCommands(TFormMain& main, EditingLists& lists)
    : QObject(&main), main_(main), lists_(lists) {
    lvAlt_ = lists_.widgets().lvAlt;
    // findChild gives null for a widget the form lacks, which is why showPanel tests these three
    // pointers before use.
    pane_ = main_.findChild<QWidget*>("ztPanelRRU");
    name_ = main_.findChild<QLabel*>("_lAltName");
    count_ = main_.findChild<QLabel*>("_lAltT");

    model_ = new AlternativesModel(panel_, lists_.options().RowColor, this);
    lvAlt_->setModel(model_);
    lvAlt_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvAlt_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvAlt_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvAlt_->setSortingEnabled(false);
    lvAlt_->horizontalHeader()->setSectionsClickable(false);
    lvAlt_->setContextMenuPolicy(Qt::CustomContextMenu);
    model_->setListBackground(lvAlt_->palette().color(QPalette::Base));
    for (int i = 0; i < AlternativesModel::kShownColumns; ++i)
        lvAlt_->setColumnWidth(i, AlternativesModel::kWidths[i]);
    for (int i = AlternativesModel::kShownColumns; i < AlternativesModel::kColumns; ++i)
        lvAlt_->setColumnHidden(i, true);
    // setModel gives the view a new selection model, so this connection has to come after it; made
    // earlier, it would listen to the wrong object or to none.
    connect(lvAlt_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!settingAlt_) takeAltSelection();
    });
    // Lets eventFilter see the Del key before the list handles it.
    lvAlt_->installEventFilter(this);

    popup_ = new QMenu(&main_);
    popup_->setObjectName("puAlt");
    deleteAction_ = popup_->addAction(MenuCaption(kDeleteCaption));
    deleteAction_->setObjectName("AltDeleteEntry");
    connect(deleteAction_, &QAction::triggered, this, [this] { deleteMembers(); });
    connect(lvAlt_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { preparedPopup().popup(lvAlt_->viewport()->mapToGlobal(pos)); });

    // The contents list's selection; EditingLists has taken it into the shown bouquet before.
    connect(lists_.widgets().lvDet->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { showSelectedGroup(); });
    // Another bouquet shown, the set replaced or the entries rebuilt: the panel follows the selection.
    connect(&lists_.contentsModel(), &QAbstractItemModel::modelReset, this, [this] { showSelectedGroup(); });

    // The first callback answers whether a drag may land on the panel, the second carries out the
    // drop. Both read panel_ when called, so they follow the group shown at that moment.
    lists_.drags().setAlternativesTarget(
        [this](DragSource source) { return AlternativesAccepts(panel_, source); },
        [this](DragSource source, std::optional<size_t> row) { drop(source, row); });

    ContentsCommands& dc = lists_.contentsCommands();
    dc.bind("AddAlternatives", this, [this] { addAlternatives(); });
    // The order matters in this and the following handlers: the editing function gets just the
    // context, so what the user has selected in the views must be taken over before it runs, and
    // the selection it leaves must be shown afterwards.
    dc.bind("DetMarkerInsert", this, [this] {
        lists_.takeViewSelections();
        ListsContext c = lists_.context();
        InsertMarker(c);
        lists_.showCoreSelections();
    });
    dc.bind("DetMarkerEdit", this, [this] {
        lists_.takeViewSelections();
        ListsContext c = lists_.context();
        EditMarker(c);
        lists_.showCoreSelections();
    });
    dc.bind("DetInsertMarkerPos", this, [this] {
        lists_.takeViewSelections();
        ListsContext c = lists_.context();
        InsertMarkersPerSatellite(c);
        lists_.showCoreSelections();
    });
    dc.bind("DetInsertMarkerPackage", this, [this] {
        lists_.takeViewSelections();
        ListsContext c = lists_.context();
        InsertMarkersPerPackage(c);
        lists_.showCoreSelections();
    });
    dc.bind("Removeemptymarkers1", this, [this] {
        lists_.takeViewSelections();
        ListsContext c = lists_.context();
        RemoveEmptyMarkers(c);
        lists_.showCoreSelections();
    });
    dc.bind("DetRenameService", this, [this] {
        lists_.takeViewSelections();
        ListsContext c = lists_.context();
        RenameEntry(c);
        lists_.showCoreSelections();
    });
    dc.bind("DetFormatService", this, [this] { formatNames(); });

    // The model was given the row colour as a value when it was built, so a changed option has to
    // be passed on before the repaint.
    connect(&main_, &TFormMain::optionsApplied, this, [this] {
        model_->setRowColor(lists_.options().RowColor);
        lvAlt_->viewport()->update();
    });
    // Only the column titles need renewing here; the popup's caption is translated again whenever
    // the menu opens.
    connect(&main_, &TFormMain::languageSwitched, this, [this] { model_->setTitles(Titles(main_.port())); });
}

// Both branches end in showPanel, so a hidden panel also clears the widgets and the global group
// name of what they showed before.
void AlternativesCommands::showSelectedGroup() {
    if (!lists_.shown().shown()) {
        panel_.hide();
    } else {
        ListsContext c = lists_.context();
        ShowAlternativesOfSelection(c, panel_);
    }
    showPanel();
}

// The list selections are shown again even when no group was made, while the panel and the
// counters are refreshed only after a real change.
bool AlternativesCommands::addAlternatives() {
    lists_.takeViewSelections();
    ListsContext c = lists_.context();
    const bool made = AddAlternatives(c, panel_);
    lists_.showCoreSelections();
    if (made) afterMembersChanged();
    return made;
}

// Returns 0 without touching anything when no group is shown or no member is selected. Once the
// editing function has run, the panel is refreshed whatever count it returns.
int AlternativesCommands::deleteMembers() {
    if (!panel_.visible) return 0;
    takeAltSelection();
    if (panel_.selected.empty()) return 0;
    lists_.takeViewSelections();
    ListsContext c = lists_.context();
    const int deleted = DeleteAlternatives(c, panel_);
    afterMembersChanged();
    return deleted;
}

// An Alt drag reorders members within the group and a Serv drag brings in services; another source
// changes no member, though the views are still refreshed. The panel's selection is taken first so
// that a move works on the rows selected now.
void AlternativesCommands::drop(DragSource source, std::optional<size_t> row) {
    if (!panel_.visible) return;
    takeAltSelection();
    ListsContext c = lists_.context();
    if (source == DragSource::Alt)
        MoveWithinAlternatives(c, panel_, row);
    else if (source == DragSource::Serv)
        DropServicesOnAlternatives(c, panel_, row);
    lists_.showCoreSelections();
    afterMembersChanged();
}

// The word list is read from the configuration and converted at each call, so a changed list takes
// effect with the next use.
int AlternativesCommands::formatNames() {
    lists_.takeViewSelections();
    std::vector<std::string> words;
    for (const QString& w : main_.config().FormatWordsList)
        words.push_back(ToBytes(w));
    ListsContext c = lists_.context();
    const int changed = FormatEntryNames(c, words);
    lists_.showCoreSelections();
    return changed;
}

// Brings the selection, caption and enabled state up to date before the menu opens. The action is
// enabled under the same two conditions that deleteMembers requires, so it is not offered when it
// would do nothing.
QMenu& AlternativesCommands::preparedPopup() {
    takeAltSelection();
    deleteAction_->setText(MenuCaption(main_.port().tr(kDeleteCaption)));
    deleteAction_->setEnabled(panel_.visible && !panel_.selected.empty());
    return *popup_;
}

bool AlternativesCommands::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lvAlt_ &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Delete && k->modifiers() == Qt::NoModifier) {
            // Accepting the ShortcutOverride makes Qt deliver Del to this list as a key press
            // instead of triggering a shortcut bound to it. The deletion waits for that KeyPress;
            // acting on both events would run it twice for one keystroke.
            event->accept();
            if (event->type() == QEvent::KeyPress) deleteMembers();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void AlternativesCommands::showPanel() {
    lists_.state().AltNameGlobal = panel_.fileName;
    // The select call below raises selectionChanged. Without this flag, takeAltSelection would
    // rewrite panel_.selected from the view in the middle of the refresh.
    settingAlt_ = true;
    model_->setTitles(Titles(main_.port()));
    model_->reload();
    // The ranges span the hidden columns too, because selectedRows reports a row only when its
    // every column is selected; with column 0 alone, takeAltSelection would find nothing.
    // Positions past the end of the rows are skipped.
    QItemSelection sel;
    for (size_t r : panel_.selected)
        if (r < panel_.rows.size())
            sel.select(model_->index(static_cast<int>(r), 0),
                       model_->index(static_cast<int>(r), AlternativesModel::kColumns - 1));
    lvAlt_->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    settingAlt_ = false;
    if (name_) name_->setText(FromBytes(panel_.caption));
    // panel_.countText(), made here as a QString.
    if (count_) count_->setText(QStringLiteral(" ") + QString::number(panel_.rows.size()));
    if (pane_) pane_->setVisible(panel_.visible);
}

void AlternativesCommands::takeAltSelection() {
    panel_.selected.clear();
    for (size_t r : SelectedRowsOf(lvAlt_))
        if (r < panel_.rows.size()) panel_.selected.push_back(r);
}

// The common last step after members were added, removed or moved, needed because the group is
// also reflected outside the panel.
void AlternativesCommands::afterMembersChanged() {
    showPanel();
    // The contents list's colours follow the groups.
    lists_.widgets().lvDet->viewport()->update();
    main_.UpdateCounters();
}

// Gives null when the form's lists are not EditingLists, since the commands depend on that type.
// The new object is a child of the form, which deletes it, so the caller must not.
AlternativesCommands* InstallAlternativesCommands(TFormMain& main) {
    auto* lists = dynamic_cast<EditingLists*>(&main.lists());
    if (!lists) return nullptr;
    auto* commands = new AlternativesCommands(main, *lists);
    commands->setObjectName("AlternativesCommands");
    return commands;
}

}  // namespace kestrova::ui
