/*
 * Both commands end in CompareWithFile, which reads the other file into its own set and returns
 * the dialog's answer. The receiver command first fetches the files into a scratch folder, which
 * stays on disk until the dialog has closed because the call is made while the folder object is
 * still in scope.
 */
#include "CompareCommands.h"

#include <stdlib.h>

#include <optional>
#include <system_error>

#include "FtpReceive.h"

namespace kestrova {

namespace {

// A fresh folder of a unique name, removed with everything in it when the object goes.
class ScratchFolder {
  public:
    explicit ScratchFolder(std::filesystem::path root) {
        std::error_code ec;
        if (root.empty()) root = std::filesystem::temp_directory_path(ec);
        if (ec) return;
        std::string pattern = (root / "kestrova-compare-XXXXXX").string();
        // mkdtemp writes the unique name over the X's in the string itself. On failure path_ stays
        // empty, which the caller checks and the destructor takes as nothing to remove.
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        if (!path_) return;
        std::error_code ec;
        // The error code form is used so that a failed removal does not throw out of the
        // destructor.
        std::filesystem::remove_all(*path_, ec);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::optional<std::filesystem::path>& path() const { return path_; }

  private:
    std::optional<std::filesystem::path> path_;
};

}  // namespace

bool CompareWithFile(CompareContext& c, const std::string& path, CompareDialog& dialog) {
    OtherSet other;
    if (!ReadOtherServices(path, c.set, other, c.options, c.ui)) return false;
    return dialog.run(c.set.Dir, other);
}

bool CompareWithReceiver(CompareContext& c, FtpContext& ftp, CompareDialog& dialog) {
    UiPort& ui = c.ui;
    ScratchFolder folder(c.tempRoot);
    if (!folder.path()) {
        ui.logTr('e', "No temporary folder for the comparison could be made.");
        ui.message(BoxKind::Error, ui.tr("Error reading services file"));
        return false;
    }
    const std::filesystem::path& dir = *folder.path();
    ui.setToolbarEnabled(false);
    const bool fetched = FtpGetFiles(ftp, dir.string(), true, std::nullopt, true);
    ui.setToolbarEnabled(true);
    if (!fetched)
        ui.message(BoxKind::Error,
                   ui.tr("There were errors retrieving the files from the Dreambox.~Check the log for more "
                         "information."));
    std::error_code ec;
    const std::filesystem::path lamedb = dir / "lamedb";
    // "lamedb" wins when both files arrived. When neither did, the path names a missing "services"
    // and CompareWithFile reports the read error.
    const std::string file =
        (std::filesystem::is_regular_file(lamedb, ec) ? lamedb : dir / "services").string();
    return CompareWithFile(c, file, dialog);
}

}  // namespace kestrova
