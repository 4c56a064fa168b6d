// TLS trust against the FTP peer in explicit-TLS mode: a pinned self-signed certificate is
// trusted, an unknown or different one is refused before any credential is sent, and the
// fingerprint for the first-time question is read without logging in.
#include <gtest/gtest.h>

#include <algorithm>

#include "FtpPeer.h"
#include "TlsTrust.h"

namespace kestrova {
namespace {

using test::FtpPeer;
using test::FtpPeerOptions;

// Connects to an FTP peer with a self-signed certificate and checks which pins let a transfer
// through and what the peer saw before a refusal. ListOverTls makes one complete transfer with a
// given TlsTrust, and the fixture's userSent tells from the peer's record whether a login was
// tried. Discard drops the listing but returns the full byte count, since libcurl takes any other
// value as a write error and fails the transfer.
size_t Discard(char*, size_t size, size_t n, void*) {
    return size * n;
}

// Lists /etc/enigma2/ over explicit TLS with the trust given.
CURLcode ListOverTls(int port, const TlsTrust& trust, bool* applied = nullptr) {
    CurlGlobalInit();
    CURL* curl = curl_easy_init();
    std::string url = "ftp://127.0.0.1:" + std::to_string(port) + "/";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, "root");
    curl_easy_setopt(curl, CURLOPT_PASSWORD, "dreambox");
    // Demands TLS for control and data connection, so the transfer fails rather than going on in
    // plain text. The cast is needed because curl_easy_setopt is variadic and reads a long.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "NLST /etc/enigma2/*");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kTransferTimeoutMs);
    // The transfer is made even when the trust could not be applied, so that a test can see it
    // fail then as well.
    bool ok = ApplyTls(curl, trust);
    if (applied) *applied = ok;
    CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return rc;
}

// Every test gets its own certificate and peer, so the peer's record starts empty. The peer is the
// last member and is destroyed first, before the folder in which its certificate was made.
class TlsTrustTest : public ::testing::Test {
  protected:
    void SetUp() override {
        cert = test::MakeSelfSignedCertificate(certDir.path());
        FtpPeerOptions o;
        o.tlsCert = cert.cert;
        o.tlsKey = cert.key;
        peer = std::make_unique<FtpPeer>(o);
    }
    bool userSent() const { return !peer->argsOf("USER").empty() || !peer->argsOf("PASS").empty(); }

    test::TempDir certDir;
    test::TestCertificate cert;
    std::unique_ptr<FtpPeer> peer;
};

TEST_F(TlsTrustTest, PinnedCertificateIsTrusted) {
    bool applied = false;
    EXPECT_EQ(ListOverTls(peer->port(), TlsTrust{cert.sha256}, &applied), CURLE_OK);
    EXPECT_TRUE(applied);
    // The pin is accepted in the form the user sees it.
    EXPECT_EQ(ListOverTls(peer->port(), TlsTrust{FormatFingerprint(cert.sha256)}), CURLE_OK);
    // One AUTH for each of the two transfers shows that both really asked for TLS.
    EXPECT_EQ(peer->argsOf("AUTH").size(), 2u);
}

TEST_F(TlsTrustTest, UnknownOrDifferentCertificateIsRefusedBeforeLogin) {
    CURLcode rc = ListOverTls(peer->port(), TlsTrust{});
    EXPECT_TRUE(IsCertificateFailure(rc)) << curl_easy_strerror(rc);

    std::string other = cert.sha256;
    // Changes one digit and keeps the length, so the pin is still well formed and fails only in
    // the comparison.
    other[0] = other[0] == '0' ? '1' : '0';
    rc = ListOverTls(peer->port(), TlsTrust{other});
    EXPECT_TRUE(IsCertificateFailure(rc)) << curl_easy_strerror(rc);

    // A pin that is no fingerprint trusts nothing.
    bool applied = true;
    rc = ListOverTls(peer->port(), TlsTrust{"not a fingerprint"}, &applied);
    EXPECT_FALSE(applied);
    EXPECT_NE(rc, CURLE_OK);
    // Covers all three attempts, since they share one peer.
    EXPECT_FALSE(userSent());
}

TEST_F(TlsTrustTest, FingerprintIsReadWithoutLoggingIn) {
    std::string url = "ftp://127.0.0.1:" + std::to_string(peer->port()) + "/";
    std::optional<std::string> fp = PeerCertificateSha256(url);
    ASSERT_TRUE(fp.has_value());
    EXPECT_EQ(*fp, cert.sha256);
    EXPECT_FALSE(userSent());
}

TEST(TlsTrustPlain, FingerprintOfAPlainServerIsNone) {
    FtpPeer peer;
    std::string error;
    std::string url = "ftp://127.0.0.1:" + std::to_string(peer.port()) + "/";
    EXPECT_FALSE(PeerCertificateSha256(url, false, &error).has_value());
    EXPECT_FALSE(error.empty());
    // Even without TLS on the other side, asking for the fingerprint must not fall back to a
    // login.
    EXPECT_TRUE(peer.argsOf("USER").empty());
}

TEST(TlsTrustText, FingerprintForms) {
    // A SHA-256 fingerprint has 32 bytes, so 64 hex digits.
    std::string hex(64, 'a');
    EXPECT_EQ(NormalizeFingerprint(FormatFingerprint(hex)), hex);
    EXPECT_EQ(FormatFingerprint("ab01"), "AB:01");
    EXPECT_EQ(NormalizeFingerprint("AB 01"), "");
    EXPECT_EQ(NormalizeFingerprint(std::string(64, 'g')), "");
    // An IPv6 address needs brackets in a URL, or its colons would be read as the start of a port.
    // Brackets already present are not doubled.
    EXPECT_EQ(UrlHost("::1"), "[::1]");
    EXPECT_EQ(UrlHost("[::1]"), "[::1]");
    EXPECT_EQ(UrlHost("192.168.0.5"), "192.168.0.5");
}

}  // namespace
}  // namespace kestrova
