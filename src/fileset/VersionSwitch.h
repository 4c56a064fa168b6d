#pragma once
// Turning a loaded set from settings version 2 into version 4 or back: the tables stay, the next
// save writes the other version's files, and the receiver folders follow.
#include <string>

#include "Options.h"
#include "SetSession.h"
#include "UiPort.h"

namespace kestrova {

// Where a receiver of a settings version keeps the set's files.
struct ReceiverFolders {
    std::string PathServices;
    std::string PathUserBouquets;
    std::string PathSatellites;
};
// Version 2: "/var/tuxbox/config/enigma/" and "/var/etc/"; else "/etc/enigma2/" and "/etc/tuxbox/".
ReceiverFolders ReceiverFoldersFor(int settingsVersion);

struct VersionSwitch {
    bool switched = false;
    int version = 0;
    // For the rest of the run (not stored): the FTP send and the settings of the window use them.
    ReceiverFolders folders;
    // Width of the services list's channel-number column: 45 in version 2, 0 otherwise.
    int channelColumnWidth = 0;
};

// "Toggle between version 2 and 4 settings": 2 becomes 4 and 4 becomes 2 through SetVersionDefaults,
// the options' receiver folders follow (the version 2 index files name them), the set is marked
// changed and the box tells the new version. A version 3 set is left as it is (nothing switched).
VersionSwitch SwitchSettingsVersion(SetSession& session, FileSetOptions& options, UiPort& ui);

}  // namespace kestrova
