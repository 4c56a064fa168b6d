// Receiving a file-set from the receiver's FTP server: whole and in parts, versions 2, 3 and 4,
// the reopen, and the failures that must leave the data folder as it was.
#include <gtest/gtest.h>

#include <regex>

#include "FtpReceive.h"
#include "FtpTestSupport.h"

namespace kestrova {
namespace {

using namespace test;
namespace fs = std::filesystem;

// The bouquet files an index names in its FROM BOUQUET lines.
std::vector<std::string> QuotedBouquets(const fs::path& index) {
    std::vector<std::string> names;
    std::string content = ReadFile(index);
    std::regex re("FROM BOUQUET \"([^\"]+)\"");
    // The matches come in the order of the file, duplicates included, because the expected fetch
    // order is built from them. content and re are named variables since the iterator refers to
    // both while it runs.
    for (auto it = std::sregex_iterator(content.begin(), content.end(), re); it != std::sregex_iterator();
         ++it)
        names.push_back((*it)[1]);
    return names;
}

// The real version-4 set as a receiver holds it: satellites.xml in /etc/tuxbox/.
void PutRealSet(FtpPeer& peer) {
    PutTree(peer, RealSetPath(), "/etc/enigma2/");
    fs::rename(peer.local("/etc/enigma2/satellites.xml"), peer.local("/etc/tuxbox/satellites.xml"));
}

class FtpReceiveTest : public FtpSessionTest {};

TEST_F(FtpReceiveTest, RealVersion4SetIsReceivedInOrderAndOpened) {
    KESTROVA_REQUIRE_REAL_SET();
    peer = std::make_unique<FtpPeer>();
    PutRealSet(*peer);
    FtpContext ctx = context();
    // A known password, so that the checks at the end can search both logs for it.
    ctx.settings.password = "dreambox";

    ASSERT_TRUE(ReceiveButton(ctx, data.str())) << ui.logText();

    // The order matters: an index has to arrive before its bouquets, because their names are read
    // from it. The TV index and its bouquets come first, then the radio ones, and satellites.xml
    // is last.
    std::vector<std::string> expected{"/etc/enigma2/lamedb", "/etc/enigma2/whitelist",
                                      "/etc/enigma2/blacklist", "/etc/enigma2/bouquets.tv"};
    for (const auto& n : QuotedBouquets(RealSetPath() / "bouquets.tv"))
        expected.push_back("/etc/enigma2/" + n);
    expected.push_back("/etc/enigma2/bouquets.radio");
    for (const auto& n : QuotedBouquets(RealSetPath() / "bouquets.radio"))
        expected.push_back("/etc/enigma2/" + n);
    expected.push_back("/etc/tuxbox/satellites.xml");
    EXPECT_EQ(peer->argsOf("RETR"), expected);
    EXPECT_EQ(peer->argsOf("NLST"),
              (std::vector<std::string>{"/etc/enigma2/*", "/etc/enigma2/*", "/etc/tuxbox/*", "/share/*"}));

    // Every file arrived byte for byte, and nothing else is left in the data folder.
    EXPECT_EQ(Snapshot(data.path()), Snapshot(RealSetPath()));

    ASSERT_TRUE(session.loaded());
    EXPECT_EQ(session.set().SettingsVersion, 4);
    EXPECT_EQ(session.set().Dir, data.str());
    EXPECT_GT(session.set().cdsSERV.size(), 1000u);
    EXPECT_EQ(session.lastOpenErrors().total(), 0);
    EXPECT_TRUE(boxShown("Succesfully received the file-set from the Dreambox."));

    // Every step reached both logs; the password reached neither.
    EXPECT_TRUE(inFtpLog("Dreambox response: Login successful."));
    EXPECT_TRUE(inFtpLog("** Retrieving file \"/etc/enigma2/lamedb\" **"));
    EXPECT_TRUE(ui.logged("** Retrieving file \"/etc/enigma2/lamedb\" **"));
    EXPECT_TRUE(ui.logged("Files on Dreambox in /etc/enigma2/:"));
    EXPECT_TRUE(ui.logged("-  /etc/enigma2/lamedb"));
    // The names of a listing go to the run log only.
    EXPECT_FALSE(inFtpLog("-  /etc/enigma2/lamedb"));
    EXPECT_TRUE(inFtpLog("> PASS ********"));
    EXPECT_TRUE(ui.logged("< 230 Login successful."));
    EXPECT_EQ(ftpLogText().find("dreambox\n"), std::string::npos);
    EXPECT_FALSE(ui.logged("PASS dreambox"));
}

TEST_F(FtpReceiveTest, Version2SetWithSatellitesFromShareIsReceivedAndOpened) {
    peer = std::make_unique<FtpPeer>();
    PutTree(*peer, FixturePath("v2"), "/etc/enigma2/");
    // satellites.xml now lies in neither /etc/enigma2/ nor /etc/tuxbox/, so the receive has to go
    // on to /share/.
    fs::rename(peer->local("/etc/enigma2/satellites.xml"), peer->local("/share/satellites.xml"));
    FtpContext ctx = context();

    ASSERT_TRUE(ReceiveButton(ctx, data.str())) << ui.logText();
    // Version 2 has its own file names: services and services.locked in place of lamedb and the
    // two lists, and a .epl index for each kind of bouquet. The bouquets file comes ahead of both
    // indexes.
    EXPECT_EQ(
        peer->argsOf("RETR"),
        (std::vector<std::string>{"/etc/enigma2/services", "/etc/enigma2/services.locked",
                                  "/etc/enigma2/bouquets", "/etc/enigma2/userbouquets.tv.epl",
                                  "/etc/enigma2/userbouquet.ace00.tv", "/etc/enigma2/userbouquets.radio.epl",
                                  "/etc/enigma2/userbouquet.ace01.radio", "/share/satellites.xml"}));
    // The fixture has satellites.xml beside the other files, so equality also shows that it lands
    // in the data folder itself, whichever remote folder it came from.
    EXPECT_EQ(Snapshot(data.path()), Snapshot(FixturePath("v2")));
    ASSERT_TRUE(session.loaded());
    EXPECT_EQ(session.set().SettingsVersion, 2);
    EXPECT_EQ(session.set().ServFilename, "services");
}

TEST_F(FtpReceiveTest, Version3SetIsReceivedAndOpenedAsVersion3) {
    peer = std::make_unique<FtpPeer>();
    PutTree(*peer, FixturePath("v3"), "/etc/enigma2/");
    fs::rename(peer->local("/etc/enigma2/satellites.xml"), peer->local("/etc/tuxbox/satellites.xml"));
    FtpContext ctx = context();
    ASSERT_TRUE(ReceiveButton(ctx, data.str())) << ui.logText();
    EXPECT_EQ(Snapshot(data.path()), Snapshot(FixturePath("v3")));
    EXPECT_EQ(session.set().SettingsVersion, 3);
    EXPECT_EQ(session.lastOpenErrors().total(), 0);
}

TEST_F(FtpReceiveTest, ReplacedFilesGetTheBackupRuleAfterTheOverwriteQuestion) {
    peer = std::make_unique<FtpPeer>();
    PutTree(*peer, FixturePath("v4"), "/etc/enigma2/");
    CopyFolder(FixturePath("v4"), data.path());
    // Of the files in both places only lamedb differs, by one added line, which lets the test tell
    // the backup from the received file.
    WriteFile(data.path() / "lamedb", ReadFile(FixturePath("v4") / "lamedb") + "# older\n");
    std::string older = ReadFile(data.path() / "lamedb");

    FtpContext ctx = context();
    // The question comes before any contact: after No the peer has seen no command.
    ui.answers = {Answer::No};
    EXPECT_FALSE(ReceiveButton(ctx, data.str()));
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_NE(ui.questions[0].text.find("already contains one or more of the files"), std::string::npos);
    EXPECT_TRUE(peer->commands().empty());

    ui.answers = {Answer::Yes};
    ASSERT_TRUE(ReceiveButton(ctx, data.str())) << ui.logText();
    EXPECT_EQ(ReadFile(data.path() / "lamedb"), ReadFile(FixturePath("v4") / "lamedb"));
    // lamedb_org did not exist, so the old content goes there. bouquets.tv is the same on both
    // sides and is backed up all the same.
    EXPECT_EQ(ReadFile(data.path() / "lamedb_org"), older);
    EXPECT_TRUE(fs::exists(data.path() / "bouquets.tv_org"));
    // The v4 fixture's alternatives file is fetched with the TV bouquets.
    auto retr = peer->argsOf("RETR");
    EXPECT_NE(std::find(retr.begin(), retr.end(), "/etc/enigma2/alternatives.news.tv"), retr.end());
}

TEST_F(FtpReceiveTest, FailedBackupReplacesNothing) {
    peer = std::make_unique<FtpPeer>();
    PutTree(*peer, FixturePath("v4"), "/etc/enigma2/");
    CopyFolder(FixturePath("v3"), data.path());
    // With lamedb_org already taken, the backup rule goes on to lamedb_bak, which the next step
    // blocks with a folder that is not empty.
    WriteFile(data.path() / "lamedb_org", "first\n");
    // A folder where the backup must go makes it fail, also for root.
    fs::create_directories(data.path() / "lamedb_bak" / "inside");
    auto before = Snapshot(data.path());

    FtpContext ctx = context();
    ui.answers = {Answer::Yes};
    EXPECT_FALSE(ReceiveButton(ctx, data.str()));
    // Not const, because operator[] below adds an empty entry for a name that has vanished; a lost
    // file then shows up as a content mismatch instead of an exception.
    auto after = Snapshot(data.path());
    // Backups made before the failure are the only additions; no file was replaced.
    for (const auto& [name, content] : before)
        EXPECT_EQ(after[name], content) << name;
    for (const auto& [name, content] : after) {
        if (!before.count(name)) {
            EXPECT_TRUE(name.ends_with("_org") || name.ends_with("_bak")) << name;
        }
        EXPECT_FALSE(name.starts_with(".kestrova-tmp-")) << name;
    }
    EXPECT_TRUE(boxShown("There were errors retrieving the files from the Dreambox."));
}

TEST_F(FtpReceiveTest, DroppedConnectionChangesNothingInTheDataFolder) {
    FtpPeerOptions o;
    // The peer cuts the connection at this bouquet. lamedb and the TV index precede it in the
    // fetch order, so the receive breaks off after some files have already arrived.
    o.dropOn = "userbouquet.news.tv";
    peer = std::make_unique<FtpPeer>(o);
    PutTree(*peer, FixturePath("v4"), "/etc/enigma2/");
    // The data folder holds an older set, loaded.
    CopyFolder(FixturePath("v3"), data.path());
    ASSERT_TRUE(session.openFolder(data.str()));
    ASSERT_EQ(session.set().SettingsVersion, 3);
    auto before = Snapshot(data.path());
    // The loaded set is checked as well as the folder: a failed receive must not reopen or clear
    // what the session holds.
    size_t services = session.set().cdsSERV.size();

    FtpContext ctx = context();
    ui.answers = {Answer::Yes};
    EXPECT_FALSE(ReceiveButton(ctx, data.str()));
    // Proves that the receive failed through the drop and not earlier for some other reason.
    EXPECT_FALSE(peer->argsOf("DROPPED").empty());
    // Exact equality rules out even backup copies, so backups may be made only once every file has
    // arrived.
    EXPECT_EQ(Snapshot(data.path()), before);
    EXPECT_EQ(session.set().cdsSERV.size(), services);
    EXPECT_TRUE(inFtpLog("Error retrieving file \"userbouquet.news.tv\" from the Dreambox."));
    EXPECT_TRUE(boxShown("There were errors retrieving the files from the Dreambox."));
    EXPECT_FALSE(boxShown("Succesfully received"));
}

TEST_F(FtpReceiveTest, RefusedLoginAndNoServerChangeNothing) {
    FtpPeerOptions o;
    o.refuseLogin = true;
    peer = std::make_unique<FtpPeer>(o);
    PutTree(*peer, FixturePath("v4"), "/etc/enigma2/");
    FtpContext ctx = context();
    EXPECT_FALSE(ReceiveButton(ctx, data.str()));
    EXPECT_TRUE(inFtpLog("Could not login to Dreambox. Check username and password."));
    EXPECT_EQ(ui.runLog.rows().back().Severity, "Error");
    EXPECT_TRUE(ui.logged("Could not login to Dreambox."));
    EXPECT_FALSE(boxShown("Could not connect"));
    EXPECT_TRUE(peer->argsOf("RETR").empty());
    EXPECT_TRUE(FileNames(data.path()).empty());

    // Nothing listens: the fast download adds the connect box of a caller whose user sees no log.
    int port = peer->port();
    // The port is read before the peer goes away: it was open a moment ago, and with the peer gone
    // a connect to it finds no server.
    peer.reset();
    FtpSettings s;
    s.host = "127.0.0.1";
    s.port = std::to_string(port);
    FtpContext fast = context(s);
    // boxShown looks through the collected boxes, so those of the refused login are cleared first;
    // otherwise the second check could pass on an old box.
    ui.boxes.clear();
    EXPECT_FALSE(FastDownload(fast, data.str()));
    EXPECT_TRUE(boxShown("Could not connect to Dreambox. Check IP Address"));
    EXPECT_TRUE(boxShown("There were errors retrieving the files from the Dreambox."));
    EXPECT_TRUE(FileNames(data.path()).empty());
}

TEST_F(FtpReceiveTest, TlsWithPinnedAndWithUnknownCertificate) {
    TempDir certDir;
    auto cert = MakeSelfSignedCertificate(certDir.path());
    FtpPeerOptions o;
    o.tlsCert = cert.cert;
    o.tlsKey = cert.key;
    peer = std::make_unique<FtpPeer>(o);
    PutTree(*peer, FixturePath("v4"), "/etc/enigma2/");

    // No pin is set here, and the certificate is self-signed, so the connection is given up during
    // the TLS set-up. The empty USER list shows that no user name was sent.
    FtpSettings unknown = SettingsFor(*peer);
    unknown.tls = true;
    FtpContext refused = context(unknown);
    EXPECT_FALSE(ReceiveButton(refused, data.str()));
    EXPECT_TRUE(inFtpLog("Could not connect to Dreambox."));
    EXPECT_TRUE(peer->argsOf("USER").empty());
    EXPECT_TRUE(FileNames(data.path()).empty());

    FtpSettings pinned = unknown;
    // The copy keeps host, port and TLS and differs by the pin alone, so it is the matching
    // SHA-256 that lets the same certificate through.
    pinned.trust.pinnedSha256 = cert.sha256;
    FtpContext trusted = context(pinned);
    ASSERT_TRUE(ReceiveButton(trusted, data.str())) << ui.logText();
    EXPECT_EQ(session.set().SettingsVersion, 4);
    EXPECT_TRUE(fs::exists(data.path() / "userbouquet.news.tv"));
}

TEST_F(FtpReceiveTest, UntrustedCertificateIsOfferedToTheUserBeforeAnyLogin) {
    TempDir certDir;
    auto cert = MakeSelfSignedCertificate(certDir.path());
    FtpPeerOptions o;
    o.tlsCert = cert.cert;
    o.tlsKey = cert.key;
    peer = std::make_unique<FtpPeer>(o);
    PutTree(*peer, FixturePath("v4"), "/etc/enigma2/");
    FtpSettings s = SettingsFor(*peer);
    s.tls = true;

    std::vector<std::pair<std::string, bool>> asked;
    // The callback holds answer by reference, so the second half can change the reply without
    // building a new context.
    bool answer = false;
    FtpContext ctx = context(s);
    ctx.trustCertificate = [&](const std::string& sha256, bool replacesPin) {
        asked.emplace_back(sha256, replacesPin);
        return answer;
    };
    EXPECT_FALSE(FtpGetFiles(ctx, data.str(), false, std::nullopt, false));
    ASSERT_EQ(asked.size(), 1u);
    // The second value is false because no pin was stored, so there is none to replace. The
    // refusal leaves the pin empty and no login is tried.
    EXPECT_EQ(asked[0], std::make_pair(cert.sha256, false));
    EXPECT_TRUE(ctx.settings.trust.pinnedSha256.empty());
    EXPECT_TRUE(peer->argsOf("USER").empty());

    // A pin that no longer matches is offered as a replacement; trusted, the receive goes on.
    ctx.settings.trust.pinnedSha256 = std::string(64, '0');
    answer = true;
    ASSERT_TRUE(FtpGetFiles(ctx, data.str(), false, std::nullopt, false)) << ui.logText();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], std::make_pair(cert.sha256, true));
    // The accepted fingerprint is written back to the context, where the caller can read it. The
    // single USER command belongs to this receive, as the first one stopped before the login.
    EXPECT_EQ(ctx.settings.trust.pinnedSha256, cert.sha256);
    EXPECT_EQ(peer->argsOf("USER").size(), 1u);
    EXPECT_TRUE(fs::exists(data.path() / "lamedb"));
}

