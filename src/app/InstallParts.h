#pragma once
// Every part of the program's window, installed in the order the program makes them. The program and
// the end-to-end driver of its start-up share it, so the driver starts exactly what users start.
namespace kestrova::ui {

class TFormMain;
struct ShellContext;

void InstallParts(TFormMain& main, ShellContext& context);

}  // namespace kestrova::ui
