/*
 * Shows a tooltip for the status bar panel under the pointer. The object filters the events of the
 * bar, its panels and the widgets inside them, maps the pointer into the bar's coordinates, finds
 * the panel from the panels' positions at that moment and asks for its text. Since nothing about
 * the layout is stored, moved or resized panels need no update here.
 */
#include "StatusBarHints.h"

#include <QEvent>
#include <QHelpEvent>
#include <QStatusBar>
#include <QToolTip>
#include <vector>

#include "QtText.h"
#include "QtUiPort.h"
#include "RichHints.h"
#include "ScreenTexts.h"
#include "TFormMain.h"

namespace kestrova::ui {

StatusBarHints::StatusBarHints(TFormMain& main) : QObject(&main), main_(main), bar_(main.statusBar()) {
    watch(bar_);
    for (size_t i = 0; i < panels_.size(); ++i) {
        // Panels are looked up by object name, "_sbPanel0" onwards; one that is not found stays
        // null.
        panels_[i] = bar_->findChild<QWidget*>(QString("_sbPanel%1").arg(i));
        if (!panels_[i]) continue;
        watch(panels_[i]);
        // The profile panel's label and box answer for it too.
        for (QWidget* w : panels_[i]->findChildren<QWidget*>())
            watch(w);
    }
}

void StatusBarHints::watch(QWidget* widget) {
    if (widget) widget->installEventFilter(this);
}

int StatusBarHints::panelAt(const QPoint& pos) const {
    // The panels' widths, each up to where the next one starts, counted from the first one's left.
    std::vector<int> widths;
    int left = 0;
    QWidget* last = nullptr;
    for (const QPointer<QWidget>& p : panels_) {
        // Stopping at the first missing panel keeps each width's place equal to its panel's
        // number.
        if (!p) break;
        if (last)
            widths.push_back(p->x() - last->x());
        else
            left = p->x();
        last = p;
    }
    if (!last) return -1;
    widths.push_back(last->width());
    // Panels at x 10, 110 and 210, the last 80 wide, give left 10 and widths 100, 100 and 80; a
    // pointer at 150 is passed on as 145.
    return StatusPanelAt(pos.x() - left + 5, widths);
}

QString StatusBarHints::hintOf(int panel) const {
    const std::string text = StatusBarHint(panel, ToBytes(main_.config().ProfilesName),
                                           main_.fileSetOptions().AppVersion, main_.port());
    return PlainToolTip(FromBytes(text));
}

bool StatusBarHints::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip || !bar_) return QObject::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != bar_ && !bar_->isAncestorOf(widget)))
        return QObject::eventFilter(watched, event);
    auto* help = static_cast<QHelpEvent*>(event);
    // The event's position is relative to the widget that received it, which may be a label deep
    // inside a panel, while panelAt() expects the bar's coordinates.
    const QPoint at = widget->mapTo(bar_, help->pos());
    const int panel = panelAt(at);
    if (panel < 0) return QObject::eventFilter(watched, event);
    // Kept while the pointer stays over the panel; the next panel asks anew.
    QRect area = bar_->rect();
    // The area runs from the panel's left edge to one pixel before the next panel: 110 to 209 for
    // panels at 110 and 210. The last panel keeps the bar's right edge.
    if (QWidget* p = panels_[static_cast<size_t>(panel)]) {
        area.setLeft(p->x());
        if (static_cast<size_t>(panel) + 1 < panels_.size() && panels_[static_cast<size_t>(panel) + 1])
            area.setRight(panels_[static_cast<size_t>(panel) + 1]->x() - 1);
    }
    QToolTip::showText(help->globalPos(), hintOf(panel), bar_, area);
    // Stops the event here, so the widget does not show a tooltip of its own over this one.
    return true;
}

// Returns null without a status bar, which the constructor relies on; otherwise the window owns
// the result.
StatusBarHints* InstallStatusBarHints(TFormMain& main) {
    if (!main.statusBar()) return nullptr;
    auto* hints = new StatusBarHints(main);
    hints->setObjectName("StatusBarHints");
    return hints;
}

}  // namespace kestrova::ui
