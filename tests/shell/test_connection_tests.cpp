// The options dialog's connection tests against loopback peers: the address test against a
// listening and a closed port, the FTP login test against the receiver's FTP server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include "ConnectionTests.h"
#include "FtpPeer.h"
#include "TlsTrust.h"

using namespace kestrova;

namespace {

// A loopback TCP listener on a free port (never accepting: the kernel completes the handshake).
class Listener {
  public:
    // A failure at any step before the port is read leaves port_ at 0, which ok() reports, so a
    // test has to ask ok() before using the port.
    explicit Listener(bool ipv6 = false) {
        fd_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0) return;
        // The zeroed address leaves the port at 0, which asks the kernel to pick a free one. The
        // storage type is large enough for both address families.
        sockaddr_storage addr{};
        socklen_t len;
        if (ipv6) {
            auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
            a->sin6_family = AF_INET6;
            a->sin6_addr = in6addr_loopback;
            len = sizeof(sockaddr_in6);
        } else {
            auto* a = reinterpret_cast<sockaddr_in*>(&addr);
            a->sin_family = AF_INET;
            a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            len = sizeof(sockaddr_in);
        }
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd_, 4) != 0) {
            close();
            return;
        }
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        // The chosen port is known only after getsockname, and it comes in network byte order.
        port_ = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port
                           : reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    }
    ~Listener() { close(); }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        // Marks the socket as closed, so the destructor does not close the same number again after
        // a failed bind.
        fd_ = -1;
    }
    bool ok() const { return port_ != 0; }
    std::string port() const { return std::to_string(port_); }

  private:
    int fd_ = -1;
    int port_ = 0;
};

TEST(AddressTest, ConnectsToAListeningPortAndFailsOnAClosedOne) {
    Listener open;
    ASSERT_TRUE(open.ok());
    std::string error;
    EXPECT_TRUE(TestTcpConnection("127.0.0.1", open.port(), false, 2000, &error)) << error;
    EXPECT_TRUE(TestTcpConnection("localhost", open.port(), false, 2000, &error)) << error;
    // IPv6 ticked: an IPv4 listener is not reached.
    EXPECT_FALSE(TestTcpConnection("127.0.0.1", open.port(), true, 2000));

    std::string closedPort;
    {
        // Borrows a free port and gives it up again at the end of the block, which yields a port
        // with no listener behind it.
        Listener gone;
        closedPort = gone.port();
    }
    // Emptied first, so that the text checked below must come from this call.
    error.clear();
    EXPECT_FALSE(TestTcpConnection("127.0.0.1", closedPort, false, 2000, &error));
    EXPECT_FALSE(error.empty());
}

TEST(AddressTest, IPv6WhenTicked) {
    Listener open(true);
    // A machine without IPv6 loopback is no failure of the code under test.
    if (!open.ok()) GTEST_SKIP() << "no IPv6 loopback";
    EXPECT_TRUE(TestTcpConnection("::1", open.port(), true, 2000));
    // The flag works in both directions: an IPv6 address is not reached with it off, although the
    // port is listening.
    EXPECT_FALSE(TestTcpConnection("::1", open.port(), false, 2000));
}

TEST(AddressTest, AddressesThatAreNotHostsAreRefusedWithoutConnecting) {
    // A real listener is used so that a refusal cannot be put down to a closed port. The exact
    // error text shows that the address was turned down before connecting.
    Listener open;
    ASSERT_TRUE(open.ok());
    for (const char* host : {"", "127.0.0.1/x", "user@127.0.0.1", "127.0.0.1 ", "a b"}) {
        std::string error;
        EXPECT_FALSE(TestTcpConnection(host, open.port(), false, 2000, &error)) << host;
        EXPECT_EQ(error, "invalid address") << host;
    }
    // Both edges just outside the valid range 1 to 65535 are tried, along with an empty port and
    // digits followed by other text.
    for (const char* port : {"", "0", "65536", "80x"}) {
        EXPECT_FALSE(TestTcpConnection("127.0.0.1", port, false, 2000)) << port;
    }
}

TEST(AddressTest, RunsOffTheCallingThreadWhileTheCallerGoesOn) {
    Listener open;
    ASSERT_TRUE(open.ok());
    // Shared by two threads: the caller's callback raises it and the worker waits for it to reach
    // 3. If RunOffThread blocked without calling back, the worker would not finish and the test
    // would hang instead of passing.
    std::atomic<int> idle{0};
    bool connected = RunOffThread<bool>(
        [&] {
            // Long enough for the caller to be called back a few times.
            while (idle.load() < 3)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return TestTcpConnection("127.0.0.1", open.port(), false, 2000);
        },
        [&] { ++idle; });
    EXPECT_TRUE(connected);
    EXPECT_GE(idle.load(), 3);
}

// Fills in what a login needs; the other members keep the defaults of ReceiverProfile.
ReceiverProfile ConnectionTo(const test::FtpPeer& peer, const QString& password) {
    ReceiverProfile c;
    c.prIPAddress = "127.0.0.1";
    c.prFTPPort = QString::number(peer.port());
    c.prUsername = "root";
    c.prPassword = password;
    return c;
}

