#include "Startup.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

#include "Paths.h"
#include "Skins.h"
#include "TFormMain.h"
#include "TFormSplash.h"
#include "Version.h"

namespace kestrova::ui {

namespace {

constexpr int kSplashPauseMs = 500;

void DumpStateAndClose(TFormMain& main) {
    // A check that drives a command at start-up marks the window busy until it is done.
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
    std::string state = main.stateDump();
    std::fwrite(state.data(), 1, state.size(), stdout);
    std::fflush(stdout);
    QString shot = qEnvironmentVariable("KESTROVA_SCREENSHOT");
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

}  // namespace

QStringList LanguageFolders() {
    // The user's own files first: a language saved there wins over the one installed.
    return {UserDataFolder(), InstalledDataFolder()};
}

int RunKestrova(int& argc, char** argv, MainListsFactory lists, const MainWindowExtension& extend) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kestrova");
    QApplication::setApplicationVersion(AppVersionText());
    QApplication::setWindowIcon(QIcon(":/icons/kestrova.svg"));

    SettingsStore settings(SettingsStore::DefaultPath());
    SecretStore secrets;
    Config config;
    // The skin is the splash's first job, so every window is made in it.
    ReadSkinSettings(settings, secrets, config);
    ApplySkin(config);
    ShellContext context{settings, secrets, config, LanguageFolders(), AppVersionText().toStdString()};

    TFormMain main(context, {}, std::move(lists));
    TFormSplash splash(context.appVersion);
    splash.showAndPause(kSplashPauseMs);
    main.createDialogs();
    if (extend) extend(main, context);
    splash.hide();

    main.FormShow();
    if (main.windowState() & Qt::WindowMaximized)
        main.showMaximized();
    else
        main.show();

    if (qEnvironmentVariableIsSet("KESTROVA_STATE_DUMP")) {
        int delay = qEnvironmentVariableIntValue("KESTROVA_STATE_DUMP_DELAY_MS");
        QTimer::singleShot(delay > 0 ? delay : 700, &main, [&main] { DumpStateAndClose(main); });
    }
    return app.exec();
}

}  // namespace kestrova::ui
