#pragma once
// The program's life: start-up in its fixed order, the message loop, the end.
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "MainLists.h"

namespace kestrova::ui {

class TFormMain;
struct ShellContext;

// What the program adds to the main window once its dialogs exist (the receiver link's commands).
using MainWindowExtension = std::function<void(TFormMain&, ShellContext&)>;

// The folders searched for language files: the user's own data folder, then the installed data.
QStringList LanguageFolders();

// Runs the program; returns its exit code.
//
// With KESTROVA_STATE_DUMP set, the program prints its state after start-up ("name=value"
// lines), saves a picture of the window to KESTROVA_SCREENSHOT when that is set, and closes
// the window as a user would; it waits while the window's "kestrovaTestBusy" property is true
// (a check that drives a command at start-up). The lists
// factory installs the views of the main window's lists.
int RunKestrova(int& argc, char** argv, MainListsFactory lists = {}, const MainWindowExtension& extend = {});

}  // namespace kestrova::ui
