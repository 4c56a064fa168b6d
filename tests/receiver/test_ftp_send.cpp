// Sending the local file-set to the receiver's FTP server: the fixed order, what the clean-up
// removes and what it never removes, the version-2 "lamedb", unsaved changes, failures, the fast
// upload's closing and the picon upload.
#include <gtest/gtest.h>

#include "FtpReceive.h"
#include "FtpSend.h"
#include "FtpTestSupport.h"
#include "SafeWrite.h"

namespace kestrova {
namespace {

using namespace test;
namespace fs = std::filesystem;

struct RecordingActions : ReceiverActions {
    void reloadSettings() override { calls.push_back("reload"); }
    void reboot() override { calls.push_back("reboot"); }
    void runCustomCommand() override { calls.push_back("custom"); }
    void unpackPicons() override { calls.push_back("picons"); }
    std::vector<std::string> calls;
};

// The tests make their own peer instead of sharing one, because the server's options (refused
// login, refused listing, folder-only listing) are fixed when it is constructed.
class FtpSendTest : public FtpSessionTest {
  protected:
    // Copies a fixture set into the data folder and opens it.
    void load(std::string_view fixture) {
        CopyFolder(FixturePath(fixture), data.path());
        // An ASSERT leaves only the function it stands in. A failed load marks the test as failed,
        // but the test body runs on after the call.
        ASSERT_TRUE(session.openFolder(data.str())) << ui.logText();
    }
    // The file the receiver holds at a path equals the local one.
    void expectSent(std::string_view remote, std::string_view name) {
        // Existence comes first, so a file that was not sent is reported by its remote path and
        // not as a difference in content.
        ASSERT_TRUE(fs::exists(peer->local(remote))) << remote;
        EXPECT_EQ(ReadFile(peer->local(remote)), ReadFile(data.path() / std::string(name))) << remote;
    }
    // GoogleTest builds a new fixture for every test, so the list starts empty. Within one test it
    // grows over several sends until it is cleared.
    RecordingActions actions;
};

TEST_F(FtpSendTest, Version4SetIsSentInItsFixedOrderAndTheCleanUpSparesWhatTheIndexNames) {
    peer = std::make_unique<FtpPeer>();
    load("v4");
    // The index also names a bouquet that is missing here but lies on the receiver.
    WriteFile(
        data.path() / "bouquets.tv",
        ReadFile(data.path() / "bouquets.tv") +
            "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.missing.tv\" ORDER BY bouquet\r\n");
    // The planted names cover both sides of the clean-up rule. The two old bouquets and the old
    // alternative are not named by the local set and must go. userbouquet.missing.tv is named by
    // the index, while "tv_bak" and "txt" are not bouquet endings, so those three must stay.
    // bouquets.tv and lamedb are part of the set and get overwritten by the send itself.
    for (const char* old :
         {"userbouquet.old.tv", "alternatives.old.tv", "userbouquet.old.radio", "userbouquet.missing.tv",
          "userbouquet.old.tv_bak", "bouquets.tv", "userbouquet.note.txt", "lamedb"})
        WriteFile(peer->local(std::string("/etc/enigma2/") + old), "old\n");

    FtpContext ctx = context();
    SendOptions o;
    // The clean-up has to be asked for: with default options unused bouquets stay on the receiver,
    // as the version-2 test below shows.
    o.cleanUp = true;
    ASSERT_TRUE(SendButton(ctx, data.str(), o, actions)) << ui.logText();

    // RNTO is compared and not STOR, because an upload is stored under a temporary name and then
    // renamed; the argument of RNTO is the final path. The order is part of the expectation:
    // lamedb, the lock file, the TV index with its bouquets and alternatives, the radio index with
    // its bouquet, and last satellites.xml in its other folder.
    EXPECT_EQ(peer->argsOf("RNTO"),
              (std::vector<std::string>{
                  "/etc/enigma2/lamedb", "/etc/enigma2/blacklist", "/etc/enigma2/bouquets.tv",
                  "/etc/enigma2/userbouquet.favourites.tv", "/etc/enigma2/userbouquet.news.tv",
                  "/etc/enigma2/alternatives.news.tv", "/etc/enigma2/bouquets.radio",
                  "/etc/enigma2/userbouquet.radio.radio", "/etc/tuxbox/satellites.xml"}));
    for (const char* name :
         {"lamedb", "blacklist", "bouquets.tv", "userbouquet.favourites.tv", "userbouquet.news.tv",
          "alternatives.news.tv", "bouquets.radio", "userbouquet.radio.radio"})
        expectSent(std::string("/etc/enigma2/") + name, name);
    // This one is checked apart from the loop because it goes to /etc/tuxbox/ and not to
    // /etc/enigma2/.
    expectSent("/etc/tuxbox/satellites.xml", "satellites.xml");

    // The whole list is compared, so the test fails on one deletion too many as well as on one too
    // few, and on a changed order: radio bouquets, TV bouquets, then alternatives.
    EXPECT_EQ(peer->argsOf("DELE"), (std::vector<std::string>{"/etc/enigma2/userbouquet.old.radio",
                                                              "/etc/enigma2/userbouquet.old.tv",
                                                              "/etc/enigma2/alternatives.old.tv"}));
    EXPECT_TRUE(inFtpLog("Unused bouquet \"/etc/enigma2/userbouquet.old.tv\" removed from Dreambox."));
    EXPECT_TRUE(inFtpLog("Unused alternative \"/etc/enigma2/alternatives.old.tv\" removed from Dreambox."));
    // A bouquet that the index names but the folder lacks is only logged. The send goes on and
    // still returns true.
    EXPECT_TRUE(inFtpLog("File \"userbouquet.missing.tv\" not sent to the Dreambox. File does not exist."));
    for (const char* kept : {"userbouquet.missing.tv", "userbouquet.old.tv_bak", "userbouquet.note.txt"})
        EXPECT_TRUE(fs::exists(peer->local(std::string("/etc/enigma2/") + kept))) << kept;
    EXPECT_TRUE(inFtpLog("** Getting directory list /etc/enigma2/* **"));
    EXPECT_TRUE(ui.logged("The file-set was transferred successfully to the Dreambox."));
    // Without an automatic or quick action the button only tells the user what is left to do,
    // which is why no action may have been recorded.
    EXPECT_TRUE(
        boxShown("To activate the changes you must select \"Reload\" or \"Reboot settings in Dreambox\"!"));
    EXPECT_TRUE(actions.calls.empty());
}

TEST_F(FtpSendTest, RealSetReceivedFromOneReceiverIsSentWholeToAnother) {
    KESTROVA_REQUIRE_REAL_SET();
    // Two servers run side by side. The set goes from this one into the data folder and from there
    // to the peer, so the received files are themselves the input of the send.
    FtpPeer source;
    PutTree(source, RealSetPath(), "/etc/enigma2/");
    // The set's folder keeps satellites.xml next to the other files, but a receiver has it in
    // /etc/tuxbox/. The move gives the source the layout that the receive looks for.
    fs::rename(source.local("/etc/enigma2/satellites.xml"), source.local("/etc/tuxbox/satellites.xml"));
    FtpContext from = context(SettingsFor(source));
    ASSERT_TRUE(ReceiveButton(from, data.str())) << ui.logText();

    peer = std::make_unique<FtpPeer>();
    // These three names belong to no bouquet of the set; they account for the count of 3 in the
    // DELE check below.
    for (const char* old : {"userbouquet.gone.tv", "userbouquet.gone.radio", "alternatives.gone.radio"})
        WriteFile(peer->local(std::string("/etc/enigma2/") + old), "old\n");
    FtpContext to = context();
    SendOptions o;
    o.cleanUp = true;
    ASSERT_TRUE(SendButton(to, data.str(), o, actions)) << ui.logText();

    // The receiver now holds exactly the set: every file sent whole, the unnamed ones removed.
    auto sent = Snapshot(data.path());
    // The snapshot below covers /etc/enigma2/ alone, so satellites.xml has to leave the expected
    // side. It is compared on its own further down.
    sent.erase("satellites.xml");
    // One lock file goes: the one of the set's lock mode.
    ASSERT_EQ(session.set().lockFilename(), "blacklist");
    // Erasing by key does nothing when the set has no whitelist, so both kinds of set pass through
    // here.
    sent.erase("whitelist");
    auto held = Snapshot(peer->local("/etc/enigma2/"));
    std::vector<std::string> heldNames, sentNames;
    for (auto& [name, content] : held)
        heldNames.push_back(name);
    for (auto& [name, content] : sent)
        sentNames.push_back(name);
    // The names are compared first because a list of names makes a readable failure. The contents
    // follow as one bool, which keeps GoogleTest from printing whole files when they differ.
    EXPECT_EQ(heldNames, sentNames);
    EXPECT_TRUE(held == sent);
    expectSent("/etc/tuxbox/satellites.xml", "satellites.xml");
    EXPECT_EQ(peer->argsOf("DELE").size(), 3u);
    auto stor = peer->argsOf("RNTO");
    // Guards the fixed indexes below; reading stor[2] from a shorter list would be undefined.
    // Index 1, the lock file's place, is left unchecked.
    ASSERT_GE(stor.size(), 4u);
    EXPECT_EQ(stor[0], "/etc/enigma2/lamedb");
    EXPECT_EQ(stor[2], "/etc/enigma2/bouquets.tv");
    EXPECT_EQ(stor.back(), "/etc/tuxbox/satellites.xml");
}

TEST_F(FtpSendTest, Version2SendRemovesALamedbLeftOnTheReceiverWithoutTheCleanUp) {
    peer = std::make_unique<FtpPeer>();
    load("v2");
    WriteFile(peer->local("/etc/enigma2/lamedb"), "old\n");
    // The two leftovers separate two rules. With default options the clean-up is off, so this
    // bouquet has to stay, while the lamedb has to go all the same.
    WriteFile(peer->local("/etc/enigma2/userbouquet.old.tv"), "old\n");

    FtpContext ctx = context();
    ASSERT_TRUE(SendButton(ctx, data.str(), SendOptions{}, actions)) << ui.logText();
    // Version 2 keeps the same pattern under other names: services, its lock file, the bouquets
    // file, then the TV list with its bouquet, the radio list with its bouquet, and satellites.xml
    // last.
    EXPECT_EQ(
        peer->argsOf("RNTO"),
        (std::vector<std::string>{"/etc/enigma2/services", "/etc/enigma2/services.locked",
                                  "/etc/enigma2/bouquets", "/etc/enigma2/userbouquets.tv.epl",
                                  "/etc/enigma2/userbouquet.ace00.tv", "/etc/enigma2/userbouquets.radio.epl",
                                  "/etc/enigma2/userbouquet.ace01.radio", "/etc/tuxbox/satellites.xml"}));
    EXPECT_EQ(peer->argsOf("DELE"), std::vector<std::string>{"/etc/enigma2/lamedb"});
    // The file is looked for by a listing of its single path before it is deleted, so the log
    // holds a listing entry although no clean-up was asked for.
    EXPECT_TRUE(inFtpLog("** Getting directory list /etc/enigma2/lamedb **"));
    EXPECT_TRUE(inFtpLog("Unused lamedb file removed from Dreambox."));
    EXPECT_TRUE(fs::exists(peer->local("/etc/enigma2/userbouquet.old.tv")));
}

// Without a local bouquets.radio there is nothing that says which radio bouquets are in use, and
// taking that as "none" would wipe the receiver's radio bouquets. The decision is made per kind,
// so the TV bouquets are still cleaned up.
TEST_F(FtpSendTest, WithoutALocalIndexTheCleanUpDeletesNothingOfThatKind) {
    peer = std::make_unique<FtpPeer>();
    load("v4");
    fs::remove(data.path() / "bouquets.radio");
    // The two leftovers differ only in their ending. The one whose index is missing has to stay,
    // the other has to go.
    WriteFile(peer->local("/etc/enigma2/userbouquet.other.radio"), "x\n");
    WriteFile(peer->local("/etc/enigma2/userbouquet.other.tv"), "x\n");

    FtpContext ctx = context();
    SendOptions o;
    o.cleanUp = true;
    ASSERT_TRUE(SendButton(ctx, data.str(), o, actions)) << ui.logText();
    EXPECT_TRUE(inFtpLog("File \"bouquets.radio\" not sent to the Dreambox. File does not exist."));
    EXPECT_TRUE(fs::exists(peer->local("/etc/enigma2/userbouquet.other.radio")));
    EXPECT_EQ(peer->argsOf("DELE"), std::vector<std::string>{"/etc/enigma2/userbouquet.other.tv"});
}

// Goes through the answers Cancel, Yes and No on one session. The steps build on each other: the
// set is marked as changed once, and the flag has to survive the failed save and the send without
// saving.
TEST_F(FtpSendTest, UnsavedChanges) {
    peer = std::make_unique<FtpPeer>();
    load("v4");
    FtpContext ctx = context();

    session.markChanged();
    ui.answers = {Answer::Cancel};
    EXPECT_FALSE(SendButton(ctx, data.str(), SendOptions{}, actions));
    // Not even a login was sent, so the question comes before the connection is made.
    EXPECT_TRUE(peer->commands().empty());

    // Yes with a save that fails sends nothing.
    fs::rename(data.path() / "userbouquet.news.tv", data.path() / "news.keep");
    // A folder under the bouquet's name makes the save fail, because a file cannot be written over
    // it. The real file was moved aside first.
    fs::create_directory(data.path() / "userbouquet.news.tv");
    ui.answers = {Answer::Yes};
    EXPECT_FALSE(SendButton(ctx, data.str(), SendOptions{}, actions));
    EXPECT_TRUE(peer->commands().empty());
    EXPECT_TRUE(session.changed());
    // The folder has to go before the file is moved back, since a file cannot be renamed onto a
    // folder. The next step needs the complete set again.
    fs::remove(data.path() / "userbouquet.news.tv");
    fs::rename(data.path() / "news.keep", data.path() / "userbouquet.news.tv");

    // No sends the saved state on disk; the set stays changed.
    std::string onDisk = ReadFile(data.path() / "lamedb");
    ui.answers = {Answer::No};
    ASSERT_TRUE(SendButton(ctx, data.str(), SendOptions{}, actions)) << ui.logText();
    // The expected text was read before the send, so the receiver has to hold what was on disk at
    // the moment of answering No.
    EXPECT_EQ(ReadFile(peer->local("/etc/enigma2/lamedb")), onDisk);
    EXPECT_TRUE(session.changed());
}

TEST_F(FtpSendTest, FailedPutIsFatalAndSkipsTheCleanUp) {
    peer = std::make_unique<FtpPeer>();
    load("v4");
    // satellites.xml is the last file of the order, so its missing target folder makes the send
    // fail after the other files are already in place. That is the latest point at which a put can
    // stop the clean-up.
    fs::remove_all(peer->local("/etc/tuxbox"));
    WriteFile(peer->local("/etc/enigma2/userbouquet.old.tv"), "x\n");

    FtpContext ctx = context();
    SendOptions o;
    o.cleanUp = true;
    // Clean-up and quick are both requested, so the checks below show that the failure holds back
    // the one as well as the other.
    o.quick = true;
    EXPECT_FALSE(SendButton(ctx, data.str(), o, actions));
    EXPECT_TRUE(inFtpLog("Error sending file \"satellites.xml\" to the Dreambox."));
    // Only the failed upload's temporary file is removed.
    for (const std::string& removed : peer->argsOf("DELE"))
        EXPECT_TRUE(removed.starts_with("/etc/tuxbox/.kestrova-upload-")) << removed;
    EXPECT_TRUE(fs::exists(peer->local("/etc/enigma2/userbouquet.old.tv")));
    EXPECT_TRUE(boxShown("There were errors tranferring the files to the Dreambox."));
    EXPECT_TRUE(actions.calls.empty());
}

// Covers two ends before the first file: the server answers but refuses the login, and no server
// answers. The first is only logged, the second shows a box.
TEST_F(FtpSendTest, RefusedLoginAndNoServer) {
    FtpPeerOptions refusing;
    refusing.refuseLogin = true;
    peer = std::make_unique<FtpPeer>(refusing);
    load("v4");
    FtpContext ctx = context();
    EXPECT_FALSE(SendButton(ctx, data.str(), SendOptions{}, actions));
    EXPECT_TRUE(inFtpLog("Could not login to Dreambox. Check username and password."));
    // Login commands did reach the peer, so the check is for files put in place and not for an
    // empty command list.
    EXPECT_TRUE(peer->argsOf("RNTO").empty());
    EXPECT_TRUE(ui.boxes.empty());

    // The port is read before the peer is destroyed. Afterwards it is a port whose server has just
    // gone, which gives a failed connection without depending on a fixed number.
    int port = peer->port();
    peer.reset();
    FtpSettings none;
    none.host = "127.0.0.1";
    none.port = std::to_string(port);
    FtpContext gone = context(none);
    SendOptions o;
    EXPECT_FALSE(FastUpload(gone, data.str(), o, actions));
    EXPECT_TRUE(boxShown("Could not connect to Dreambox. Check IP Address"));
    // A missing connection gets its own message; the general box about transfer errors must not
    // come on top of it.
    EXPECT_FALSE(boxShown("There were errors tranferring"));
}

// No set is opened in this test, and its steps share one folder that is first empty, then a
// version-2 set, then robbed of one file after the other. Their order therefore matters.
TEST_F(FtpSendTest, LocalChecksContactNothing) {
    peer = std::make_unique<FtpPeer>();
    FtpContext ctx = context();
    // The fast upload insists on a loaded set. SendButton does not and goes by the folder it is
    // given, which is why the checks below use it.
    EXPECT_FALSE(FastUpload(ctx, data.str(), SendOptions{}, actions));
    EXPECT_TRUE(boxShown("There is no file-set loaded to upload to the Dreambox."));
    EXPECT_FALSE(SendButton(ctx, "", SendOptions{}, actions));
    EXPECT_TRUE(boxShown("You must select a local directory before you can transfer the files from your PC"));
    // Nothing loaded: the version follows the folder; a version-2 folder without "bouquets" is refused.
    CopyFolder(FixturePath("v2"), data.path());
    fs::remove(data.path() / "bouquets");
    EXPECT_FALSE(SendButton(ctx, data.str(), SendOptions{}, actions));
    EXPECT_TRUE(boxShown("contains no \"bouquets\" file."));
    EXPECT_TRUE(ui.logged("contains no \"bouquets\" file."));
    // Both files are missing from here on, and the message about "services or lamedb" is now the
    // one expected.
    fs::remove(data.path() / "services");
    EXPECT_FALSE(SendButton(ctx, data.str(), SendOptions{}, actions));
    EXPECT_TRUE(boxShown("contains no \"services or lamedb\" file."));
    // Looks back over all the calls above: not one of them sent a command to the server.
    EXPECT_TRUE(peer->commands().empty());
}

// Three sends use the same session, action list and box list. The case that expects no action
// therefore comes first, and both lists are cleared before the case that counts them exactly.
TEST_F(FtpSendTest, FastUploadRunsItsQuickActionAndSaysSo) {
    peer = std::make_unique<FtpPeer>();
    load("v4");
    FtpContext ctx = context();

    SendOptions nothing;
    nothing.quickAction = QuickAction::Nothing;
    ASSERT_TRUE(FastUpload(ctx, data.str(), nothing, actions));
    EXPECT_TRUE(
        boxShown("The file-set was transferred successfully to the Dreambox but NO further reload or "
                 "reboot command was issued (as is configured on the options panel)."));
    EXPECT_TRUE(actions.calls.empty());

    SendOptions custom;
    custom.quickAction = QuickAction::CustomCommand;
    // The command text is needed for the closing box only; runCustomCommand() takes no argument,
    // so the recorder notes just the word "custom".
    custom.userTelnetCmd = "init 4";
    ASSERT_TRUE(FastUpload(ctx, data.str(), custom, actions));
    EXPECT_TRUE(boxShown("successfully to the Dreambox and custom command \"init 4\" is issued"));
    EXPECT_EQ(actions.calls, std::vector<std::string>{"custom"});

    // Reload as the quick action and the auto reload ticked: two reloads and no closing box.
    actions.calls.clear();
    // The boxes of the first two sends would otherwise still be there and the check for an empty
    // list would fail.
    ui.boxes.clear();
    SendOptions reload;
    reload.quickAction = QuickAction::Reload;
    // The two settings are independent and do not cancel each other out: one reload comes from the
    // quick action, the other from this flag.
    reload.autoReload = true;
    ASSERT_TRUE(FastUpload(ctx, data.str(), reload, actions));
    EXPECT_EQ(actions.calls, (std::vector<std::string>{"reload", "reload"}));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(FtpSendTest, PiconsAreZippedUploadedAndUnpacked) {
    peer = std::make_unique<FtpPeer>();
    load("v4");
    TempDir picons;
    FtpSettings s = SettingsFor(*peer);
    // This is the folder the pictures are meant for on the receiver. The archive does not go there
    // but to /tmp/picon.zip, as the checks below show.
    s.remotePathPicons = "/media/usb/picons/";
    FtpContext ctx = context(s);
    SendOptions o;
    o.piconUpload = true;
    o.piconFolder = picons.path();
    // The send calls this function and then expects picon.zip in piconFolder. Any bytes will do,
    // because only the transport is tested here; packing has its own tests. It holds picons by
    // reference, so the folder must outlive the send.
    o.packPicons = [&] { WriteFile(picons.path() / "picon.zip", "PK zip bytes"); };
    ASSERT_TRUE(SendButton(ctx, data.str(), o, actions)) << ui.logText();
    // The archive comes after the whole set, satellites.xml included.
    EXPECT_EQ(peer->argsOf("RNTO").back(), "/tmp/picon.zip");
    EXPECT_EQ(ReadFile(peer->local("/tmp/picon.zip")), "PK zip bytes");
    // The archive is a by-product of the send and is removed from the user's picon folder once
    // uploaded.
    EXPECT_FALSE(fs::exists(picons.path() / "picon.zip"));
    EXPECT_TRUE(inFtpLog("Compressing Picons"));
    EXPECT_EQ(actions.calls, std::vector<std::string>{"picons"});
}

TEST_F(FtpSendTest, HostileNamesInTheLocalIndexAreNotSent) {
    peer = std::make_unique<FtpPeer>();
    load("v4");
    // The index names one file above the data folder and one proper bouquet. The first must be
    // skipped without making the whole send fail.
    WriteFile(data.path() / "bouquets.tv",
              "#NAME User - bouquets (TV)\r\n"
              "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"../outside.tv\" ORDER BY bouquet\r\n"
              "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.news.tv\" ORDER BY bouquet\r\n");
    // The file really exists where "../outside.tv" leads. Without it the name could be passed over
    // as a missing file, and the test would not show that the name itself is refused.
    WriteFile(data.path().parent_path() / "outside.tv", "#NAME outside\r\n");
    FtpContext ctx = context();
    ASSERT_TRUE(SendButton(ctx, data.str(), SendOptions{}, actions)) << ui.logText();
    for (const auto& stor : peer->argsOf("RNTO"))
        EXPECT_EQ(stor.find("outside"), std::string::npos) << stor;
    EXPECT_TRUE(ui.logged("Invalid file name in bouquets.tv skipped:"));
    // It lies beside the data folder and not in it, so it is removed by hand.
    fs::remove(data.path().parent_path() / "outside.tv");
}

// Servers whose NLST takes only a folder: the clean-up still removes only the unnamed bouquets,
// and the set sent can be received back.
TEST_F(FtpSendTest, CleanUpOverAFolderOnlyListingRemovesOnlyWhatItMay) {
    FtpPeerOptions folderOnly;
    folderOnly.nlstFolderOnly = true;
    peer = std::make_unique<FtpPeer>(folderOnly);
    load("v4");
    // A folder listing returns everything, so the planted names include set files (bouquets.tv and
    // userbouquet.favourites.tv) and near misses. The choice of what to delete has to be made on
    // the names received, not by the server's pattern.
    for (const char* old : {"userbouquet.old.tv", "alternatives.old.tv", "userbouquet.old.tv_bak",
                            "bouquets.tv", "userbouquet.note.txt", "userbouquet.favourites.tv"})
        WriteFile(peer->local(std::string("/etc/enigma2/") + old), "old\n");

    FtpContext ctx = context();
    SendOptions o;
    o.cleanUp = true;
    ASSERT_TRUE(SendButton(ctx, data.str(), o, actions)) << ui.logText();
    // The pattern is tried first; when it gives nothing usable, the bare folder is asked for. Both
    // requests are expected, in this order.
    EXPECT_EQ(peer->argsOf("NLST"), (std::vector<std::string>{"/etc/enigma2/*", "/etc/enigma2"}));
    auto removed = peer->argsOf("DELE");
    // Sorted because this test is about which files go; the order of removal is fixed in the
    // version-4 test above.
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{"/etc/enigma2/alternatives.old.tv",
                                                 "/etc/enigma2/userbouquet.old.tv"}));
    for (const char* kept : {"userbouquet.old.tv_bak", "userbouquet.note.txt"})
        EXPECT_TRUE(fs::exists(peer->local(std::string("/etc/enigma2/") + kept))) << kept;
    expectSent("/etc/enigma2/userbouquet.favourites.tv", "userbouquet.favourites.tv");

