// The FTP client against the receiver's FTP server: the operations the receiver link relies on,
// in every connection mode, with the failures told apart and the password never traced.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <algorithm>

#include "FtpClient.h"
#include "FtpPeer.h"

namespace kestrova {
namespace {

using test::FtpPeer;
using test::FtpPeerOptions;
using test::ReadFile;
using test::WriteFile;

// Settings for the peer's root login with short bounds, so a hanging step fails a test within
// seconds. Tests change the returned copy for TLS, active mode or IPv6.
FtpSettings SettingsFor(const FtpPeer& peer, std::string host = "127.0.0.1") {
    FtpSettings s;
    s.host = std::move(host);
    s.port = std::to_string(peer.port());
    s.user = "root";
    s.password = "dreambox";
    s.timeouts.connectMs = 2000;
    s.timeouts.readMs = 3000;
    return s;
}

// Collects the client's trace, commands as "> " lines and replies as "< " lines. fn() captures
// this object, so it has to be declared before the client that uses it and outlive it.
struct Traced {
    std::vector<std::string> lines;
    FtpClient::Trace fn() {
        return [this](bool command, std::string_view line) {
            lines.push_back((command ? "> " : "< ") + std::string(line));
        };
    }
    std::string all() const {
        std::string s;
        for (auto& l : lines)
            s += l + "\n";
        return s;
    }
};

// Connect, list, fetch, store, delete and quit, checked on the peer's side.
void RoundTrip(FtpPeer& peer, FtpSettings settings) {
    // The lamedb file is listed and fetched below, the bouquets file listed and deleted. The
    // listing is compared as full paths in alphabetical order, not in the order written here.
    test::WriteFile(peer.local("/etc/enigma2/lamedb"), "eDVB services /4/\n");
    test::WriteFile(peer.local("/etc/enigma2/bouquets.tv"), "#NAME x\r\n");
    test::TempDir local;
    FtpClient ftp(settings);
    ASSERT_EQ(ftp.connect(), FtpConnectResult::Ok) << ftp.lastError();
    EXPECT_EQ(ftp.loginMessage(), "Login successful.");

    auto listing = ftp.list("/etc/enigma2/*");
    ASSERT_TRUE(listing.has_value()) << ftp.lastError();
    EXPECT_EQ(*listing, (std::vector<std::string>{"/etc/enigma2/bouquets.tv", "/etc/enigma2/lamedb"}));

    ASSERT_TRUE(ftp.retrieve("/etc/enigma2/lamedb", local.path() / "lamedb")) << ftp.lastError();
    EXPECT_EQ(ReadFile(local.path() / "lamedb"), "eDVB services /4/\n");

    // 200003 bytes with a distinct ending, so a cut or incomplete upload shows. The space in the
    // remote name checks that the path reaches the server as one argument.
    WriteFile(local.path() / "up", std::string(200000, 'x') + "end");
    ASSERT_TRUE(ftp.store(local.path() / "up", "/tmp/up name")) << ftp.lastError();
    // The peer may close its file a moment after it answered the transfer.
    const std::string uploaded = std::string(200000, 'x') + "end";
    // Gives the file's content only once its size is right, and an empty string while it is
    // missing or still growing, so the loop below can simply compare.
    auto stored = [&] {
        std::error_code ec;
        return std::filesystem::file_size(peer.local("/tmp/up name"), ec) == uploaded.size() && !ec
                   ? ReadFile(peer.local("/tmp/up name"))
                   : std::string();
    };
    // Up to 500 waits of 20 ms, about ten seconds, then the checks decide.
    for (int i = 0; i < 500 && stored() != uploaded; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::error_code sizeError;
    // The size is compared on its own for a readable failure; the content goes through
    // EXPECT_TRUE, which does not print 200 kB of text.
    EXPECT_EQ(std::filesystem::file_size(peer.local("/tmp/up name"), sizeError), uploaded.size());
    EXPECT_TRUE(stored() == uploaded);

    ASSERT_TRUE(ftp.remove("/etc/enigma2/bouquets.tv")) << ftp.lastError();
    EXPECT_FALSE(std::filesystem::exists(peer.local("/etc/enigma2/bouquets.tv")));
    EXPECT_TRUE(ftp.disconnect());
    // The peer's record is read after the disconnect, so that QUIT can be its last command.
    EXPECT_EQ(peer.argsOf("RETR"), std::vector<std::string>{"/etc/enigma2/lamedb"});
    // Stored under a temporary name of the same folder, then renamed over the file.
    ASSERT_EQ(peer.argsOf("STOR").size(), 1u);
    EXPECT_TRUE(peer.argsOf("STOR")[0].starts_with("/tmp/.kestrova-upload-")) << peer.argsOf("STOR")[0];
    // Equal lists mean that the one file renamed is the very one stored, under its temporary name.
    EXPECT_EQ(peer.argsOf("RNFR"), peer.argsOf("STOR"));
    EXPECT_EQ(peer.argsOf("RNTO"), std::vector<std::string>{"/tmp/up name"});
    EXPECT_EQ(peer.commands().back(), "QUIT");
}

TEST(FtpClient, PassiveRoundTrip) {
    FtpPeer peer;
    RoundTrip(peer, SettingsFor(peer));
    auto commands = peer.commands();
    // The round trip alone would also pass in another mode; EPSV in the record shows that the data
    // connections were passive.
    EXPECT_NE(std::find(commands.begin(), commands.end(), "EPSV"), commands.end());
}

TEST(FtpClient, ActiveRoundTrip) {
    FtpPeer peer;
    FtpSettings s = SettingsFor(peer);
    // In active mode the client tells the server where to connect with EPRT, so that command in
    // the record proves the setting took effect.
    s.passive = false;
    RoundTrip(peer, s);
    EXPECT_FALSE(peer.argsOf("EPRT").empty());
}

TEST(FtpClient, Ipv6RoundTrip) {
    FtpPeerOptions o;
    o.host = "::1";
    // The peer is built inside the try block but used after it, hence the pointer. A machine
    // without an IPv6 loopback skips the test instead of failing it.
    std::unique_ptr<FtpPeer> peer;
    try {
        peer = std::make_unique<FtpPeer>(o);
    } catch (const std::exception& e) {
        GTEST_SKIP() << "no IPv6 loopback: " << e.what();
    }
    FtpSettings s = SettingsFor(*peer, "::1");
    s.ipv6 = true;
    RoundTrip(*peer, s);
}

TEST(FtpClient, PinnedTlsRoundTrip) {
    test::TempDir certDir;
    auto cert = test::MakeSelfSignedCertificate(certDir.path());
    FtpPeerOptions o;
    o.tlsCert = cert.cert;
    o.tlsKey = cert.key;
    FtpPeer peer(o);
    FtpSettings s = SettingsFor(peer);
    s.tls = true;
    // The certificate is self-signed, so no authority vouches for it and the pinned fingerprint is
    // what lets the connect succeed. PROT P in the record shows that the data connections are
    // encrypted too.
    s.trust.pinnedSha256 = cert.sha256;
    RoundTrip(peer, s);
    EXPECT_EQ(peer.argsOf("PROT"), std::vector<std::string>{"P"});
}

TEST(FtpClient, UnknownCertificateFailsTheConnectBeforeLogin) {
    test::TempDir certDir;
    auto cert = test::MakeSelfSignedCertificate(certDir.path());
    FtpPeerOptions o;
    o.tlsCert = cert.cert;
    o.tlsKey = cert.key;
    FtpPeer peer(o);
    FtpSettings s = SettingsFor(peer);
    // TLS is on but nothing is pinned, so the self-signed certificate must be refused.
    s.tls = true;
    FtpClient ftp(s);
    EXPECT_EQ(ftp.connect(), FtpConnectResult::ConnectFailed);
    EXPECT_TRUE(IsCertificateFailure(ftp.lastCode())) << ftp.lastError();
    // No USER command means the handshake failed before any login data was sent.
    EXPECT_TRUE(peer.argsOf("USER").empty());
}

TEST(FtpClient, TlsRequiredButRefusedByAPlainServerFailsTheConnect) {
    FtpPeer peer;
    FtpSettings s = SettingsFor(peer);
    // The peer has no certificate and cannot offer TLS. The client must give up rather than go on
    // in clear text, which the absence of USER confirms.
    s.tls = true;
    FtpClient ftp(s);
    EXPECT_EQ(ftp.connect(), FtpConnectResult::ConnectFailed);
    EXPECT_TRUE(peer.argsOf("USER").empty());
}

TEST(FtpClient, RefusedLoginIsToldApartAndThePasswordIsNeverTraced) {
    FtpPeer peer;
    FtpSettings s = SettingsFor(peer);
    // A password the peer does not accept, and distinctive enough to search for in the trace and
    // the error text.
    s.password = "s3cret-pw";
    Traced trace;
    FtpClient ftp(s, trace.fn());
    EXPECT_EQ(ftp.connect(), FtpConnectResult::LoginFailed);
    EXPECT_TRUE(ftp.disconnect());
    // The peer did receive the real password, so its absence from the trace below comes from
    // masking and not from a login that was never tried.
    EXPECT_EQ(peer.argsOf("PASS"), std::vector<std::string>{"s3cret-pw"});
    EXPECT_EQ(trace.all().find("s3cret"), std::string::npos);
    EXPECT_NE(trace.all().find("> PASS ********"), std::string::npos) << trace.all();
    EXPECT_NE(trace.all().find("< 530"), std::string::npos) << trace.all();
    EXPECT_EQ(ftp.lastError().find("s3cret"), std::string::npos);
}

TEST(FtpClient, NothingListensFailsTheConnect) {
    // A peer is started and destroyed just to learn a port that was free a moment ago and on which
    // nothing listens now.
    int port;
    {
        FtpPeer peer;
        port = peer.port();
    }
    FtpSettings s;
    s.host = "127.0.0.1";
    s.port = std::to_string(port);
    FtpClient ftp(s);
    EXPECT_EQ(ftp.connect(), FtpConnectResult::ConnectFailed);
    // Ports run from 1 to 65535, so 0 and 65536 lie just outside. The other two are not whole
    // numbers: one has a trailing letter, one has no digits.
    for (const char* bad : {"0", "65536", "21x", ""}) {
        s.port = bad;
        FtpClient other(s);
        EXPECT_EQ(other.connect(), FtpConnectResult::ConnectFailed) << bad;
    }
    s.port = "21";
    // In a URL the slash would end the host and begin a path. The port is valid again here, so the
    // host alone must cause the failure.
    s.host = "127.0.0.1/x";
    FtpClient hostile(s);
    EXPECT_EQ(hostile.connect(), FtpConnectResult::ConnectFailed);
}

TEST(FtpClient, FailuresOfSingleOperations) {
    FtpPeer peer;
    test::TempDir local;
    FtpClient ftp(SettingsFor(peer));
    ASSERT_EQ(ftp.connect(), FtpConnectResult::Ok);
    // A failed download must not leave an empty or partial local file behind, which a later reader
    // could take for the receiver's data.
    EXPECT_FALSE(ftp.retrieve("/etc/enigma2/missing", local.path() / "missing"));
    EXPECT_FALSE(std::filesystem::exists(local.path() / "missing"));
    EXPECT_FALSE(ftp.list("/no/such/folder/*").has_value());
    // A pattern that matches nothing is an empty listing, not a failure.
    auto none = ftp.list("/etc/enigma2/nothing*");
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
    EXPECT_FALSE(ftp.remove("/etc/enigma2/missing"));
    // Control bytes never reach a command.
    EXPECT_FALSE(ftp.remove("/tmp/x\r\nDELE /etc/enigma2/lamedb"));
    EXPECT_FALSE(ftp.store(local.path() / "not-there", "/tmp/x"));
    // The command count is taken before and after the call. An equal count proves that the path
    // with a newline was refused locally, not by the server.
    size_t before = peer.commands().size();
    EXPECT_FALSE(ftp.list("/tmp/\n*"));
    EXPECT_EQ(peer.commands().size(), before);
}

TEST(FtpClient, ListingFallsBackToTheFolderWhenTheServerTakesNoPattern) {
    FtpPeerOptions o;
    // This peer answers NLST for folders only, so the client has to list the folder and match the
    // names itself.
    o.nlstFolderOnly = true;
    FtpPeer peer(o);
    for (const char* name : {"lamedb", "userbouquet.a.tv", "userbouquet.b.radio", "bouquets.tv"})
        WriteFile(peer.local(std::string("/etc/enigma2/") + name), "x\n");
    FtpClient ftp(SettingsFor(peer));
    ASSERT_EQ(ftp.connect(), FtpConnectResult::Ok);
    auto all = ftp.list("/etc/enigma2/*");
    ASSERT_TRUE(all.has_value()) << ftp.lastError();
    EXPECT_EQ(*all, (std::vector<std::string>{"/etc/enigma2/bouquets.tv", "/etc/enigma2/lamedb",
                                              "/etc/enigma2/userbouquet.a.tv",
                                              "/etc/enigma2/userbouquet.b.radio"}));
    auto some = ftp.list("/etc/enigma2/userbouquet.*");
    ASSERT_TRUE(some.has_value());
    // Two of the folder's four names match the pattern; the client drops the others.
    EXPECT_EQ(*some, (std::vector<std::string>{"/etc/enigma2/userbouquet.a.tv",
                                               "/etc/enigma2/userbouquet.b.radio"}));
    EXPECT_FALSE(ftp.list("/no/such/folder/*").has_value());
    // Each of the three listings asks with the pattern first and then with the bare folder. The
    // missing folder fails both ways, so the fallback does not turn a real failure into an empty
    // list.
    EXPECT_EQ(peer.argsOf("NLST"),
              (std::vector<std::string>{"/etc/enigma2/*", "/etc/enigma2", "/etc/enigma2/userbouquet.*",
                                        "/etc/enigma2", "/no/such/folder/*", "/no/such/folder"}));
}

TEST(FtpClient, RepliesThatAskForTls) {
    // The reply's code and its text both count. A 530 without a word about encryption is an
    // ordinary refusal, and the last reply mentions SSL but is a success.
    const std::pair<const char*, bool> cases[] = {
        {"530 Non-anonymous sessions must use encryption.", true},
        {"421 Sorry, cleartext sessions are not accepted on this server. Please reconnect using TLS.", true},
        {"550 SSL/TLS required on the control channel.", true},
        {"534 Local policy on server does not allow TLS secure connections.", true},
        {"530 Login incorrect.", false},
        {"550 Failed to open file.", false},
        {"230 Login successful, SSL is fine.", false},
    };
    for (auto [reply, asks] : cases)
        EXPECT_EQ(ReplyAsksForTls(reply), asks) << reply;
}

// The login against servers with scripted answers: what each reply makes of the connect.
TEST(FtpClient, LoginRepliesAndTheirResults) {
    // The extra arguments for the scripted server and the result its answers must lead to. The
    // empty script is the baseline, in which the login succeeds.
    struct Case {
        std::vector<std::string> script;
        FtpConnectResult result;
    };
    // The same code 530 to the password gives LoginFailed or EncryptionRequired depending on its
    // text. A demand for encryption is recognised in answer to the user name as well as to the
    // password.
    const Case cases[] = {
        {{}, FtpConnectResult::Ok},
        {{"--pass-reply", "530 Login incorrect."}, FtpConnectResult::LoginFailed},
        {{"--user-reply", "530 Non-anonymous sessions must use encryption."},
         FtpConnectResult::EncryptionRequired},
        {{"--user-reply",
          "421 Sorry, cleartext sessions are not accepted on this server. Please reconnect using TLS."},
         FtpConnectResult::EncryptionRequired},
        {{"--pass-reply", "530 This server requires encryption."}, FtpConnectResult::EncryptionRequired},
    };
    for (const Case& c : cases) {
        FtpPeerOptions o;
        o.scripted = c.script;
        // Without this argument the first case would pass an empty list.
        o.scripted.push_back("--stall=none");
        FtpPeer peer(o);
        FtpClient ftp(SettingsFor(peer));
        EXPECT_EQ(ftp.connect(), c.result)
            << (c.script.empty() ? "" : c.script.back()) << ": " << ftp.lastError();
    }
}

// Each stage's bound is reached and told apart: no greeting is a failed connect, no answer to the
// password a refused login, a download that stops a failed transfer.
TEST(FtpClient, StalledStagesReachTheirBounds) {
    using Clock = std::chrono::steady_clock;
    // Each stage ends at its own bound, far below libcurl's own five minutes; generous for a
    // loaded machine.
    constexpr auto kBound = std::chrono::seconds(30);
    auto stalling = [](const char* stage) {
        FtpPeerOptions o;
        o.scripted = {std::string("--stall=") + stage};
        return o;
    };
    // Connect and read get 1000 ms and the login 1500 ms, so each stalled stage ends soon and well
    // within kBound.
    auto settingsFor = [](const FtpPeer& peer) {
        FtpSettings s = SettingsFor(peer);
        s.timeouts.connectMs = 1000;
        s.timeouts.loginMs = 1500;
        s.timeouts.readMs = 1000;
        return s;
    };
    // A stall in either stage must give the same result and the same message.
    for (const char* stage : {"connect", "greeting"}) {
        FtpPeer peer(stalling(stage));
        FtpClient ftp(settingsFor(peer));
        auto start = Clock::now();
        EXPECT_EQ(ftp.connect(), FtpConnectResult::ConnectFailed);
        EXPECT_LT(Clock::now() - start, kBound);
        EXPECT_NE(ftp.lastError().find("no connection or greeting"), std::string::npos)
            << stage << ": " << ftp.lastError();
    }
    {
        // Here the greeting comes and the login goes unanswered, so the failure has to count as a
        // login failure although no refusal was received.
        FtpPeer peer(stalling("login"));
        FtpClient ftp(settingsFor(peer));
        auto start = Clock::now();
        EXPECT_EQ(ftp.connect(), FtpConnectResult::LoginFailed);
        EXPECT_LT(Clock::now() - start, kBound);
        EXPECT_NE(ftp.lastError().find("no answer to the login"), std::string::npos) << ftp.lastError();
    }
    {
        FtpPeer peer(stalling("transfer"));
        test::TempDir local;
        FtpClient ftp(settingsFor(peer));
        // The login must succeed first. The clock starts after it, so only the stalled download is
        // measured.
        ASSERT_EQ(ftp.connect(), FtpConnectResult::Ok) << ftp.lastError();
        auto start = Clock::now();
        EXPECT_FALSE(ftp.retrieve("/etc/enigma2/lamedb", local.path() / "lamedb"));
        // The timeout code tells a stalled download from one the server refused, and the file
        // check below shows that nothing partial remains.
        EXPECT_EQ(ftp.lastCode(), CURLE_OPERATION_TIMEDOUT) << ftp.lastError();
        EXPECT_LT(Clock::now() - start, kBound);
        EXPECT_FALSE(std::filesystem::exists(local.path() / "lamedb"));
    }
}

}  // namespace
}  // namespace kestrova
