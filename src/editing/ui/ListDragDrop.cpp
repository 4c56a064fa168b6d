/*
 * Runs dragging and dropping between the list views through one event filter on their viewports,
 * in place of Qt's own item dragging. A mouse move on a selected row starts a drag whose mime data
 * names this object and the source list. While QDrag::exec blocks, the drag events come back
 * through the same filter, which accepts or refuses them and starts the edge scrolling. An
 * accepted drop is kept in pending_ and runs after exec has returned and endDrag has cleared the
 * drag state. The contents and tree drops take the views' selections into the core, change the
 * set, then show the core's selections again.
 */
#include "ListDragDrop.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>

#include "BouquetTreeModel.h"
#include "EditingLists.h"

namespace kestrova::ui {

namespace {

constexpr int kScrollIntervalMs = 100;

QPoint PointOf(const QDropEvent* e) {
    return e->position().toPoint();
}

// Scrolls a view by pixels, or by whole rows of that height when the view scrolls by items.
void ScrollBy(QAbstractItemView* view, int pixels, int rowHeight) {
    QScrollBar* bar = view->verticalScrollBar();
    int step = pixels;
    if (view->verticalScrollMode() == QAbstractItemView::ScrollPerItem) {
        // Rounds to the nearest row but moves at least one: with rows of 20, -30 pixels give (30 +
        // 10) / 20 = 2 rows up, and 5 pixels still give 1 row down. The inner max prevents a
        // division by zero.
        const int rows = std::max(1, (std::abs(pixels) + rowHeight / 2) / std::max(1, rowHeight));
        step = pixels < 0 ? -rows : rows;
    }
    // The scroll bar clamps the value to its range, so no check is needed at either end.
    bar->setValue(bar->value() + step);
    view->viewport()->update();
}

}  // namespace

ListDragDrop::ListDragDrop(EditingLists& lists, const ListWidgets& widgets)
    : QObject(&lists), lists_(lists), form_(widgets) {
    // Process id and object address together tell this window's drags from those of another window
    // or another running instance; originOf compares the whole token.
    token_ =
        QString("%1:%2").arg(QCoreApplication::applicationPid()).arg(reinterpret_cast<quintptr>(this), 0, 16);
    for (QAbstractItemView* v :
         std::initializer_list<QAbstractItemView*>{form_.lvServ, form_.lvDet, form_.tv}) {
        // The view's own dragging is off because mouseEvent starts the drags; both together would
        // compete for the same press.
        v->setDragEnabled(false);
        v->viewport()->installEventFilter(this);
    }
    // The services list takes drags only to refuse them: nothing can be dropped onto it.
    for (QAbstractItemView* v :
         std::initializer_list<QAbstractItemView*>{form_.lvServ, form_.lvDet, form_.tv}) {
        v->setAcceptDrops(true);
        v->viewport()->setAcceptDrops(true);
        v->setDropIndicatorShown(false);
    }
    // The alternatives list: its members are dragged within it; services are dropped onto it.
    if (form_.lvAlt) {
        form_.lvAlt->setDragEnabled(false);
        form_.lvAlt->viewport()->installEventFilter(this);
        form_.lvAlt->setAcceptDrops(true);
        form_.lvAlt->viewport()->setAcceptDrops(true);
        form_.lvAlt->setDropIndicatorShown(false);
    }
    detScroll_.setObjectName("TimerDetScroll");
    detScroll_.setInterval(kScrollIntervalMs);
    connect(&detScroll_, &QTimer::timeout, this, &ListDragDrop::contentsScrollTick);
    treeScroll_.setObjectName("TimertvScroll");
    treeScroll_.setInterval(kScrollIntervalMs);
    connect(&treeScroll_, &QTimer::timeout, this, &ListDragDrop::treeScrollTick);
}

// Setting dragging_ keeps the scroll timers alive, as their ticks stop them once it is false. The
// caller takes over the returned data; runDrag hands it to the QDrag.
QMimeData* ListDragDrop::startDrag(DragSource source) {
    dragging_ = true;
    dragDropType_ = DragSourceName(source);
    auto* data = new QMimeData;
    data->setData(kMimeType, (token_ + ";" + DragSourceName(source)).toUtf8());
    return data;
}

// The timers are not stopped here: each one stops itself at its next tick, when it finds dragging_
// false.
void ListDragDrop::endDrag() {
    dragging_ = false;
    detPointer_.reset();
    treePointer_.reset();
    form_.lvServ->viewport()->update();
    form_.lvDet->viewport()->update();
}

// The reverse of startDrag's text. Gives nothing for foreign data, a missing separator or another
// object's token, and the drop targets then refuse the drag.
std::optional<DragSource> ListDragDrop::originOf(const QMimeData* data) const {
    if (!data || !data->hasFormat(kMimeType)) return std::nullopt;
    const QString text = QString::fromUtf8(data->data(kMimeType));
    const qsizetype split = text.lastIndexOf(';');
    if (split < 0 || text.left(split) != token_) return std::nullopt;
    return ParseDragSource(text.mid(split + 1).toStdString());
}

void ListDragDrop::runDrag(QAbstractItemView* view, DragSource source) {
    lists_.takeViewSelections();
    // Qt may delete the drag object during or after exec, so the guarded pointer is checked before
    // deleteLater.
    QPointer<QDrag> drag = new QDrag(view);
    drag->setMimeData(startDrag(source));
    // Only copies: the source never takes rows away by itself.
    inExec_ = true;
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    inExec_ = false;
    if (drag) drag->deleteLater();
    endDrag();
    // The drop's work runs once the drag has let go of the pointer, so its boxes can be answered.
    if (pending_) {
        // Moved out and cleared before it runs, so a drag started from within the work finds
        // pending_ empty and the same work cannot run twice.
        std::function<void()> work = std::move(pending_);
        pending_ = nullptr;
        work();
    }
}

// Inside exec the work waits for runDrag to pick it up; without a drag loop of this object it runs
// at once. There is one slot, so a later drop would replace a waiting one.
void ListDragDrop::runDrop(std::function<void()> work) {
    if (inExec_)
        pending_ = std::move(work);
    else
        work();
}

// Returning true keeps the event from the view. Presses and releases pass through, so clicking and
// selecting work as usual; the moves that belong to a possible drag are swallowed.
bool ListDragDrop::mouseEvent(QAbstractItemView* view, DragSource source, QEvent* event) {
    auto* m = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (m->button() == Qt::LeftButton) {
                pressView_ = view;
                pressPos_ = m->position().toPoint();
                // The filter sees the press before the view does, so whether the row is selected
                // is tested at the move, after the view has handled the click.
                pressIndex_ = view->indexAt(pressPos_);
            } else {
                pressView_ = nullptr;
            }
            return false;
        case QEvent::MouseButtonRelease:
            pressView_ = nullptr;
            return false;
        case QEvent::MouseMove: {
            if (pressView_ != view || !(m->buttons() & Qt::LeftButton)) return false;
            // A press on a selected row drags the selection; the view does not select while it moves.
            if (!pressIndex_.isValid() || !view->selectionModel()->isSelected(pressIndex_)) return false;
            // With a start distance of 10, a move of 4 right and 5 down counts 9 and is swallowed
            // without starting a drag.
            if ((m->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
                return true;
            // Cleared first because the drag loop can take the button's release, and a stale press
            // would let a later move start a second drag.
            pressView_ = nullptr;
            runDrag(view, source);
            return true;
        }
        default:
            return false;
    }
}

// No row means the point is not over an entry, for example below the last one; the drop functions
// get that as an empty position.
std::optional<size_t> ListDragDrop::contentsRowAt(const QPoint& pos) const {
    const QModelIndex index = form_.lvDet->indexAt(pos);
    if (!index.isValid()) return std::nullopt;
    return static_cast<size_t>(index.row());
}

bool ListDragDrop::contentsDragEvent(QEvent* event) {
    // Handled before the cast: a leave event is not a QDropEvent, while enter, move and drop
    // events are.
    if (event->type() == QEvent::DragLeave) {
        detPointer_.reset();
        return true;
    }
    auto* e = static_cast<QDropEvent*>(event);
    const std::optional<DragSource> origin = originOf(e->mimeData());
    const QPoint pos = PointOf(e);
    const bool accepted = origin && ContentsAccepts(lists_.shown(), *origin);
    if (event->type() == QEvent::Drop) {
        detPointer_.reset();
        // A refused drop still returns true, so the view does not try to handle it itself.
        if (!accepted) {
            e->ignore();
            return true;
        }
        e->setDropAction(Qt::CopyAction);
        e->accept();
        // Source and row are captured by value, because the event is gone by the time a waiting
        // drop runs.
        runDrop([this, source = *origin, row = contentsRowAt(pos)] {
            lists_.takeViewSelections();
            ListsContext c = lists_.context();
            if (source == DragSource::Det)
                MoveWithinContents(c, row);
            else
                DropServicesOnContents(c, row);
            lists_.showCoreSelections();
        });
        return true;
    }
    // Drag enter and drag over: every drag of this window's lists enters, so it scrolls the list
    // near an edge whatever the decision; each move decides whether a drop would be taken.
    detPointer_ = pos;
    // The timer is started near an edge but not stopped when the pointer moves away from it; the
    // tick then gets 0 pixels and scrolls nothing.
    if (origin && ContentsScrollZone(pos.y(), form_.lvDet->viewport()->height())) detScroll_.start();
    // Qt sends no move events to a widget that refused the enter, so an enter from this window's
    // lists is accepted even where a drop would not be.
    if (accepted || (origin && event->type() == QEvent::DragEnter)) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
    return true;
}

bool ListDragDrop::treeDragEvent(QEvent* event) {
    if (event->type() == QEvent::DragLeave) {
        treePointer_.reset();
        return true;
    }
    auto* e = static_cast<QDropEvent*>(event);
    const std::optional<DragSource> origin = originOf(e->mimeData());
    const QPoint pos = PointOf(e);
    const std::optional<TreeItem> target = lists_.treeModel().itemOf(form_.tv->indexAt(pos));
    // The decision depends on the node under the pointer and on the tree's current node.
    // TreeAccepts has to refuse a missing target, since the accepted drop reads *target.
    const bool accepted = origin && TreeAccepts(*origin, target, lists_.tree().current());
    if (event->type() == QEvent::Drop) {
        treePointer_.reset();
        if (!accepted) {
            e->ignore();
            return true;
        }
        e->setDropAction(Qt::CopyAction);
        e->accept();
        runDrop([this, source = *origin, item = *target] {
            lists_.takeViewSelections();
            ListsContext c = lists_.context();
            DropOnTree(c, source, item);
            lists_.showCoreSelections();
        });
        return true;
    }
    // Whatever the decision, a drag near an edge scrolls the tree.
    treePointer_ = pos;
    if (origin && TreeScrollZone(pos.y(), form_.tv->viewport()->height())) treeScroll_.start();
    if (accepted || (origin && event->type() == QEvent::DragEnter)) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
    return true;
}

// Both functions must be set before the alternatives list accepts anything. The drop function may
// run after the drag has ended, so what it captures has to outlive the drag.
void ListDragDrop::setAlternativesTarget(std::function<bool(DragSource)> accepts,
                                         std::function<void(DragSource, std::optional<size_t>)> drop) {
    altAccepts_ = std::move(accepts);
    altDrop_ = std::move(drop);
}

// Enter, move and drop share one decision here, as it depends on the source and not on the
// position. No pointer is kept, so this list does not scroll during a drag.
bool ListDragDrop::alternativesDragEvent(QEvent* event) {
    if (event->type() == QEvent::DragLeave) return true;
    auto* e = static_cast<QDropEvent*>(event);
    const std::optional<DragSource> origin = originOf(e->mimeData());
    const bool accepted = origin && altAccepts_ && altDrop_ && altAccepts_(*origin);
    if (!accepted) {
        e->ignore();
        return true;
    }
    e->setDropAction(Qt::CopyAction);
    e->accept();
    if (event->type() == QEvent::Drop) {
        const QModelIndex index = form_.lvAlt->indexAt(PointOf(e));
        std::optional<size_t> row;
        if (index.isValid()) row = static_cast<size_t>(index.row());
        runDrop([this, source = *origin, row] {
            lists_.takeViewSelections();
            altDrop_(source, row);
        });
    }
    return true;
}

void ListDragDrop::contentsScrollTick() {
    if (!dragging_) {
        detScroll_.stop();
        return;
    }
    // The pointer is empty while the drag is outside the list. The timer keeps running, so
    // scrolling can go on when the drag comes back.
    if (!detPointer_) return;
    QWidget* vp = form_.lvDet->viewport();
    const int pixels = ContentsScrollPixels(detPointer_->x(), detPointer_->y(), vp->width(), vp->height());
    if (pixels != 0) ScrollBy(form_.lvDet, pixels, form_.lvDet->verticalHeader()->defaultSectionSize());
}

void ListDragDrop::treeScrollTick() {
    if (!dragging_) {
        treeScroll_.stop();
        return;
    }
    if (!treePointer_) return;
    QWidget* vp = form_.tv->viewport();
    const int lines = TreeScrollLines(treePointer_->x(), treePointer_->y(), vp->width(), vp->height());
    if (lines == 0) return;
    QScrollBar* bar = form_.tv->verticalScrollBar();
    // With no row to measure the size hint is -1, and the max keeps the factor positive.
    const int rowHeight = std::max(1, form_.tv->sizeHintForRow(0));
    const bool perItem = form_.tv->verticalScrollMode() == QAbstractItemView::ScrollPerItem;
    // TreeScrollLines counts rows, so a view that scrolls by pixels needs the row height: 3 lines
    // of 18 pixels move the bar by 54.
    bar->setValue(bar->value() + (perItem ? lines : lines * rowHeight));
    vp->update();
}

// Finds the view by its viewport, since that is where Qt delivers mouse and drag events. Each view
// also fixes the source a drag from it carries.
bool ListDragDrop::eventFilter(QObject* watched, QEvent* event) {
    QAbstractItemView* view = nullptr;
    DragSource source = DragSource::Serv;
    if (watched == form_.lvServ->viewport()) {
        view = form_.lvServ;
    } else if (watched == form_.lvDet->viewport()) {
        view = form_.lvDet;
        source = DragSource::Det;
    } else if (watched == form_.tv->viewport()) {
        view = form_.tv;
        source = DragSource::Bouq;
    } else if (form_.lvAlt && watched == form_.lvAlt->viewport()) {
        view = form_.lvAlt;
        source = DragSource::Alt;
    } else {
        return false;
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            return mouseEvent(view, source, event);
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
            // The three targets have their own handlers; what is left after these tests is the
            // services list.
            if (view == form_.lvDet) return contentsDragEvent(event);
            if (view == form_.tv) return treeDragEvent(event);
            if (view == form_.lvAlt) return alternativesDragEvent(event);
            // Nothing can be dropped onto the services list.
            if (event->type() != QEvent::DragLeave) static_cast<QDropEvent*>(event)->ignore();
            return true;
        default:
            return false;
    }
}

}  // namespace kestrova::ui