TEST_F(FtpReceiveTest, HostileNamesFromTheReceiverNeverBecomePaths) {
    peer = std::make_unique<FtpPeer>();
    PutTree(*peer, FixturePath("v4"), "/etc/enigma2/");
    // The file really exists where ../evil.tv and /etc/evil.tv point, so using either name as a
    // path would succeed and show up in the RETR list or the data folder.
    WriteFile(peer->local("/etc/evil.tv"), "#NAME evil\r\n");
    // Of the four names three hold a slash or a backslash and are skipped with one message each;
    // the fourth is plain and is fetched. userbouquet.news.tv is no longer named here, so it must
    // not arrive although the receiver still has it.
    WriteFile(peer->local("/etc/enigma2/bouquets.tv"),
              "#NAME User - bouquets (TV)\r\n"
              "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"../evil.tv\" ORDER BY bouquet\r\n"
              "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"/etc/evil.tv\" ORDER BY bouquet\r\n"
              "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"a\\b.tv\" ORDER BY bouquet\r\n"
              "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.favourites.tv\" ORDER BY bouquet\r\n");
    // An alternatives entry whose name is not plain.
    WriteFile(peer->local("/etc/enigma2/alternatives..tv"), "#NAME x\r\n");

    FtpContext ctx = context();
    ASSERT_TRUE(ReceiveButton(ctx, data.str())) << ui.logText();
    auto retr = peer->argsOf("RETR");
    for (const auto& r : retr) {
        EXPECT_EQ(r.find("evil"), std::string::npos) << r;
        EXPECT_EQ(r.find("alternatives..tv"), std::string::npos) << r;
    }
    EXPECT_EQ(ui.logCount("Invalid file name in bouquets.tv skipped:"), 3u);
    EXPECT_TRUE(inFtpLog("Invalid file name in bouquets.tv skipped:"));
    EXPECT_FALSE(fs::exists(data.path().parent_path() / "evil.tv"));
    EXPECT_TRUE(fs::exists(data.path() / "userbouquet.favourites.tv"));
    EXPECT_FALSE(fs::exists(data.path() / "userbouquet.news.tv"));
}

