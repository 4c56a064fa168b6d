// Receive and send against the FTP server most receivers run, with its stock TLS settings: whole
// sets over and over, a send cut off mid-file, and a plain login that the server refuses.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "FtpReceive.h"
#include "FtpSend.h"
#include "FtpTestSupport.h"
#include "VsftpdPeer.h"

namespace kestrova {
namespace {

using namespace test;
namespace fs = std::filesystem;

// Runs receives and sends against a live vsftpd, with the outcome read straight from the server's
// folders on disk. SetUp starts a server for each test or skips the test, and tlsSettings() takes
// port and certificate fingerprint from it, so it can be called only once the server exists. Files
// planted in the server's folders are followed by adoptFiles() before a transfer begins. held()
// leaves temporary uploads out of a folder's snapshot, so they can be checked separately from the
// set.
class VsftpdTest : public FtpSessionTest {
  protected:
    void SetUp() override {
        // An empty reason means the server can run here. A skip in SetUp also skips the test body,
        // so the tests can use the server pointer without checking it.
        if (std::string why = VsftpdPeer::Unavailable(); !why.empty()) GTEST_SKIP() << why;
        server = std::make_unique<VsftpdPeer>();
    }
    FtpSettings tlsSettings() const {
        FtpSettings s;
        s.host = "127.0.0.1";
        s.port = std::to_string(server->port());
        s.user = VsftpdPeer::kUser;
        s.password = "any";
        s.tls = true;
        // The client is tied to this one certificate by its fingerprint, read from the running
        // server.
        s.trust.pinnedSha256 = server->sha256();
        s.timeouts.connectMs = 3000;
        s.timeouts.readMs = 5000;
        return s;
    }
    // The files of a receiver folder that are not temporary uploads.
    std::map<std::string, std::string> held(std::string_view folder) const {
        auto files = Snapshot(server->local(folder));
        // erase() returns the iterator after the removed entry, and the old one is invalid by
        // then. For this reason the loop advances in its body and not in its header.
        for (auto it = files.begin(); it != files.end();)
            it = IsUploadTempName(it->first) ? files.erase(it) : std::next(it);
        return files;
    }
    std::unique_ptr<VsftpdPeer> server;
};

TEST_F(VsftpdTest, RealSetIsReceivedAndSentOverTlsTenTimesByteForByte) {
    if (!fs::exists(RealSetPath() / "lamedb")) GTEST_SKIP() << "no real set";
    CopyFolder(RealSetPath(), server->local("/etc/enigma2/"));
    fs::rename(server->local("/etc/enigma2/satellites.xml"), server->local("/etc/tuxbox/satellites.xml"));
    server->adoptFiles();
    // The standard comes from the original folder, not from the server. Each round receives what
    // the round before has sent, so a change that creeps in anywhere shows up against it in later
    // rounds as well.
    auto original = Snapshot(RealSetPath());
    original.erase("satellites.xml");
    const std::string satellites = ReadFile(RealSetPath() / "satellites.xml");

    ReceiverActions actions;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        FtpContext ctx = context(tlsSettings());
        // The scripted answer is set anew for each round's receive.
        ui.answers = {Answer::Yes};
        ASSERT_TRUE(ReceiveButton(ctx, data.str())) << ui.logText();
        // The folder also keeps the backups of the round before.
        for (const auto& [name, content] : original)
            EXPECT_TRUE(ReadFile(data.path() / name) == content) << name;
        EXPECT_EQ(ReadFile(data.path() / "satellites.xml"), satellites);

        SendOptions o;
        o.cleanUp = true;
        ASSERT_TRUE(SendButton(ctx, data.str(), o, actions)) << ui.logText();
        auto sent = held("/etc/enigma2/");
        // A send puts the lock file of the set's mode; the other stays as the receiver held it.
        EXPECT_TRUE(sent == original);
        EXPECT_EQ(ReadFile(server->local("/etc/tuxbox/satellites.xml")), satellites);
        // held() has dropped temporary uploads, so the comparison above cannot see them. The
        // unfiltered count can: one leftover makes it larger than the original.
        EXPECT_EQ(Snapshot(server->local("/etc/enigma2/")).size(), original.size()) << "temporary files left";
    }
}

TEST_F(VsftpdTest, SendCutOffMidFileLeavesTheReceiversFileWhole) {
    WriteFile(server->local("/etc/enigma2/lamedb"), "eDVB services /4/\nold\n");
    server->adoptFiles();
    // Large enough that the server can be ended while it arrives.
    std::string big = "eDVB services /4/\n";
    // 48u << 20 is 50,331,648 bytes. The cutter strikes once more than 1u << 20, or 1,048,576
    // bytes, have arrived, so about 47 MiB are still to come at that point.
    big.append(48u << 20, 'x');
    WriteFile(data.path() / "lamedb", big);
    WriteFile(data.path() / "bouquets.tv", "#NAME User - bouquets (TV)\r\n");

    // Shared by both threads, hence atomic. It ends the cutter when the send finishes without a
    // cut; otherwise join() below would wait forever.
    std::atomic<bool> done{false};
    std::thread cutter([&] {
        while (!done) {
            std::error_code ec;
            for (auto& e : fs::directory_iterator(server->local("/etc/enigma2/"), ec)) {
                // Only the temporary name is watched, since the upload grows there while the real
                // lamedb stays untouched.
                if (IsUploadTempName(e.path().filename().string()) && e.file_size(ec) > (1u << 20)) {
                    server->kill();
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    FtpContext ctx = context(tlsSettings());
    ReceiverActions actions;
    const bool sent = SendButton(ctx, data.str(), SendOptions{}, actions);
    // Has to be set before join(), because the cutter may still be looping.
    done = true;
    cutter.join();
    EXPECT_FALSE(sent);
    EXPECT_TRUE(inFtpLog("Error sending file \"lamedb\" to the Dreambox.")) << ftpLogText();
    // The old content survives because the new file was arriving under another name and the rename
    // at the end did not happen.
    EXPECT_TRUE(ReadFile(server->local("/etc/enigma2/lamedb")) == "eDVB services /4/\nold\n");
}

TEST_F(VsftpdTest, PlainLoginRefusedForWantOfTlsPointsToTheTlsOption) {
    FtpSettings plain = tlsSettings();
    // Only this setting differs from the ones that work, so the refusal can be put down to the
    // missing TLS alone.
    plain.tls = false;
    FtpClient ftp(plain);
    // The client's own result is checked first, then the message that FtpGetFiles makes of it.
    EXPECT_EQ(ftp.connect(), FtpConnectResult::EncryptionRequired) << ftp.lastError();

    FtpContext ctx = context(plain);
    EXPECT_FALSE(FtpGetFiles(ctx, data.str(), false, std::nullopt, false));
    EXPECT_TRUE(inFtpLog("only accepts a connection over SSL/TLS")) << ftpLogText();
    // The server refuses at login, but the usual advice about username and password would send the
    // user the wrong way.
    EXPECT_FALSE(inFtpLog("Check username and password"));
}

}  // namespace
}  // namespace kestrova
