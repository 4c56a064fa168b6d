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

    return app.exec();
}

}  // namespace kestrova::ui