TEST_F(FtpReceiveTest, SelectiveReceiveOfSatellitesStillFetchesSettingsAndSwitchesTheVersion) {
    peer = std::make_unique<FtpPeer>();
    PutTree(*peer, FixturePath("v4"), "/etc/enigma2/");
    WriteFile(peer->local("/etc/enigma2/settings"), "config.ParentalControl.type=whitelist\n");
    fs::rename(peer->local("/etc/enigma2/satellites.xml"), peer->local("/etc/tuxbox/satellites.xml"));
    WriteFile(peer->local("/share/terrestrial.xml"), "<locations/>\n");
    // satellites.xml is in two folders and the copy in /etc/tuxbox/ wins; terrestrial.xml is in
    // /share/ alone and is fetched from there.
    WriteFile(peer->local("/share/satellites.xml"), "not this one\n");
    // Starts the session at version 2, so that the 3 expected later can only come from the
    // receive.
    SetVersionDefaults(session.set(), 2, ui);

    FtpContext ctx = context();
    ReceiveGroups only;
    // Only the last of the five groups is on. It covers satellites.xml and terrestrial.xml, and
    // the settings file is fetched with it.
    only = ReceiveGroups{false, false, false, false, true};
    ASSERT_TRUE(FtpGetFiles(ctx, data.str(), false, only, false)) << ui.logText();
    EXPECT_EQ(peer->argsOf("RETR"),
              (std::vector<std::string>{"/etc/enigma2/settings", "/etc/tuxbox/satellites.xml",
                                        "/share/terrestrial.xml"}));
    EXPECT_EQ(FileNames(data.path()),
              (std::vector<std::string>{"satellites.xml", "settings", "terrestrial.xml"}));
    EXPECT_EQ(session.set().SettingsVersion, 3);

    // A comparison's receive leaves the version alone.
    TempDir side;
    SetVersionDefaults(session.set(), 2, ui);
    ASSERT_TRUE(FtpGetFiles(ctx, side.str(), true, std::nullopt, true)) << ui.logText();
    EXPECT_EQ(session.set().SettingsVersion, 2);
    EXPECT_TRUE(fs::exists(side.path() / "lamedb"));

    // Abort in the selective dialog contacts nothing.
    size_t commands = peer->commands().size();
    ui.answers = {Answer::Yes};
    EXPECT_FALSE(ReceiveButton(ctx, data.str(), [] { return std::optional<ReceiveGroups>(); }));
    EXPECT_TRUE(inFtpLog("Aborting receive files on user request."));
    // The peer has already seen two receives, so the abort is checked by an unchanged number of
    // commands and not by an empty list.
    EXPECT_EQ(peer->commands().size(), commands);
}

