#pragma once
// The services list's details commands in the main window: "Show/Edit Details" (also Enter and the
// double click), "Copy & Edit this service", "Add a new service" and "Edit Transponder Data".
namespace kestrova::ui {

class TFormMain;
class TFormDetail;
class TFormTransponder;

struct DetailsDialogs {
    TFormDetail* detail = nullptr;
    TFormTransponder* transponder = nullptr;
};

// Makes both dialogs once with the window as parent, registers them for translation and binds the
// services list's entries to them. Nothing when the window has no editing lists.
DetailsDialogs InstallDetailsCommands(TFormMain& main);

}  // namespace kestrova::ui
