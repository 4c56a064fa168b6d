// The program's start-up exactly as src/app/main.cpp makes it, reporting its state when it is up.
#include "EditingLists.h"
#include "InstallParts.h"
#include "Startup.h"
#include "e2e_state_dump.h"

int main(int argc, char** argv) {
    using namespace kestrova::ui;
    return RunKestrova(argc, argv, &MakeEditingLists, [](TFormMain& main, ShellContext& context) {
        InstallParts(main, context);
        test::ScheduleStateDump(main);
    });
}
