#pragma once
// The Tools menu's two comparison commands in the main window.
namespace kestrova::ui {

class FtpCommands;
class TFormMain;

// Binds "Compare loaded services with other services on disk..." and "... from Dreambox..." (the
// latter fetches through `ftp`, as one of its commands). Nothing when the window has no editing
// lists.
void InstallCompareCommands(TFormMain& main, FtpCommands* ftp);

}  // namespace kestrova::ui
