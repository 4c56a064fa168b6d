/*
 * Starts the program by passing the command line to RunKestrova along with two callables:
 * MakeEditingLists, and a lambda that installs window parts on the form it is given. What
 * RunKestrova returns becomes the exit code of the process.
 */
#include "EditingLists.h"
#include "FtpCommands.h"
#include "IptvPiconCommands.h"
#include "ListHints.h"
#include "PeripheryCommands.h"
#include "Startup.h"
#include "StreamCommandsUi.h"
#include "VideoHintUi.h"
#include "WebCommandsUi.h"

int main(int argc, char** argv) {
    return kestrova::ui::RunKestrova(argc, argv, &kestrova::ui::MakeEditingLists,
                                     [](kestrova::ui::TFormMain& main, kestrova::ui::ShellContext& context) {
                                         // The lambda captures nothing: form and shell context
                                         // reach it as parameters, so nothing here depends on
                                         // locals of main.
                                         kestrova::ui::InstallFtpCommands(main, context);
                                         kestrova::ui::InstallWebCommands(main);
                                         kestrova::ui::InstallStreamCommands(main);
                                         // IPTV, picons and the periphery tools.
                                         kestrova::ui::InstallIptvPiconCommands(main);
                                         kestrova::ui::InstallPeripheryCommands(main);
                                         kestrova::ui::InstallListHints(main);
                                         kestrova::ui::InstallVideoPanelHint(main);
                                     });
}
