#pragma once
// What the receive and send tests share: a session on a data folder, the FTP context for a peer,
// and snapshots of folders.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "FtpPeer.h"
#include "FtpTransfer.h"
#include "SetSession.h"
#include "TestSupport.h"

namespace kestrova::test {

inline FtpSettings SettingsFor(const FtpPeer& peer, std::string host = "127.0.0.1") {
    FtpSettings s;
    s.host = std::move(host);
    s.port = std::to_string(peer.port());
    s.user = "root";
    s.password = "dreambox";
    s.timeouts.connectMs = 2000;
    s.timeouts.readMs = 3000;
    return s;
}

// Every entry below a folder: relative path -> contents ("<dir>" for folders).
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& root) {
    std::map<std::string, std::string> out;
    for (auto& e : std::filesystem::recursive_directory_iterator(root)) {
        std::string rel = std::filesystem::relative(e.path(), root).string();
        out[rel] = e.is_directory() ? std::string("<dir>") : ReadFile(e.path());
    }
    return out;
}

// The names of the regular files directly in a folder.
inline std::vector<std::string> FileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class FtpSessionTest : public ::testing::Test {
  protected:
    FtpContext context(FtpSettings settings) {
        return FtpContext{std::move(settings), options, session, ui, ftpLog, TranslateWith(ui)};
    }
    FtpContext context() { return context(SettingsFor(*peer)); }
    // The FTP log as text, one line each.
    std::string ftpLogText() const {
        std::string s;
        for (const auto& l : ftpLog.lines())
            s += l.text + "\n";
        return s;
    }
    bool inFtpLog(std::string_view needle) const { return ftpLogText().find(needle) != std::string::npos; }
    bool boxShown(std::string_view needle) const {
        for (const auto& b : ui.boxes)
            if (b.text.find(needle) != std::string::npos) return true;
        return false;
    }

    ScriptedUi ui;
    FileSetOptions options;
    SessionHooks hooks;
    SetSession session{options, ui, hooks};
    FtpLog ftpLog;
    TempDir data;
    std::unique_ptr<FtpPeer> peer;
};

}  // namespace kestrova::test