TEST_F(FtpReceiveTest, MissingIndexOnTheReceiverUsesTheDataFoldersOwn) {
    peer = std::make_unique<FtpPeer>();
    PutTree(*peer, FixturePath("v4"), "/etc/enigma2/");
    // The receiver keeps the bouquets but loses the index that names them; the local copy of the
    // index supplies the names.
    fs::remove(peer->local("/etc/enigma2/bouquets.tv"));
    WriteFile(data.path() / "bouquets.tv", ReadFile(FixturePath("v4") / "bouquets.tv"));

    FtpContext ctx = context();
    ASSERT_TRUE(FtpGetFiles(ctx, data.str(), false, std::nullopt, false)) << ui.logText();
    EXPECT_TRUE(inFtpLog("File \"bouquets.tv\" not found on the Dreambox."));
    EXPECT_TRUE(fs::exists(data.path() / "userbouquet.news.tv"));
    EXPECT_TRUE(fs::exists(data.path() / "userbouquet.favourites.tv"));
    // The local index was only read, not replaced, so no backup of it is due.
    EXPECT_FALSE(fs::exists(data.path() / "bouquets.tv_org"));
}

TEST_F(FtpReceiveTest, ReceiverWithoutAServicesFile) {
    peer = std::make_unique<FtpPeer>();
    // An index alone is not enough: without services or lamedb, the receive ends before anything
    // is written to the data folder.
    WriteFile(peer->local("/etc/enigma2/bouquets.tv"), "#NAME x\r\n");
    FtpContext ctx = context();
    EXPECT_FALSE(FtpGetFiles(ctx, data.str(), false, std::nullopt, false));
    EXPECT_TRUE(
        inFtpLog("Neither a \"services\" nor a \"lamedb\" file was found in directory \"/etc/enigma2/\""));
    EXPECT_TRUE(inFtpLog("Check the dream path settings on the option panel"));
    EXPECT_TRUE(ui.logged("Neither a \"services\" nor a \"lamedb\" file"));
    EXPECT_FALSE(ui.logged("Check the dream path settings"));
    EXPECT_TRUE(FileNames(data.path()).empty());
    // A version-2 receiver without "bouquets" fails as well.
    fs::remove(peer->local("/etc/enigma2/bouquets.tv"));
    PutTree(*peer, FixturePath("v2"), "/etc/enigma2/");
    fs::remove(peer->local("/etc/enigma2/bouquets"));
    EXPECT_FALSE(FtpGetFiles(ctx, data.str(), false, std::nullopt, false));
    EXPECT_TRUE(inFtpLog("Error retrieving file \"bouquets\" from the Dreambox."));
    // services comes before bouquets in the fetch order, yet it does not stay in the data folder
    // either.
    EXPECT_TRUE(FileNames(data.path()).empty());
}

