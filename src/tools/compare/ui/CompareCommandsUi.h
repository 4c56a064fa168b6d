#pragma once
// The two comparison commands of the Tools menu, each one call for the window's command table:
// "Compare loaded services with other services on disk..." and "Compare loaded services with
// services from Dreambox...". Both are for a loaded set; they show TFormCompareSet.
#include <string>

#include "TFormCompareSet.h"

namespace kestrova::ui {

// What the commands work on: the loaded set (as it is when the command runs), the window's port,
// configuration and change notifications, and the dialog's links (the shown bouquet, the settings
// store that keeps its place, its state for the run, the language).
struct CompareTargets {
    FileSet& set;
    UiPort& ui;
    const Config& config;
    EditorHooks& hooks;
    CompareDialogLinks links = {};
};

// fmCompareDiskClick: asks for a "services" or "lamedb" file, then compares with it. True when the
// dialog merged.
bool runCompareWithDisk(QWidget* parent, const CompareTargets& targets);
// The comparison with a file already chosen.
bool runCompareWithFile(QWidget* parent, const CompareTargets& targets, const std::string& path);
// fmCompareDBClick: fetches the receiver's set by FTP (ftp from the window's FTP commands, messages
// as the main window) into a temporary folder, compares, and removes the folder.
bool runCompareWithReceiver(QWidget* parent, const CompareTargets& targets, FtpContext& ftp);

}  // namespace kestrova::ui
