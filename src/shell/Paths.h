#pragma once
// Where the program keeps its files: the user's configuration and data folders, the installed data.
#include <QString>

namespace kestrova {

// The per-user configuration folder of the program, e.g. ~/.config/Kestrova.
QString UserConfigFolder();
// The per-user data folder of the program, e.g. ~/.local/share/Kestrova (own language files, data).
QString UserDataFolder();
// The data installed with the program (language files, release notes): <prefix>/share/kestrova beside
// the executable's bin folder when it exists, else the executable's own folder. Empty without an
// application object.
QString InstalledDataFolder();

}  // namespace kestrova
