/*
 * Answers tooltip events on the two tables with a panel showing text and a picture for the row
 * under the mouse. The constructor hooks one event filter on both viewports; the filter picks the
 * list's show method, which checks that hints are allowed and the row exists, then builds the text
 * for present() to place. One panel serves both lists, so a new hint replaces the previous one.
 * InstallListHints needs the main window's lists to exist already.
 */
#include "ListHints.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QTableView>

#include "EditingLists.h"
#include "HintPanel.h"
#include "PiconNames.h"
#include "QtText.h"
#include "QtUiPort.h"
#include "TFormMain.h"

namespace kestrova::ui {

ListHints::ListHints(TFormMain& main, EditingLists& lists) : QObject(&main), main_(main), lists_(lists) {
    panel_ = new HintPanel(&main_);
    QWidget* serv = lists_.widgets().lvServ->viewport();
    QWidget* det = lists_.widgets().lvDet->viewport();
    serv->installEventFilter(this);
    det->installEventFilter(this);
    servViewport_ = serv;
    detViewport_ = det;
}

ListHints::~ListHints() {
    // A QPointer reads null once its object is destroyed, so this does nothing if the panel went
    // first.
    delete panel_;
}

bool ListHints::allowed() const {
    return main_.session().loaded() && main_.config().ShowDetHint && !lists_.state().ServEdit &&
           !lists_.services().servEdit();
}

void ListHints::present(const std::string& text, const std::string& stem, const QPoint& global) {
    const Config& c = main_.config();
    const QString folder = FromBytes(PiconFolder(ToBytes(c.ProfilePathPicons), ToBytes(c.LocalPathPicons)));
    // An empty stem gives a null image, so the hint goes out with its text only.
    const QImage picon = stem.empty() ? QImage() : LoadHintPicon(folder, FromBytes(stem));
    panel_->showListHint(FromBytes(text), picon, static_cast<uint32_t>(c.PiconBackColor));
    // The offset keeps the panel clear of the pointer: a mouse at (100, 200) puts its corner at
    // (112, 216).
    panel_->move(global + QPoint(12, 16));
    panel_->show();
    panel_->raise();
}

bool ListHints::showServicesHint(const QPoint& pos, const QPoint& global) {
    QTableView* view = lists_.widgets().lvServ;
    const QModelIndex index = view->indexAt(pos);
    ServiceView& services = lists_.services();
    // An invalid index has row -1, so it must be ruled out along with rows past the end before
    // service() is called with the number.
    if (!allowed() || !index.isValid() || static_cast<size_t>(index.row()) >= services.rowCount()) {
        panel_->hide();
        return false;
    }
    const ServiceRow& s = services.service(static_cast<size_t>(index.row()));
    present(ServicesListHint(main_.session().set(), s, main_.port()), HintReference(s.key()), global);
    return true;
}

bool ListHints::showContentsHint(const QPoint& pos, const QPoint& global) {
    QTableView* view = lists_.widgets().lvDet;
    const QModelIndex index = view->indexAt(pos);
    const ShownBouquet& shown = lists_.shown();
    if (!allowed() || !index.isValid() || static_cast<size_t>(index.row()) >= shown.size()) {
        panel_->hide();
        return false;
    }
    const DetRow& row = shown.row(static_cast<size_t>(index.row()));
    present(ContentsListHint(main_.session().set(), row, main_.port()), ContentsHintReference(row), global);
    return true;
}

bool ListHints::eventFilter(QObject* watched, QEvent* event) {
    // The viewports are compared as kept: while the window is torn down the lists may be gone already.
    const bool serv = watched == servViewport_;
    const bool det = watched == detViewport_;
    if (serv || det) {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            if (serv)
                showServicesHint(help->pos(), help->globalPos());
            else
                showContentsHint(help->pos(), help->globalPos());
            // The event is consumed even when no hint came up, so Qt shows no tooltip of its own.
            return true;
        }
        // These events only hide the panel and then go on to the base class, so clicks and
        // scrolling still reach the list.
        if ((event->type() == QEvent::Leave || event->type() == QEvent::MouseButtonPress ||
             event->type() == QEvent::Wheel) &&
            panel_)
            panel_->hide();
    }
    return QObject::eventFilter(watched, event);
}

ListHints* InstallListHints(TFormMain& main) {
    auto* lists = dynamic_cast<EditingLists*>(&main.lists());
    if (!lists) return nullptr;
    // The constructor makes the main window the QObject parent, which deletes this object.
    auto* hints = new ListHints(main, *lists);
    hints->setObjectName("ListHints");
    return hints;
}

}  // namespace kestrova::ui