TEST(FtpLoginTest, GoodLoginAndWrongPasswordAreToldApart) {
    test::FtpPeer peer;
    FtpLoginOutcome good = TestFtpLogin(FtpSettingsFor(ConnectionTo(peer, "dreambox")));
    EXPECT_EQ(good.result, FtpLoginResult::Ok) << good.error;
    // The test login also ends its session properly instead of just dropping the connection.
    EXPECT_EQ(peer.commands().back(), "QUIT");

    FtpLoginOutcome wrong = TestFtpLogin(FtpSettingsFor(ConnectionTo(peer, "s3cret-wrong")));
    EXPECT_EQ(wrong.result, FtpLoginResult::LoginFailed);
    // The error text may be shown to the user, so it must not contain the password that was tried.
    EXPECT_EQ(wrong.error.find("s3cret"), std::string::npos);
}

TEST(FtpLoginTest, ARefusedPortIsAConnectionFailure) {
    int port;
    {
        // The peer lives just long enough to lend its port, so nothing listens there when the
        // login is tried.
        test::FtpPeer gone;
        port = gone.port();
    }
    ReceiverProfile c;
    c.prIPAddress = "127.0.0.1";
    c.prFTPPort = QString::number(port);
    c.prUsername = "root";
    c.prPassword = "dreambox";
    EXPECT_EQ(TestFtpLogin(FtpSettingsFor(c)).result, FtpLoginResult::ConnectFailed);
    // A port that is not a number gives the same result as a refused one, so callers need no extra
    // case for it.
    c.prFTPPort = "21x";
    EXPECT_EQ(TestFtpLogin(FtpSettingsFor(c)).result, FtpLoginResult::ConnectFailed);
}

class FtpTlsLoginTest : public ::testing::Test {
  protected:
    void SetUp() override {
        cert = test::MakeSelfSignedCertificate(certDir.path());
        test::FtpPeerOptions o;
        o.tlsCert = cert.cert;
        o.tlsKey = cert.key;
        // The certificate must exist before the peer starts with it. Members are destroyed in
        // reverse order, so the peer is gone before certDir removes the files.
        peer = std::make_unique<test::FtpPeer>(o);
    }
    test::TempDir certDir;
    test::TestCertificate cert;
    std::unique_ptr<test::FtpPeer> peer;
};

TEST_F(FtpTlsLoginTest, AServerThatRequiresTlsIsToldApartFromAWrongPassword) {
    ReceiverProfile c = ConnectionTo(*peer, "dreambox");
    // TLS is not switched on in this profile, so the result has to come from the server's demand
    // for it.
    FtpLoginOutcome out = TestFtpLogin(FtpSettingsFor(c));
    EXPECT_EQ(out.result, FtpLoginResult::TlsRequired) << out.error;
    // The password never went out in the clear.
    EXPECT_TRUE(peer->argsOf("PASS").empty());
}

TEST_F(FtpTlsLoginTest, AnUntrustedCertificateIsOfferedByItsFingerprintAndWorksOncePinned) {
    ReceiverProfile c = ConnectionTo(*peer, "dreambox");
    c.prFTPSSL = true;
    FtpLoginOutcome untrusted = TestFtpLogin(FtpSettingsFor(c));
    EXPECT_EQ(untrusted.result, FtpLoginResult::CertificateNotTrusted) << untrusted.error;
    // The connection is given up before the login starts, so not even the user name is sent to an
    // untrusted server.
    EXPECT_TRUE(peer->argsOf("USER").empty());

    // Reads the fingerprint without logging in, as the check on USER below confirms. This is the
    // value a user would be asked to accept.
    std::optional<std::string> sha256 = ReadFtpCertificate(FtpSettingsFor(c));
    ASSERT_TRUE(sha256);
    EXPECT_EQ(*sha256, cert.sha256);
    EXPECT_TRUE(peer->argsOf("USER").empty());

    c.prFTPTLSFingerprint = QString::fromStdString(*sha256);
    FtpLoginOutcome pinned = TestFtpLogin(FtpSettingsFor(c));
    EXPECT_EQ(pinned.result, FtpLoginResult::Ok) << pinned.error;
    // With the pin accepted, a bad password is again reported as such and not as a certificate
    // problem.
    c.prPassword = "wrong";
    EXPECT_EQ(TestFtpLogin(FtpSettingsFor(c)).result, FtpLoginResult::LoginFailed);
    // A pin of another certificate is not trusted either.
    c.prFTPTLSFingerprint = QString(64, '0');
    EXPECT_EQ(TestFtpLogin(FtpSettingsFor(c)).result, FtpLoginResult::CertificateNotTrusted);
}

TEST(FtpLoginTest, TheDialogsValuesMapOntoTheClientsSettings) {
    ReceiverProfile c;
    // The blanks around the address are removed on the way to the client's settings.
    c.prIPAddress = " ::1 ";
    c.prFTPPort = "2121";
    c.prUsername = "admin";
    c.prPassword = "pw";
    c.prFTPPassive = false;
    c.prFTPSSL = true;
    c.prIPV6 = true;
    c.prFTPTLSFingerprint = "ab";
    FtpSettings s = FtpSettingsFor(c);
    EXPECT_EQ(s.host, "::1");
    EXPECT_EQ(s.port, "2121");
    EXPECT_EQ(s.user, "admin");
    EXPECT_EQ(s.password, "pw");
    EXPECT_TRUE(s.passive);  // IPv6 forces passive mode
    EXPECT_TRUE(s.tls);
    EXPECT_TRUE(s.ipv6);
    EXPECT_EQ(s.trust.pinnedSha256, "ab");
    c.prIPV6 = false;
    // With IPv6 off, the profile's own choice of active mode counts again.
    EXPECT_FALSE(FtpSettingsFor(c).passive);
}

}  // namespace
