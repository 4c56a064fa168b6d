/*
 * Sends HTTP requests to the receiver over one libcurl handle that each WebClient keeps for its
 * lifetime, and offers separate checks for reachability and the certificate. send calls perform,
 * which sets the options again, collects body and status line in a Transfer and turns them into an
 * HttpResult. When the certificate is refused, the gate may supply a new pin for one further
 * attempt. The handle and settings_ are used without a lock, so calls on one client must not
 * overlap.
 */
#include "WebClient.h"

#include <curl/curl.h>

#include "TextUtil.h"

namespace kestrova {

namespace {

struct Transfer {
    std::string body;
    std::string statusLine;
    bool tooLarge = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->body.size() + n > WebClient::kMaxReplyBytes) {
        t->tooLarge = true;
        // Taking fewer bytes than offered makes libcurl abort the transfer; tooLarge lets perform
        // report the real reason instead of a write error.
        return 0;
    }
    t->body.append(data, n);
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    std::string_view line(data, n);
    // A reply can bring several header blocks, such as "100 Continue" before the final one, so the
    // last status line wins.
    if (line.starts_with("HTTP/")) t->statusLine = std::string(Trim(line));
    return n;
}

// Never through a proxy: the receiver is on the local network.
void SetCommonOptions(CURL* c, const WebSettings& s) {
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // An empty string, unlike an unset option, also overrides proxies named in environment
    // variables.
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(c, CURLOPT_IPRESOLVE, s.ipv6 ? CURL_IPRESOLVE_V6 : CURL_IPRESOLVE_V4);
}

}  // namespace

WebClient::WebClient(WebSettings settings, WebTimeouts timeouts, CertificateGate* gate)
    : settings_(std::move(settings)), timeouts_(timeouts), gate_(gate) {
    CurlGlobalInit();
    curl_ = curl_easy_init();
}

WebClient::~WebClient() {
    if (curl_) curl_easy_cleanup(curl_);
}

HttpResult WebClient::send(const WebCall& request, std::string_view sessionId) {
    HttpResult result = perform(request, sessionId);
    if (!gate_ || !settings_.ssl || !IsCertificateFailure(result.code)) return result;
    std::optional<std::string> pin = gate_->refused(settings_, result);
    // Compared in normalised form, so the same pin with colons or capitals does not cause a
    // pointless second request. An unusable pin becomes empty and equals having none.
    if (!pin || NormalizeFingerprint(*pin) == NormalizeFingerprint(settings_.trust.pinnedSha256))
        return result;
    // The pin stays in settings_, so later calls on this client use it without asking the gate. A
    // second refusal is returned as it is.
    settings_.trust.pinnedSha256 = *pin;
    return perform(request, sessionId);
}

HttpResult WebClient::perform(const WebCall& request, std::string_view sessionId) {
    HttpResult result;
    if (!curl_) {
        result.error = "Could not set up the HTTP client";
        return result;
    }
    // The address is built only from a host that passes the FTP client's check.
    if (!IsReceiverHost(settings_.host)) {
        result.error = "invalid address";
        result.code = CURLE_URL_MALFORMAT;
        return result;
    }
    CURL* c = curl_;
    Transfer t;
    char errbuf[CURL_ERROR_SIZE] = {0};
    const std::string url = RequestUrl(settings_, request, sessionId);

    SetCommonOptions(c, settings_);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(c, CURLOPT_USERNAME, settings_.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, settings_.password.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeouts_.connectMs);
    // This limit covers the whole transfer including the connect: 5000 and 10000 give 15000 ms in
    // total.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeouts_.connectMs + timeouts_.readMs);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    // A pin that is no fingerprint leaves the handle refusing every certificate.
    if (settings_.ssl) ApplyTls(c, settings_.trust);
    if (request.post) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // Without a body string libcurl would ask its read callback for data; this sends an empty
        // body of length 0.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, 0L);
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }

    CURLcode rc = curl_easy_perform(c);
    // errbuf ends with this call but the handle lives on, so the pointer must not stay in it.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    result.code = rc;
    if (rc != CURLE_OK) {
        if (t.tooLarge) {
            result.error = "The reply is too large";
        } else {
            result.error = errbuf[0] ? std::string(Trim(errbuf)) : std::string(curl_easy_strerror(rc));
        }
        return result;
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
    // libcurl reports CURLE_OK for a 404 or a redirect too, so the status decides here. The body
    // of such a reply is not passed on.
    if (result.status < 200 || result.status > 299) {
        result.error = t.statusLine.empty() ? "HTTP error " + std::to_string(result.status) : t.statusLine;
        return result;
    }
    result.ok = true;
    result.body = std::move(t.body);
    return result;
}

bool ProbeReachable(const WebSettings& s, long connectTimeoutMs) {
    if (!HttpPortNumber(s) || !IsReceiverHost(s.host)) return false;
    CurlGlobalInit();
    CURL* c = curl_easy_init();
    if (!c) return false;
    // Plain TCP: only whether the port accepts a connection.
    WebSettings tcp = s;
    tcp.ssl = false;
    const std::string url = BaseAddress(tcp) + "/";
    SetCommonOptions(c, s);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // Stops once connected, so no request is sent.
    curl_easy_setopt(c, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, connectTimeoutMs);
    bool ok = curl_easy_perform(c) == CURLE_OK;
    curl_easy_cleanup(c);
    return ok;
}

std::optional<std::string> ReadWebCertificate(const WebSettings& s) {
    if (!s.ssl || !HttpPortNumber(s) || !IsReceiverHost(s.host)) return std::nullopt;
    return PeerCertificateSha256(BaseAddress(s) + "/", s.ipv6);
}

bool CertificateRefusalNotice::firstRefusal(const WebSettings& s, const HttpResult& r) {
    if (!IsCertificateFailure(r.code)) return false;
    std::lock_guard lock(mutex_);
    // insert reports true only for a new key, so the same host, port and pin count once, while a
    // changed pin counts as a first refusal again.
    return told_.insert(s.host + "\n" + s.httpPort + "\n" + NormalizeFingerprint(s.trust.pinnedSha256))
        .second;
}

}  // namespace kestrova