TEST_F(FtpReceiveTest, UnsavedChangesAreSettledBeforeAnythingIsFetched) {
    peer = std::make_unique<FtpPeer>();
    PutTree(*peer, FixturePath("v4"), "/etc/enigma2/");
    TempDir loaded;
    CopyFolder(FixturePath("v3"), loaded.path());
    ASSERT_TRUE(session.openFolder(loaded.str()));
    // Marks the loaded version 3 set as changed without editing it, which is enough to bring up
    // the question.
    session.markChanged();
    FtpContext ctx = context();
    ui.answers = {Answer::Cancel};
    EXPECT_FALSE(ReceiveButton(ctx, data.str()));
    EXPECT_TRUE(peer->commands().empty());
    EXPECT_TRUE(session.changed());

    // No: the changes are given up and the received set replaces the loaded one, without a second question.
    ui.questions.clear();
    ui.answers = {Answer::No};
    ASSERT_TRUE(ReceiveButton(ctx, data.str()));
    // The data folder is empty, so no overwrite question can come; a second question here would
    // mean that opening the received set asked about the changes again.
    EXPECT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(session.set().Dir, data.str());
    EXPECT_FALSE(session.changed());
}

TEST_F(FtpReceiveTest, LocalFolderChecks) {
    peer = std::make_unique<FtpPeer>();
    FtpContext ctx = context();
    // Each entry point has its own text for an empty folder name. As the texts differ, boxes
    // collected from earlier calls cannot satisfy a later check.
    EXPECT_FALSE(ReceiveButton(ctx, ""));
    EXPECT_TRUE(
        boxShown("You must select a local directory before you can transfer the files from the Dreambox"));
    EXPECT_FALSE(ReceiveButton(ctx, (data.path() / "none").string()));
    EXPECT_TRUE(boxShown("does not exist on your PC. Please first select a valid directory."));
    EXPECT_FALSE(FtpGetFiles(ctx, "", false, std::nullopt, false));
    EXPECT_TRUE(boxShown("Internal error: no directory for FTP Get specified."));
    EXPECT_FALSE(FastDownload(ctx, ""));
    EXPECT_TRUE(boxShown("There is no known last used directory"));
    EXPECT_TRUE(peer->commands().empty());
}

