// The program's start-up exactly as src/app/main.cpp makes it, reporting its state when it is up.
#include "EditingLists.h"
#include "FtpCommands.h"
#include "Startup.h"
#include "StreamCommandsUi.h"
#include "WebCommandsUi.h"
#include "e2e_state_dump.h"

int main(int argc, char** argv) {
    using namespace kestrova::ui;
    return RunKestrova(argc, argv, &MakeEditingLists, [](TFormMain& main, ShellContext& context) {
        InstallFtpCommands(main, context);
        InstallWebCommands(main);
        InstallStreamCommands(main);
        test::ScheduleStateDump(main);
    });
}
