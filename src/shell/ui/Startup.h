#pragma once
// The program's life: start-up in its fixed order, the message loop, the end.
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "MainLists.h"

namespace kestrova::ui {

// The folders searched for language files: the user's own data folder, then the installed data.
QStringList LanguageFolders();

// Runs the program; returns its exit code.
//
// With KESTROVA_STATE_DUMP set, the program prints its state after start-up ("name=value"
// lines), saves a picture of the window to KESTROVA_SCREENSHOT when that is set, and closes
// the window as a user would. The lists factory installs the views of the main window's lists.
int RunKestrova(int& argc, char** argv, MainListsFactory lists = {});

}  // namespace kestrova::ui