// A move that fails half way puts back what it already moved: the data folder holds its old set.
TEST_F(FtpReceiveTest, FailedMoveInPutsBackTheFilesAlreadyMoved) {
    peer = std::make_unique<FtpPeer>();
    PutTree(*peer, FixturePath("v4"), "/etc/enigma2/");
    CopyFolder(FixturePath("v4"), data.path());
    // Both files differ from the receiver's copies, so a file that was moved in and not put back
    // would show in the comparison.
    WriteFile(data.path() / "lamedb", "older lamedb\n");
    WriteFile(data.path() / "bouquets.tv", "older index\r\n");
    // A late file of the receive cannot be moved in: a folder of its name holds something.
    fs::remove(data.path() / "userbouquet.radio.radio");
    // A rename cannot put a file in place of a folder that is not empty, which makes this move
    // fail for any user.
    fs::create_directories(data.path() / "userbouquet.radio.radio" / "inside");
    auto before = Snapshot(data.path());

    FtpContext ctx = context();
    ui.answers = {Answer::Yes};
    EXPECT_FALSE(ReceiveButton(ctx, data.str()));
    auto after = Snapshot(data.path());
    for (const auto& [name, content] : before)
        EXPECT_TRUE(after[name] == content) << name;
    for (const auto& [name, content] : after) {
        if (!before.count(name)) {
            EXPECT_TRUE(name.ends_with("_org") || name.ends_with("_bak")) << name;
        }
    }
    EXPECT_TRUE(boxShown("There were errors retrieving the files from the Dreambox."));
}

}  // namespace
}  // namespace kestrova
