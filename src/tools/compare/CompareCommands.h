#pragma once
// The two comparison commands of the Tools menu as core operations: with a services file on disk,
// and with the receiver's set, fetched into a unique temporary folder that is always removed.
// Nothing of the loaded set changes unless the dialog merges.
#include <filesystem>
#include <string>

#include "CompareSets.h"
#include "EditorHooks.h"
#include "FtpTransfer.h"
#include "ShownBouquet.h"

namespace kestrova {

// The comparison dialog: shows the differences with the other set and merges on request.
class CompareDialog {
  public:
    virtual ~CompareDialog() = default;
    // activeDir and other.file are the two labels; true when the dialog ended with a merge.
    virtual bool run(const std::string& activeDir, const OtherSet& other) = 0;
};

struct CompareContext {
    FileSet& set;
    const FileSetOptions& options;
    UiPort& ui;
    // Where the receiver's set is fetched into a fresh folder; empty: the system's temporary folder.
    std::filesystem::path tempRoot = {};
};

// Compares with the services file at path: reads it into a set of its own (a refused or unreadable
// file gets its boxes and ends the command) and shows the dialog. True when it merged.
bool CompareWithFile(CompareContext& c, const std::string& path, CompareDialog& dialog);

// Compares with the receiver's services file ("lamedb", else "services"), fetched silently by FTP
// in compare mode. A failed fetch gets its error box and the command goes on with what arrived.
bool CompareWithReceiver(CompareContext& c, FtpContext& ftp, CompareDialog& dialog);

}  // namespace kestrova
