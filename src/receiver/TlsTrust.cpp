#include "TlsTrust.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <mutex>
#include <set>

namespace kestrova {

namespace {

std::string Sha256Hex(X509* cert) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!cert || X509_digest(cert, EVP_sha256(), md, &len) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        out.push_back(kHex[md[i] >> 4]);
        out.push_back(kHex[md[i] & 15]);
    }
    return out;
}

// The pin must outlive every connection of the handle, which may be made long after ApplyTls
// returns: pins are kept for the process (a few bytes each, one per distinct fingerprint).
const std::string* InternPin(const std::string& pin) {
    static std::mutex mutex;
    static std::set<std::string> pins;
    std::lock_guard<std::mutex> lock(mutex);
    return &*pins.insert(pin).first;
}

// Replaces the chain check: the leaf is trusted when it is the pinned certificate, whoever signed it.
int VerifyPinned(X509_STORE_CTX* ctx, void* arg) {
    const std::string* pin = static_cast<const std::string*>(arg);
    std::string actual = Sha256Hex(X509_STORE_CTX_get0_cert(ctx));
    if (pin && !pin->empty() && actual == *pin) {
        X509_STORE_CTX_set_error(ctx, X509_V_OK);
        return 1;
    }
    X509_STORE_CTX_set_error(ctx, X509_V_ERR_CERT_REJECTED);
    return 0;
}

CURLcode SslCtxPinned(CURL*, void* sslctx, void* userp) {
    SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(sslctx), VerifyPinned, userp);
    return CURLE_OK;
}

// Notes the leaf's fingerprint and refuses it, so the handshake ends before anything is sent.
int CaptureAndRefuse(X509_STORE_CTX* ctx, void* arg) {
    *static_cast<std::string*>(arg) = Sha256Hex(X509_STORE_CTX_get0_cert(ctx));
    X509_STORE_CTX_set_error(ctx, X509_V_ERR_CERT_REJECTED);
    return 0;
}

CURLcode SslCtxCapture(CURL*, void* sslctx, void* userp) {
    SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(sslctx), CaptureAndRefuse, userp);
    return CURLE_OK;
}

size_t DiscardBody(char*, size_t size, size_t n, void*) {
    return size * n;
}

}  // namespace

void CurlGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string NormalizeFingerprint(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == ':' || c == ' ') continue;
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c + 32);
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return {};
        out.push_back(c);
    }
    return out.size() == 64 ? out : std::string();
}

std::string FormatFingerprint(std::string_view hex) {
    std::string out;
    for (size_t i = 0; i < hex.size(); ++i) {
        if (i != 0 && i % 2 == 0) out.push_back(':');
        char c = hex[i];
        out.push_back(c >= 'a' && c <= 'f' ? static_cast<char>(c - 32) : c);
    }
    return out;
}

bool IsReceiverHost(std::string_view host) {
    if (host.empty()) return false;
    for (char c : host) {
        unsigned char u = static_cast<unsigned char>(c);
        bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '.' ||
                  c == '-' || c == ':' || c == '[' || c == ']' || c == '_' || c == '%';
        if (!ok) return false;
    }
    return true;
}

std::string UrlHost(std::string_view host) {
    std::string out;
    bool bracket = host.find(':') != std::string_view::npos && !host.starts_with('[');
    out.reserve(host.size() + 2);
    if (bracket) out.push_back('[');
    out.append(host);
    if (bracket) out.push_back(']');
    return out;
}

bool ApplyTls(CURL* curl, const TlsTrust& trust) {
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // TLS 1.0 to 1.2: servers that require their data connections to resume the control
    // connection's session (the receivers' usual FTP server) fail those under TLS 1.3.
    curl_easy_setopt(
        curl, CURLOPT_SSLVERSION,
        static_cast<long>(CURL_SSLVERSION_TLSv1_0) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
    if (trust.pinnedSha256.empty()) {
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, nullptr);
        return true;
    }
    std::string pin = NormalizeFingerprint(trust.pinnedSha256);
    // A pin that cannot match still installs the check, so nothing is trusted by mistake.
    const std::string* stored = InternPin(pin);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, const_cast<std::string*>(stored));
    if (curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, SslCtxPinned) != CURLE_OK) {
        // Without the check a pin cannot be honoured: verify against the authorities instead.
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        return false;
    }
    return !pin.empty();
}

std::optional<std::string> PeerCertificateSha256(const std::string& url, bool ipv6, std::string* error) {
    CurlGlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl) return std::nullopt;
    std::string captured;
    char errbuf[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_IPRESOLVE, ipv6 ? CURL_IPRESOLVE_V6 : CURL_IPRESOLVE_V4);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kTransferTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DiscardBody);
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &captured);
    bool hooked = curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, SslCtxCapture) == CURLE_OK;
    CURLcode rc = hooked ? curl_easy_perform(curl) : CURLE_NOT_BUILT_IN;
    curl_easy_cleanup(curl);
    if (captured.empty()) {
        if (error) *error = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
        return std::nullopt;
    }
    return captured;
}

bool IsCertificateFailure(CURLcode code) {
    return code == CURLE_PEER_FAILED_VERIFICATION;
}

}  // namespace kestrova
