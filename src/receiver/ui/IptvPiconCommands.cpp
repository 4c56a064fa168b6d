/*
 * Draws picons into the contents list and runs the stream and picon commands of both lists. A
 * command first checks that a file set is loaded, then brings the views' selections into the
 * lists' own state, works on that state, and finally updates the views. The delegate and the
 * commands share one picon cache, so changes to the picons go through the cache and are followed
 * by a repaint. The cache and the row height follow the configuration and are set again whenever
 * options are applied.
 */
#include "IptvPiconCommands.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>

#include "ContentsModel.h"
#include "EditingLists.h"
#include "PiconCommands.h"
#include "PiconNames.h"
#include "Picons.h"
#include "QtText.h"
#include "QtUiPort.h"
#include "StreamCommands.h"
#include "TFormMain.h"
#include "TFormStreamEdit.h"

namespace kestrova::ui {

namespace {

// The contents list's name column with the row's picon at its left (the number column before it
// stays readable); the display copy comes from the cache, so a repaint only draws.
class PiconDelegate : public QStyledItemDelegate {
  public:
    PiconDelegate(IptvPiconCommands& commands, EditingLists& lists, QObject* parent)
        : QStyledItemDelegate(parent), commands_(commands), lists_(lists) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QImage* picon = piconOf(index);
        if (!picon) {
            // Rows without a picon keep the full cell for their text, so their names start further
            // left than those beside a picon.
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem rest(option);
        // The 4 pixels are 2 on each side of the picon. With the cell at 100 and a picon 50 wide,
        // the picon covers 102 to 151 and the text's cell starts at 154.
        const int width = picon->width() + 4;
        rest.rect.setLeft(option.rect.left() + width);
        // The row's background and selection under the picon too.
        QStyleOptionViewItem back(option);
        initStyleOption(&back, index);
        // With text, icon and decoration removed, the style draws only the item's background and
        // selection across the whole cell.
        back.text.clear();
        back.icon = {};
        back.features &= ~QStyleOptionViewItem::HasDecoration;
        const QWidget* w = option.widget;
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &back, painter, w);
        // Centres the picon in the row: a 24 pixel picon in a row of 30 starts 3 below the top. A
        // picon of 40 would give -5, which max turns into 0, so it never starts above its row.
        const int top = option.rect.top() + std::max(0, (option.rect.height() - picon->height()) / 2);
        painter->drawImage(QPoint(option.rect.left() + 2, top), *picon);
        // Comes last but covers only the narrowed rectangle, so the picon already drawn stays
        // visible.
        QStyledItemDelegate::paint(painter, rest, index);
    }

  private:
    const QImage* piconOf(const QModelIndex& index) const {
        // The delegate is set for the whole view, so every other column must be turned away here.
        if (index.column() != ContentsModel::columnFor(DetCol::Service) || !commands_.piconsShown())
            return nullptr;
        const ShownBouquet& shown = lists_.shown();
        // The view's row number is checked against the bouquet before it is used as an index; a
        // row outside it is painted without a picon.
        if (index.row() < 0 || static_cast<size_t>(index.row()) >= shown.size()) return nullptr;
        const DetRow& row = shown.row(static_cast<size_t>(index.row()));
        if (row.isMarker() || row.isBouquetReference()) return nullptr;
        return commands_.cache().picon(PiconStem(row.key(), PiconRefType(row.T, row.RefType)));
    }

    IptvPiconCommands& commands_;
    EditingLists& lists_;
};

}  // namespace

IptvPiconCommands::IptvPiconCommands(TFormMain& main, EditingLists& lists)
    : QObject(&main), main_(main), lists_(lists) {
    // Made once; the window translates it at each language switch.
    streamEdit_ = new TFormStreamEdit(main_.port(), main_.translator(), {}, &main_);
    streamEdit_->setObjectName("FormStreamEdit");
    main_.addDialog(streamEdit_);

    ContentsCommands& dc = lists_.contentsCommands();
    dc.bind("StreamEdit_Add", this, [this] { streamAdd(); });
    dc.bind("StreamEdit_Edit", this, [this] { streamEdit(); });
    dc.bind("IPTVClipboard", this, [this] { pasteStreams(); });
    dc.bind("AssignPiconDet", this, [this] { assignPiconToEntry(); });
    dc.bind("RemovePiconDet", this, [this] { removePiconsOfEntries(); });
    ServicesCommands& sc = lists_.servicesCommands();
    sc.bind("AssignPiconServ", this, [this] { assignPiconToService(); });
    sc.bind("RemovePiconServ", this, [this] { removePiconsOfServices(); });
    main_.addCommands(this, {{{"fmPiconCleanup"}, [this] { cleanUpPicons(); }}});

    QTableView* det = lists_.widgets().lvDet;
    // Must be read before configureCache changes the section size; otherwise the picon height
    // would be taken for the list's own and the rows could not shrink back.
    rowHeight_ = det->verticalHeader()->defaultSectionSize();
    // The view does not take ownership of a delegate, so the list is also made its parent, which
    // deletes it.
    det->setItemDelegate(new PiconDelegate(*this, lists_, det));
    configureCache();
    connect(&main_, &TFormMain::optionsApplied, this, [this] { configureCache(); });
}

