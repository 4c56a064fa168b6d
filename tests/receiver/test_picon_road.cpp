// The picon road of a send: the folder packed by the send's picon step, the archive put by FTP to
// the receiver stand-in and read back with Python's zipfile, then unpacked through busybox telnetd.
#include <gtest/gtest.h>

#include <algorithm>

#include "FtpPeer.h"
#include "FtpSend.h"
#include "FtpTestSupport.h"
#include "PiconTestSupport.h"
#include "Picons.h"
#include "TelnetClient.h"
#include "WebTelnetPeers.h"

namespace kestrova {
namespace {

using namespace test;
namespace fs = std::filesystem;

// Follows picons from the local folder to the unpack command: a callback packs them, SendFileSet
// uploads the archive after the set, and RunTelnet issues the commands that unpack and remove it.
// The tests call SendFileSet directly, so messages collect in an FtpReport that the packing step
// shares. The helper here moves them into the caller's vector and searches everything gathered so
// far, so a later search still finds messages taken earlier. The second test lets the packing fail
// and expects the set to be sent regardless.
bool Reported(FtpReport& report, std::string_view needle, std::vector<FtpMessage>& seen) {
    for (FtpMessage& m : report.take())
        seen.push_back(std::move(m));
    return std::any_of(seen.begin(), seen.end(),
                       [&](const FtpMessage& m) { return m.text.find(needle) != std::string::npos; });
}

TEST(PiconRoad, PackedSentAndUnpacked) {
    FtpPeer peer;
    TempDir data, picons;
    CopyFolder(FixturePath("v4"), data.path());
    // The length of 16 is given because the text contains zero bytes; without it the string would
    // end at the first one. The digit appended below gives each picture its own content, so a
    // mix-up in the archive would show.
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + "picture";
    WriteFile(picons.path() / "1_0_1_6DCA_437_1_C00000_0_0_0.png", png + "1");
    WriteFile(picons.path() / "4097_0_1_0_0_0_0_0_0_0.png", png + "2");
    fs::create_directories(picons.path() / "backup");
    // A picture in the backup folder must stay out of the archive, which is why exactly two
    // members are expected.
    WriteFile(picons.path() / "backup" / "old.png", "old");

    FtpSettings s = SettingsFor(peer);
    s.remotePathPicons = "/usr/share/picon/";
    SendRequest request;
    request.dir = data.str();
    request.piconUpload = true;
    request.piconFolder = picons.path();
    request.piconSettleMs = 10;
    FtpReport report;
    // Runs in the middle of SendFileSet and holds picons and report by reference, so both must
    // outlive the call. Packing errors land in the same report as those of the transfer.
    request.packPicons = [&] { PreparePiconsforUpload(picons.path(), report); };
    ASSERT_TRUE(SendFileSet(s, request, report).ok);

    EXPECT_EQ(peer.argsOf("RNTO").back(), "/tmp/picon.zip");  // stored under a temporary name first
    const auto members = ZipMembers(peer.local("/tmp/picon.zip"));
    // Stops the test before the indexes below could run past the end.
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0], std::make_pair(std::string("1_0_1_6DCA_437_1_C00000_0_0_0.png"), Hex(png + "1")));
    EXPECT_EQ(members[1], std::make_pair(std::string("4097_0_1_0_0_0_0_0_0_0.png"), Hex(png + "2")));
    // The local archive goes once it is sent.
    EXPECT_FALSE(fs::exists(picons.path() / "picon.zip"));

    TelnetPeer telnet;
    // The upload has been checked by now; only the telnet half is skipped when its server cannot
    // start.
    if (!telnet.started()) GTEST_SKIP() << telnet.failure();
    std::vector<std::string> lines;
    ScriptedUi ui;
    const TelnetParams params{"root", "dreambox", "", "~ >", s.remotePathPicons};
    TelnetLimits limits;
    limits.connectMs = 2000;
    limits.readMs = 3000;
    TelnetOutcome o = RunTelnet({"127.0.0.1", telnet.port()}, TelnetCommand::PiconUnzip, params, limits,
                                [&](ReceiverLine l) { lines.push_back(LineText(ui, l)); });
    EXPECT_TRUE(o.completed);
    const auto commands = telnet.commands();
    // With fewer than two commands, size() - 2 would wrap around to a huge index.
    ASSERT_GE(commands.size(), 2u);
    // The echo passes on unzip's exit code ($? in the shell), which gives the client a line to
    // tell success from failure. The target path is quoted for the shell, and the archive is
    // removed only after that.
    EXPECT_EQ(commands[commands.size() - 2],
              "unzip -qo /tmp/picon.zip -d '/usr/share/picon/'; echo \"unzip-status:$?\"");
    EXPECT_EQ(commands.back(), "rm /tmp/picon.zip");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Picons successfully extracted"), lines.end());
}

TEST(PiconRoad, AFailedPackIsReportedAndTheSendGoesOnWithoutAnArchive) {
    FtpPeer peer;
    TempDir data;
    CopyFolder(FixturePath("v4"), data.path());
    FtpSettings s = SettingsFor(peer);
    s.remotePathPicons = "/usr/share/picon/";
    SendRequest request;
    request.dir = data.str();
    request.piconUpload = true;
    // The folder does not exist, so the packing step is bound to fail.
    request.piconFolder = data.path() / "no-such-folder";
    FtpReport report;
    // Reads the folder from request when it is called, not when it is set up, so request has to
    // stay alive and unchanged until the send is over.
    request.packPicons = [&] { PreparePiconsforUpload(request.piconFolder, report); };
    // Picons are an extra: their failure goes into the report and leaves the result of the set's
    // transfer at ok.
    EXPECT_TRUE(SendFileSet(s, request, report).ok);
    std::vector<FtpMessage> seen;
    EXPECT_TRUE(Reported(report, "Exception: ", seen));
    const auto stored = peer.argsOf("STOR");
    EXPECT_EQ(std::count(stored.begin(), stored.end(), "/tmp/picon.zip"), 0);
}

}  // namespace
}  // namespace kestrova
