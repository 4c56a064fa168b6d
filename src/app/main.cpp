#include "EditingLists.h"
#include "FtpCommands.h"
#include "Startup.h"

int main(int argc, char** argv) {
    return kestrova::ui::RunKestrova(argc, argv, &kestrova::ui::MakeEditingLists,
                                     [](kestrova::ui::TFormMain& main, kestrova::ui::ShellContext& context) {
                                         kestrova::ui::InstallFtpCommands(main, context);
                                     });
}
