#include "EditingLists.h"
#include "InstallParts.h"
#include "Startup.h"

int main(int argc, char** argv) {
    return kestrova::ui::RunKestrova(argc, argv, &kestrova::ui::MakeEditingLists,
                                     &kestrova::ui::InstallParts);
}
