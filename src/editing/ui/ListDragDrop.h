#pragma once
// Drag and drop on the main window's lists: drags start from the services list, the contents list
// and the bouquet tree with the selection; drops land in the contents list and on the tree by the
// editing core's rules; both scroll by themselves while a drag rests near an edge. A drag carries
// its origin and this window's token, so a drop from anywhere else is refused, and only a drop
// changes anything: a cancelled drag leaves the lists as they were.
#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "DragDrop.h"
#include "WindowCommands.h"

class QAbstractItemView;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;

namespace kestrova::ui {

class EditingLists;

class ListDragDrop : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* kMimeType = "application/x-kestrova-list-drag";

    ListDragDrop(EditingLists& lists, const ListWidgets& widgets);

    // A drag starts from a list (its start-drag handler): DragDropType is set and the data the drag
    // carries names its origin. The caller owns the data.
    QMimeData* startDrag(DragSource source);
    // The drag ended, dropped or not: the lists are repainted.
    void endDrag();
    bool dragging() const { return dragging_; }
    // The list where the last drag started ("Serv", "Det", "Alt", "Bouq"; empty before any).
    const std::string& DragDropType() const { return dragDropType_; }
    // The origin of a drag's data when it comes from this window's lists.
    std::optional<DragSource> originOf(const QMimeData* data) const;

    // The alternatives list as a drop target: whether a drag of that origin is taken, and what a drop
    // at a row (none: below the last) does. Until set, nothing is dropped onto it.
    void setAlternativesTarget(std::function<bool(DragSource)> accepts,
                               std::function<void(DragSource, std::optional<size_t>)> drop);

    QTimer& contentsScrollTimer() { return detScroll_; }
    QTimer& treeScrollTimer() { return treeScroll_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool mouseEvent(QAbstractItemView* view, DragSource source, QEvent* event);
    void runDrag(QAbstractItemView* view, DragSource source);
    // A drop's work: at once, or after the drag has ended when it is this window's own drag.
    void runDrop(std::function<void()> work);
    bool contentsDragEvent(QEvent* event);
    bool treeDragEvent(QEvent* event);
    bool alternativesDragEvent(QEvent* event);
    std::optional<size_t> contentsRowAt(const QPoint& pos) const;
    void contentsScrollTick();
    void treeScrollTick();

    EditingLists& lists_;
    const ListWidgets form_;
    QString token_;
    bool dragging_ = false;
    bool inExec_ = false;
    std::function<void()> pending_;
    std::string dragDropType_;
    QTimer detScroll_;
    QTimer treeScroll_;
    // Where a drag is over each list (viewport coordinates); none once it left.
    std::optional<QPoint> detPointer_;
    std::optional<QPoint> treePointer_;
    std::function<bool(DragSource)> altAccepts_;
    std::function<void(DragSource, std::optional<size_t>)> altDrop_;
    // The press a drag may start from.
    QPointer<QAbstractItemView> pressView_;
    QPoint pressPos_;
    QPersistentModelIndex pressIndex_;
};

}  // namespace kestrova::ui
