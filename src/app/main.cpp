#include "EditingLists.h"
#include "ExchangeMenu.h"
#include "FtpCommands.h"
#include "SatellitesMenu.h"
#include "Startup.h"
#include "StreamCommandsUi.h"
#include "WebCommandsUi.h"

int main(int argc, char** argv) {
    return kestrova::ui::RunKestrova(argc, argv, &kestrova::ui::MakeEditingLists,
                                     [](kestrova::ui::TFormMain& main, kestrova::ui::ShellContext& context) {
                                         kestrova::ui::InstallFtpCommands(main, context);
                                         kestrova::ui::InstallWebCommands(main);
                                         kestrova::ui::InstallStreamCommands(main);
                                         // Tools: satellites.xml, imports and exports.
                                         kestrova::ui::InstallSatellitesCommands(main);
                                         kestrova::ui::InstallExchangeCommands(main);
                                     });
}
