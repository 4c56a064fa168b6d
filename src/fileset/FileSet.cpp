/*
 * Ties a set's version and lock mode to its file names and empties its loaded data.
 */
#include "FileSet.h"

#include "UiPort.h"

namespace kestrova {

// Version 2 has one lock file whatever BlackList says; for other versions the flag must be settled
// before the call.
std::string FileSet::lockFilename() const {
    if (SettingsVersion == 2) return "services.locked";
    return BlackList ? "blacklist" : "whitelist";
}

void FileSet::clearTables() {
    cdsSERV.clear();
    cdsTSID.clear();
    cdsFTV.clear();
    cdsFRD.clear();
    cdsFBQ.clear();
    cdsLock.clear();
    cdsAlt.clear();
    cdsPos.clear();
    tree.clear();
    unusedTransponders.clear();
    tvIndexLines.clear();
    radioIndexLines.clear();
}

void SetVersionDefaults(FileSet& set, int version, UiPort& ui) {
    if (version == 2) {
        set.SettingsVersion = 2;
        set.ServFilename = "services";
        set.EplTVFilename = "userbouquets.tv.epl";
        set.EplRDFilename = "userbouquets.radio.epl";
    } else if (version == 3 || version == 4) {
        set.SettingsVersion = version;
        set.ServFilename = "lamedb";
        set.EplTVFilename = "bouquets.tv";
        set.EplRDFilename = "bouquets.radio";
    }
    // ReadLockFile rewrites panel 4 only when it finds a whitelist, so the Blacklist text has to
    // be there first.
    if (version >= 2 && version <= 4) ui.setStatusPanel(4, ui.tr("Parental control") + ": Blacklist");
    ui.setStatusPanel(3, ui.tr("Settings-type") + ": " + std::to_string(set.SettingsVersion));
}

}  // namespace kestrova
