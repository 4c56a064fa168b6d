/*
 * Installs the window's parts on one form, in a fixed sequence of calls. Two steps depend on each
 * other: the FTP install returns a pointer that the compare install takes as an argument. The
 * shell context goes to the FTP and extras steps alone; the other steps get just the form.
 */
#include "InstallParts.h"

#include "AlternativesCommands.h"
#include "CompareWindowCommands.h"
#include "DetailsCommands.h"
#include "EditingLists.h"
#include "ExchangeMenu.h"
#include "ExtrasCommands.h"
#include "FtpCommands.h"
#include "IptvPiconCommands.h"
#include "ListHints.h"
#include "PeripheryCommands.h"
#include "SatellitesMenu.h"
#include "ServiceEditCommands.h"
#include "StatusBarHints.h"
#include "StreamCommandsUi.h"
#include "TFormMain.h"
#include "VideoHintUi.h"
#include "WebCommandsUi.h"
#include "WebPinOptions.h"

namespace kestrova::ui {

void InstallParts(TFormMain& main, ShellContext& context) {
    auto* ftp = InstallFtpCommands(main, context);
    InstallWebCommands(main);
    InstallWebPinOptions(main);
    InstallStreamCommands(main);
    // Alternatives, markers and entry names.
    InstallAlternativesCommands(main);
    InstallServiceEditCommands(main);
    InstallExtrasCommands(main, context);
    // Tools: satellites.xml, imports and exports.
    InstallSatellitesCommands(main);
    InstallExchangeCommands(main);
    // Details and compare.
    InstallDetailsCommands(main);
    // Takes the pointer the FTP step returned, so this call has to stay somewhere after that one.
    InstallCompareCommands(main, ftp);
    // IPTV, picons and the periphery tools.
    InstallIptvPiconCommands(main);
    InstallPeripheryCommands(main);
    InstallListHints(main);
    InstallVideoPanelHint(main);
    InstallStatusBarHints(main);
}

}  // namespace kestrova::ui