bool IptvPiconCommands::loaded() const {
    return main_.session().loaded();
}

void IptvPiconCommands::configureCache() {
    const Config& c = main_.config();
    cache_.configure(PiconFolder(ToBytes(c.ProfilePathPicons), ToBytes(c.LocalPathPicons)),
                     PiconSizeFor(c.PiconDim), c.PiconBackColor);
    piconsShown_ = c.PiconActivate;
    // Rows as high as the picons while they show.
    QTableView* det = lists_.widgets().lvDet;
    // The cache must be configured first, as its size is read here. With an own height of 20 and
    // picons of 30, rows become 32, which leaves one pixel above and below; with picons off they
    // return to 20.
    det->verticalHeader()->setDefaultSectionSize(piconsShown_ ? std::max(rowHeight_, cache_.size().height + 2)
                                                              : rowHeight_);
    det->viewport()->update();
}

bool IptvPiconCommands::streamAdd() {
    if (!loaded() || !StreamMenuVisible(main_.session().set(), lists_.shown())) return false;
    // The stream functions work on the core's bouquet, not on the view, so the selection has to be
    // carried over before the call and shown again after it.
    lists_.takeViewSelections();
    const bool added =
        runStreamEditAdd(*streamEdit_, main_.session().set(), lists_.shown(), main_.fileSetOptions());
    lists_.showCoreSelections();
    return added;
}

bool IptvPiconCommands::streamEdit() {
    if (!loaded() || !StreamMenuVisible(main_.session().set(), lists_.shown())) return false;
    lists_.takeViewSelections();
    const bool edited =
        runStreamEditEdit(*streamEdit_, main_.session().set(), lists_.shown(), main_.fileSetOptions());
    lists_.showCoreSelections();
    return edited;
}

int IptvPiconCommands::pasteStreams() {
    // Pasting has one more condition than adding or editing; if any of them fails, nothing is
    // imported and the result is 0.
    if (!loaded() || !StreamMenuVisible(main_.session().set(), lists_.shown()) || !StreamPasteEnabled())
        return 0;
    lists_.takeViewSelections();
    const PasteOutcome out = runIptvPaste(main_.session().set(), lists_.shown(), main_.fileSetOptions(),
                                          lists_.options(), main_.port());
    lists_.showCoreSelections();
    return out.imported;
}

bool IptvPiconCommands::assignPiconToEntry() {
    if (!loaded()) return false;
    lists_.takeViewSelections();
    const bool done = runAssignPiconToEntry(main_.boxParent(), lists_.shown(), cache_, main_.port());
    lists_.widgets().lvDet->viewport()->update();
    return done;
}

int IptvPiconCommands::removePiconsOfEntries() {
    if (!loaded()) return 0;
    lists_.takeViewSelections();
    const int n = runRemovePiconsOfEntries(lists_.shown(), cache_, main_.port());
    lists_.showCoreSelections();
    lists_.widgets().lvDet->viewport()->update();
    return n;
}

bool IptvPiconCommands::assignPiconToService() {
    if (!loaded()) return false;
    lists_.takeViewSelections();
    const ServiceView& services = lists_.services();
    // The selection is brought over first, so this counts what the user sees marked. Exactly one
    // service is needed, which also makes front() valid below.
    if (services.selectedCount() != 1) return false;
    const bool done = runAssignPiconToService(
        main_.boxParent(), services.service(services.selection().front()), cache_, main_.port());
    lists_.widgets().lvDet->viewport()->update();
    return done;
}

int IptvPiconCommands::removePiconsOfServices() {
    if (!loaded()) return 0;
    lists_.takeViewSelections();
    const ServiceView& services = lists_.services();
    // Services are turned into picon names up front, one per selected row; with nothing selected
    // the list is empty.
    std::vector<std::string> stems;
    for (size_t row : services.selection()) {
        const ServiceRow& s = services.service(row);
        stems.push_back(PiconStem(ServiceKey{s.servSID, s.servUniq, s.servTSID, s.servNID, s.servType}));
    }
    const int n = runRemovePicons(stems, cache_, main_.port());
    lists_.widgets().lvDet->viewport()->update();
    return n;
}

int IptvPiconCommands::cleanUpPicons() {
    if (!loaded()) return 0;
    const PiconCleanUpResult r = runPiconCleanup(main_.session().set(), cache_, main_.port());
    // Bouquet rows may show picons that were just moved, so the list is repainted.
    lists_.widgets().lvDet->viewport()->update();
    return r.moved;
}

IptvPiconCommands* InstallIptvPiconCommands(TFormMain& main) {
    // Another kind of list object gives null: no commands are installed, and the caller gets
    // nullptr.
    auto* lists = dynamic_cast<EditingLists*>(&main.lists());
    if (!lists) return nullptr;
    auto* commands = new IptvPiconCommands(main, *lists);
    commands->setObjectName("IptvPiconCommands");
    // The configuration is read at the first show.
    main.atFirstShow(commands, [commands] { commands->configureCache(); });
    return commands;
}

}  // namespace kestrova::ui
