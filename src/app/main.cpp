#include "AlternativesCommands.h"
#include "CompareWindowCommands.h"
#include "DetailsCommands.h"
#include "EditingLists.h"
#include "ExchangeMenu.h"
#include "ExtrasCommands.h"
#include "FtpCommands.h"
#include "SatellitesMenu.h"
#include "ServiceEditCommands.h"
#include "Startup.h"
#include "StreamCommandsUi.h"
#include "WebCommandsUi.h"

int main(int argc, char** argv) {
    return kestrova::ui::RunKestrova(argc, argv, &kestrova::ui::MakeEditingLists,
                                     [](kestrova::ui::TFormMain& main, kestrova::ui::ShellContext& context) {
                                         auto* ftp = kestrova::ui::InstallFtpCommands(main, context);
                                         kestrova::ui::InstallWebCommands(main);
                                         kestrova::ui::InstallStreamCommands(main);
                                         // Alternatives, markers and entry names.
                                         kestrova::ui::InstallAlternativesCommands(main);
                                         kestrova::ui::InstallServiceEditCommands(main);
                                         kestrova::ui::InstallExtrasCommands(main, context);
                                         // Tools: satellites.xml, imports and exports.
                                         kestrova::ui::InstallSatellitesCommands(main);
                                         kestrova::ui::InstallExchangeCommands(main);
                                         // Details and compare.
                                         kestrova::ui::InstallDetailsCommands(main);
                                         kestrova::ui::InstallCompareCommands(main, ftp);
                                     });
}
