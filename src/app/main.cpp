#include "CompareWindowCommands.h"
#include "DetailsCommands.h"
#include "EditingLists.h"
#include "FtpCommands.h"
#include "Startup.h"
#include "StreamCommandsUi.h"
#include "WebCommandsUi.h"

int main(int argc, char** argv) {
    return kestrova::ui::RunKestrova(argc, argv, &kestrova::ui::MakeEditingLists,
                                     [](kestrova::ui::TFormMain& main, kestrova::ui::ShellContext& context) {
                                         auto* ftp = kestrova::ui::InstallFtpCommands(main, context);
                                         kestrova::ui::InstallWebCommands(main);
                                         kestrova::ui::InstallStreamCommands(main);
                                         // Details and compare.
                                         kestrova::ui::InstallDetailsCommands(main);
                                         kestrova::ui::InstallCompareCommands(main, ftp);
                                     });
}
