/*
 * Works out the folders for settings, user data and installed files from the standard locations
 * and the program's own place; it creates none of them.
 */
#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace kestrova {

QString UserConfigFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Kestrova");
}

QString UserDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Kestrova");
}

QString InstalledDataFolder() {
    // applicationDirPath needs the application object, so a call before it exists gets an empty
    // path.
    if (!QCoreApplication::instance()) return {};
    const QString exeDir = QCoreApplication::applicationDirPath();
    const QString shared = QDir::cleanPath(exeDir + QStringLiteral("/../share/kestrova"));
    if (QDir(shared).exists()) return shared;
    return exeDir;
}

}  // namespace kestrova
