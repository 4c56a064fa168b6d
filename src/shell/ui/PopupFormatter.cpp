#include "PopupFormatter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "MenuCaptions.h"

namespace kestrova::ui {

namespace {
const char* const kWatched = "kestrovaPopupFormatted";
}  // namespace

PopupFormatter::PopupFormatter(QMainWindow& window) : QObject(&window), window_(window) {
    // A menu is polished once, at its first opening and before it asks for its contents, so a
    // popup made at any time is caught before it is first shown.
    QCoreApplication::instance()->installEventFilter(this);
    const auto menus = window_.findChildren<QMenu*>();
    for (QMenu* m : menus)
        if (isPopupOfWindow(m)) watch(m);
}

bool PopupFormatter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Polish)
        if (auto* m = qobject_cast<QMenu*>(watched); m && isPopupOfWindow(m)) watch(m);
    return QObject::eventFilter(watched, event);
}

bool PopupFormatter::isPopupOfWindow(const QMenu* menu) const {
    // menuWidget, not menuBar: that one would make a bar when there is none.
    if (auto* bar = qobject_cast<QMenuBar*>(window_.menuWidget());
        bar && bar->actions().contains(menu->menuAction()))
        return false;
    // Popups are windows of their own, so the parent chain is followed past window borders.
    for (const QObject* o = menu->parent(); o; o = o->parent())
        if (o == &window_) return true;
    return false;
}

void PopupFormatter::watch(QMenu* menu) {
    if (menu->property(kWatched).toBool()) return;
    menu->setProperty(kWatched, true);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { lastPopupWidth_ = FormatPopupMenu(menu); });
}

}  // namespace kestrova::ui
