/*
 * Flips a loaded set between settings versions 2 and 4 and returns the values that depend on the
 * version. The result is first filled for the version as it stands, so a refused switch still
 * describes the set, and filled again once SetVersionDefaults has run.
 */
#include "VersionSwitch.h"

namespace kestrova {

ReceiverFolders ReceiverFoldersFor(int settingsVersion) {
    if (settingsVersion == 2)
        return {"/var/tuxbox/config/enigma/", "/var/tuxbox/config/enigma/", "/var/etc/"};
    return {"/etc/enigma2/", "/etc/enigma2/", "/etc/tuxbox/"};
}

VersionSwitch SwitchSettingsVersion(SetSession& session, FileSetOptions& options, UiPort& ui) {
    FileSet& set = session.set();
    VersionSwitch result;
    result.version = set.SettingsVersion;
    result.folders = ReceiverFoldersFor(set.SettingsVersion);
    result.channelColumnWidth = set.SettingsVersion == 2 ? 45 : 0;
    // Version 3 has no counterpart to switch to.
    if (set.SettingsVersion != 2 && set.SettingsVersion != 4) return result;

    // Only 2 and 4 get this far, so "not 2" means 4 here: 2 gives 4, 4 gives 2.
    SetVersionDefaults(set, set.SettingsVersion == 2 ? 4 : 2, ui);
    result.switched = true;
    // Read back from the set, so folders, column width and message all follow the version it now
    // holds.
    result.version = set.SettingsVersion;
    result.folders = ReceiverFoldersFor(result.version);
    result.channelColumnWidth = result.version == 2 ? 45 : 0;
    // The satellites folder is not copied to the options; callers get it from the result alone.
    options.PathServices = result.folders.PathServices;
    options.PathUserBouquets = result.folders.PathUserBouquets;
    // Comes after the early return, so a refused switch does not mark the session changed.
    session.markChanged();
    ui.message(
        BoxKind::Info,
        ui.tr("The version of the settings set is now changed to %.~~This means that the next time you "
              "save this settings set it will be saved in that format.~Be aware: a version 4 set will NOT "
              "work for a Dreambox that expects a version 2 set.~And a version 2 set not on a receiver "
              "that expects version 4 (Enigma2).~~You can always see which version is selected at the "
              "bottom statusbar on the main screen of Kestrova!",
              {std::to_string(result.version)}));
    return result;
}

}  // namespace kestrova
