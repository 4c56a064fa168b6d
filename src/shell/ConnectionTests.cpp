/*
 * Probes a receiver over the network and reduces the answer to a success flag or an enum value
 * plus a reason text. TestTcpConnection uses a libcurl handle of its own, while the login test
 * goes through FtpClient with an FtpSettings that FtpSettingsFor builds from a profile.
 * TestFtpLogin gathers the session's lines while connect() runs and consults them only after a
 * refused login. Host and port texts are checked before this code pastes them into a URL.
 */
#include "ConnectionTests.h"

#include <curl/curl.h>

#include <memory>
#include <vector>

#include "Numbers.h"
#include "TextUtil.h"
#include "TlsTrust.h"

namespace kestrova {

namespace {

// Letters, digits and the few marks of host names and IPv4/IPv6 literals (with a scope id):
// nothing that could turn the address into another URL.
bool IsPlainHost(std::string_view host) {
    if (host.empty()) return false;
    for (char c : host) {
        unsigned char u = static_cast<unsigned char>(c);
        // Bytes of 0x80 and above lie outside these ranges, so a name with non-ASCII letters is
        // refused, as are '/', '@', '?' and '#', which would end or split the host part of a URL.
        bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '.' ||
                  c == '-' || c == ':' || c == '_' || c == '%';
        if (!ok) return false;
    }
    return true;
}

// A refused login that names TLS: the server wants "SSL/TLS" ticked.
bool AsksForTls(const std::vector<std::string>& replies) {
    for (const std::string& line : replies) {
        // This code is enough whatever its wording. Another reply must start with '5' and mention
        // encryption: "530 Login needs ssl" counts, "220 TLS ready" does not.
        if (line.starts_with("534")) return true;
        if (line.empty() || line[0] != '5') continue;
        const std::string upper = UpperAscii(line);
        if (upper.find("TLS") != std::string::npos || upper.find("SSL") != std::string::npos ||
            upper.find("ENCRYPT") != std::string::npos)
            return true;
    }
    return false;
}

// Owns one easy handle and frees it on each return path. Do not copy it, as two copies would clean
// up the same handle.
struct CurlHandle {
    CURL* p = curl_easy_init();
    ~CurlHandle() {
        if (p) curl_easy_cleanup(p);
    }
};

}  // namespace

bool TestTcpConnection(const std::string& host, const std::string& port, bool ipv6, long timeoutMs,
                       std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    // Both checks come first, so bad input fails without starting libcurl or touching the network.
    if (!IsPlainHost(host)) return fail("invalid address");
    if (!ParseDecInRange(port, 1, 65535)) return fail("invalid port");
    CurlGlobalInit();
    CurlHandle curl;
    if (!curl.p) return fail("no connection handle");
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const std::string url = "http://" + UrlHost(host) + ":" + port + "/";
    curl_easy_setopt(curl.p, CURLOPT_URL, url.c_str());
    // The transfer ends once the connection stands: no HTTP request is sent, so whatever listens
    // on the port passes the test.
    curl_easy_setopt(curl.p, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(curl.p, CURLOPT_PROTOCOLS_STR, "http");
    // A proxy would answer for the receiver.
    curl_easy_setopt(curl.p, CURLOPT_PROXY, "");
    curl_easy_setopt(curl.p, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.p, CURLOPT_IPRESOLVE, ipv6 ? CURL_IPRESOLVE_V6 : CURL_IPRESOLVE_V4);
    curl_easy_setopt(curl.p, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    // Both limits are the same, so connecting cannot stretch the total. Pass a positive value:
    // libcurl takes 0 here as no overall limit.
    curl_easy_setopt(curl.p, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl.p, CURLOPT_ERRORBUFFER, errorBuffer);
    const CURLcode code = curl_easy_perform(curl.p);
    if (code == CURLE_OK) return true;
    // The buffer starts zeroed, so an empty one means libcurl left no detail and the general text
    // for the code is used.
    return fail(errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(code)));
}

FtpSettings FtpSettingsFor(const ReceiverProfile& c) {
    // Host and port lose surrounding blanks, which would fail the address checks. User name and
    // password stay as typed, since a blank can belong to them.
    FtpSettings s;
    s.host = c.prIPAddress.trimmed().toStdString();
    s.port = c.prFTPPort.trimmed().toStdString();
    s.user = c.prUsername.toStdString();
    s.password = c.prPassword.value().toStdString();
    // IPv6 always uses passive mode.
    s.passive = c.prFTPPassive || c.prIPV6;
    s.tls = c.prFTPSSL;
    s.ipv6 = c.prIPV6;
    s.trust.pinnedSha256 = c.prFTPTLSFingerprint.toStdString();
    s.pathServices = c.prPathServices.toStdString();
    s.pathUserBouquets = c.prPathUserbouquets.toStdString();
    s.pathSatellites = c.prPathSatellites.toStdString();
    s.remotePathPicons = c.prRemotePathPicons.toStdString();
    return s;
}

FtpLoginOutcome TestFtpLogin(const FtpSettings& settings) {
    // Must be declared before the client, whose callback holds a reference to it.
    std::vector<std::string> replies;
    FtpClient ftp(settings, [&replies](bool command, std::string_view line) {
        if (!command) replies.emplace_back(line);
    });
    FtpLoginOutcome out;
    switch (ftp.connect()) {
        case FtpConnectResult::Ok:
            out.result = FtpLoginResult::Ok;
            // A failed QUIT says nothing about the login.
            ftp.disconnect();
            return out;
        case FtpConnectResult::LoginFailed:
            // The replies are searched only with TLS off. With TLS on, a refusal that mentions TLS
            // still counts as a failed login.
            out.result = !settings.tls && AsksForTls(replies) ? FtpLoginResult::TlsRequired
                                                              : FtpLoginResult::LoginFailed;
            break;
        case FtpConnectResult::EncryptionRequired:
            out.result = FtpLoginResult::TlsRequired;
            break;
        case FtpConnectResult::ConnectFailed:
            out.result = settings.tls && IsCertificateFailure(ftp.lastCode())
                             ? FtpLoginResult::CertificateNotTrusted
                             : FtpLoginResult::ConnectFailed;
            break;
    }
    // Reached by the failure cases only; success has already returned with an empty error.
    out.error = ftp.lastError();
    return out;
}

std::optional<std::string> ReadFtpCertificate(const FtpSettings& settings) {
    if (!IsPlainHost(settings.host) || !ParseDecInRange(settings.port, 1, 65535)) return std::nullopt;
    return PeerCertificateSha256("ftp://" + UrlHost(settings.host) + ":" + settings.port + "/",
                                 settings.ipv6);
}

}  // namespace kestrova
