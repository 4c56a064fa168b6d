#pragma once
// The end-to-end drivers' report: after start-up the window's state as "name=value" lines on
// stdout, a picture of it (KESTROVA_SCREENSHOT), then the window closed as a user would. The dump
// waits while the window's "kestrovaTestBusy" property is true (a check that drives a command at
// start-up); KESTROVA_STATE_DUMP_DELAY_MS gives the first wait.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <string>

#include "TFormMain.h"

namespace kestrova::ui::test {

inline void DumpStateAndClose(TFormMain& main) {
    if (main.property("kestrovaTestBusy").toBool()) {
        QTimer::singleShot(200, &main, [&main] { DumpStateAndClose(main); });
        return;
    }
    // A box or note open at start (a question, the release notes) is closed first, as a user would.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        QTimer::singleShot(200, &main, [&main] { DumpStateAndClose(main); });
        return;
    }
    const std::string state = main.stateDump();
    std::fwrite(state.data(), 1, state.size(), stdout);
    std::fflush(stdout);
    const QString shot = qEnvironmentVariable("KESTROVA_SCREENSHOT");
    if (!shot.isEmpty()) {
        QPixmap picture;
        if (QScreen* screen = main.screen()) picture = screen->grabWindow(main.winId());
        if (picture.isNull() || picture.width() < 10) picture = main.grab();
        QDir().mkpath(QFileInfo(shot).absolutePath());
        if (!picture.save(shot)) std::fprintf(stderr, "screenshot not written: %s\n", qPrintable(shot));
    }
    main.close();
    // A close that was refused (unsaved changes) still ends the check.
    if (main.isVisible()) QCoreApplication::exit(2);
}

// Called from the driver's window extension, before the window is shown: the wait starts once it is.
inline void ScheduleStateDump(TFormMain& main) {
    if (!main.isVisible()) {
        QTimer::singleShot(100, &main, [&main] { ScheduleStateDump(main); });
        return;
    }
    const int delay = qEnvironmentVariableIntValue("KESTROVA_STATE_DUMP_DELAY_MS");
    QTimer::singleShot(delay > 0 ? delay : 700, &main, [&main] { DumpStateAndClose(main); });
}

}  // namespace kestrova::ui::test
