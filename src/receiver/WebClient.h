#pragma once
// The HTTP(S) client of the receiver's web interface. One client serves one request or command and is
// freed afterwards; basic authentication goes with the first request, without waiting for a challenge.
// Blocking: run it off the UI thread (WebWorker).
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "TlsTrust.h"
#include "WebRequests.h"
#include "WebSettings.h"

namespace kestrova {

struct WebTimeouts {
    long connectMs;
    long readMs;  // waiting for the reply once connected
};
// Requests that set no time-outs of their own.
inline constexpr WebTimeouts kDefaultWebTimeouts{kConnectTimeoutMs, kTransferTimeoutMs};

struct HttpResult {
    bool ok = false;  // a reply with a 2xx status arrived
    long status = 0;
    std::string body;
    std::string error;         // transport error or status line; never credentials
    CURLcode code = CURLE_OK;  // IsCertificateFailure(code): the receiver's certificate is not trusted

    // The reply, or in its place the failure's message text (the zap and the reload log and test it).
    const std::string& replyOrError() const { return ok ? body : error; }
};

// Asked, on the requesting thread, when the receiver's certificate was refused: the pin to send the
// request again with (once), or nullopt to let it fail.
class CertificateGate {
  public:
    virtual std::optional<std::string> refused(const WebSettings& s, const HttpResult& r) = 0;

  protected:
    ~CertificateGate() = default;
};

class WebClient {
  public:
    // gate (may be null) decides on a refused certificate; a pin it gives stays for later requests.
    WebClient(WebSettings settings, WebTimeouts timeouts, CertificateGate* gate = nullptr);
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    HttpResult send(const WebCall& request, std::string_view sessionId);
    const WebSettings& settings() const { return settings_; }

    // Replies larger than this are refused (the receiver's replies are a few kilobytes).
    static constexpr size_t kMaxReplyBytes = 8u << 20;

  private:
    HttpResult perform(const WebCall& request, std::string_view sessionId);

    WebSettings settings_;
    WebTimeouts timeouts_;
    CertificateGate* gate_;
    CURL* curl_ = nullptr;
};

// The certificate the receiver's HTTPS web interface presents, for the trust question (read
// before any request, so no credentials reach an unverified peer); nullopt without TLS or when no
// certificate came.
std::optional<std::string> ReadWebCertificate(const WebSettings& s);

// Says once that the receiver's web certificate was refused, instead of at every background
// request: true the first time a certificate failure is noted for a host, port and pin.
class CertificateRefusalNotice {
  public:
    bool firstRefusal(const WebSettings& s, const HttpResult& r);

  private:
    std::set<std::string> told_;
    std::mutex mutex_;
};

inline constexpr std::string_view kWebCertificateRefused =
    "The certificate of the Dreambox web interface on % is not trusted. Requests to it are refused until "
    "it is trusted.";

// The reachability probe: a TCP connection to the host's HTTP port (IPv4 or IPv6 as set), closed again.
inline constexpr long kProbeConnectMs = 1000;
bool ProbeReachable(const WebSettings& s, long connectTimeoutMs = kProbeConnectMs);

}  // namespace kestrova
