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

// Runs the program; returns its exit code. The lists factory installs the views of the main
// window's lists; `extend` adds the parts once the dialogs exist.
int RunKestrova(int& argc, char** argv, MainListsFactory lists = {}, const MainWindowExtension& extend = {});

}  // namespace kestrova::ui
