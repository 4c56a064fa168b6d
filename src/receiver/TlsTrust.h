#pragma once
// What every libcurl handle of the receiver link shares: the one global set-up, the time-outs,
// and how a TLS peer is trusted. Certificates are always verified: against the system's
// certificate authorities, or, for a receiver with a self-signed certificate that the user has
// confirmed, against exactly that certificate (its SHA-256 fingerprint, kept per profile).
#include <curl/curl.h>

#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// libcurl's global set-up, run once per process before the first handle; safe from any thread.
void CurlGlobalInit();

// Network time-outs where a request gives none of its own.
inline constexpr long kConnectTimeoutMs = 5000;
inline constexpr long kTransferTimeoutMs = 30000;

struct TlsTrust {
    // Lower-case hex of the SHA-256 of the server's certificate (DER); empty: verify against the
    // system's certificate authorities.
    std::string pinnedSha256;
};

// Sets up a handle's TLS: the peer and its host name verified against the system's authorities,
// or, with a pin, the peer's certificate accepted only when it is exactly the pinned one (the host
// name is then not checked: a receiver's own certificate rarely names its address). Returns false
// when the pin is not a SHA-256 fingerprint or the TLS library cannot check it; the handle then
// refuses every certificate.
bool ApplyTls(CURL* curl, const TlsTrust& trust);

// The SHA-256 fingerprint of the certificate that the server at url presents, for the question
// that asks the user to trust it: "ftp://host:port/" (explicit TLS after the greeting) or
// "https://host:port/". The handshake is stopped as soon as the certificate arrives, so no user
// name, password or request ever reaches an unverified peer. nullopt when no certificate came.
std::optional<std::string> PeerCertificateSha256(const std::string& url, bool ipv6 = false,
                                                 std::string* error = nullptr);

// A transfer failed because the peer's certificate was not trusted (ask the user, with
// PeerCertificateSha256, whether to pin it).
bool IsCertificateFailure(CURLcode code);

// The fingerprint as 64 lower-case hex digits; colons and blanks are dropped, case is ignored.
// Empty when it is not a SHA-256 fingerprint.
std::string NormalizeFingerprint(std::string_view text);
// The fingerprint shown to the user: upper-case hex pairs joined by ":".
std::string FormatFingerprint(std::string_view hex);

// A receiver address fit to become the host of a URL: letters, digits and ".-:_%[]" only, so that
// no "/", "@", "?" or blank can change what the address names.
bool IsReceiverHost(std::string_view host);

// A host for a URL: IPv6 literals in brackets.
std::string UrlHost(std::string_view host);

}  // namespace kestrova
