#pragma once
// The satellites.xml entries of the main window's Tools menu.

namespace kestrova::ui {

class TFormMain;

// Connects "Update satellites.xml ...", "Clear satellites.xml ..." and "Edit satellites.xml..." to
// their commands on the loaded set (their enable states follow the set's menu state).
void InstallSatellitesCommands(TFormMain& main);

}  // namespace kestrova::ui