    TempDir back;
    // Receives from the same server into a fresh folder, so the receiving side has to cope with
    // the folder-only listing too.
    EXPECT_TRUE(FtpGetFiles(ctx, back.str(), false, std::nullopt, true)) << ui.logText();
    EXPECT_EQ(ReadFile(back.path() / "lamedb"), ReadFile(data.path() / "lamedb"));
}

TEST_F(FtpSendTest, RefusedListingBeforeTheCleanUpIsReportedAndNothingIsRemoved) {
    FtpPeerOptions refusing;
    refusing.refuseNlst = true;
    peer = std::make_unique<FtpPeer>(refusing);
    load("v4");
    WriteFile(peer->local("/etc/enigma2/userbouquet.old.tv"), "old\n");
    FtpContext ctx = context();
    SendOptions o;
    o.cleanUp = true;
    // The files are in place before the clean-up starts, so a refused listing is no failed send:
    // the result stays true and the log carries the warning.
    ASSERT_TRUE(SendButton(ctx, data.str(), o, actions)) << ui.logText();
    EXPECT_TRUE(
        inFtpLog("Could not retrieve the file list of \"/etc/enigma2/\" from the Dreambox. Unused bouquets "
                 "are not removed."))
        << ftpLogText();
    // Without a listing the receiver's bouquets are unknown, so nothing may be deleted, not even
    // the planted one that is unused.
    EXPECT_TRUE(peer->argsOf("DELE").empty());
    EXPECT_TRUE(fs::exists(peer->local("/etc/enigma2/userbouquet.old.tv")));
}

}  // namespace
}  // namespace kestrova
