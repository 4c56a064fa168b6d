// The real program (its start-up, main window, lists and the Help and Tools extras): once the
// window is up and its start-up boxes are answered, a skin is chosen from Tools > Skins, and the
// about box and the language tool are opened from their menus, each with a picture; the program's
// own state dump follows. For tests/peers/e2e_extras.py.
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include "EditingLists.h"
#include "ExtrasCommands.h"
#include "Skins.h"
#include "Startup.h"
#include "TFormMain.h"
#include "e2e_driver_support.h"
#include "e2e_state_dump.h"

using namespace kestrova;
using namespace kestrova::ui;
using namespace kestrova::ui::test;

namespace {

QString Shot(const char* name) {
    const QString main = qEnvironmentVariable("KESTROVA_SCREENSHOT");
    if (main.isEmpty()) return {};
    return QFileInfo(main).absolutePath() + "/e2e_extras_" + QLatin1String(name) + ".png";
}

// The window a menu entry opened (modal or not), other than the main window.
QWidget* OpenedWindow(TFormMain& main) {
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &main && top->isVisible() && top->isWindow()) return top;
    return nullptr;
}

// Opens a window by its menu entry; a moment later takes its picture, closes it and goes on.
// Everything runs from timers, as the windows run event loops of their own.
void OpenAndShoot(TFormMain& main, const char* entry, const char* shot, const std::function<void()>& next) {
    QTimer::singleShot(800, &main, [&main, shot, next] {
        QWidget* w = OpenedWindow(main);
        Out(std::string("opened.") + shot, w ? w->metaObject()->className() : "");
        if (w) {
            Screenshot(*w, Shot(shot));
            w->close();
        }
        QTimer::singleShot(300, &main, next);
    });
    QTimer::singleShot(0, &main, [&main, entry] {
        QAction* a = main.findChild<QAction*>(QLatin1String(entry));
        if (a) a->trigger();
    });
}

void Drive(TFormMain& main) {
    auto* skins = main.findChild<QMenu*>(QStringLiteral("fmSkins"));
    QAction* chosen = nullptr;
    if (skins)
        for (QAction* a : skins->actions())
            if (!a->isChecked() && a->text() != kNoSkin) chosen = a;
    if (chosen) {
        chosen->trigger();
        Out("skin.chosen", chosen->text().toStdString());
        Screenshot(main, Shot("skin"));
    }
    OpenAndShoot(main, "fmAbout", "about", [&main] {
        OpenAndShoot(main, "fmLanguageTool", "language_tool",
                     [&main] { main.setProperty("kestrovaTestBusy", false); });
    });
}

}  // namespace

int main(int argc, char** argv) {
    return RunKestrova(argc, argv, &MakeEditingLists, [](TFormMain& main, ShellContext& context) {
        InstallExtrasCommands(main, context);
        main.setProperty("kestrovaTestBusy", true);
        ScheduleStateDump(main);
        // The start-up question and notes are closed as they come, as a user would.
        auto* closer = new QTimer(&main);
        closer->setInterval(100);
        QObject::connect(closer, &QTimer::timeout, &main, [] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                Out("startup.window", w->metaObject()->className());
                w->close();
            }
        });
        main.atFirstShow(&main, [&main, closer] {
            closer->start();
            QTimer::singleShot(3000, &main, [&main, closer] {
                closer->stop();
                Drive(main);
            });
        });
    });
}
