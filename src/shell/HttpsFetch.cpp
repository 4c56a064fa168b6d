/*
 * Fetches a text over HTTP or HTTPS with libcurl and returns either the body or one readable
 * error. FetchText sets up the handle and blocks in curl_easy_perform, during which OnBody
 * collects the data into a Transfer on FetchText's stack. The tooLarge flag in that Transfer lets
 * FetchText tell its own abort from a network failure.
 */
#include "HttpsFetch.h"

#include <curl/curl.h>

#include <memory>

namespace kestrova {

namespace {

struct Transfer {
    std::string body;
    std::size_t maxBytes = 0;
    bool tooLarge = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Checked before appending, so the body never exceeds the limit. With maxBytes 10 and 8 bytes
    // held, a block of 2 is taken and a block of 3 aborts.
    if (t->body.size() + n > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // aborts the transfer
    }
    t->body.append(data, n);
    return n;
}

}  // namespace

FetchResult FetchText(const std::string& url, const FetchOptions& o) {
    FetchResult r;
    // Runs once per process, even with several threads calling. A failure is remembered too, so
    // later calls also return the start error.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(initialised ? curl_easy_init() : nullptr,
                                                             &curl_easy_cleanup);
    if (!curl) {
        r.error = "The network library could not be started";
        return r;
    }
    CURL* c = curl.get();
    Transfer t;
    t.maxBytes = o.maxBytes;
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!o.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, o.caFile.c_str());
    // Loopback addresses are reached directly even when the environment names a proxy.
    curl_easy_setopt(c, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, o.connectMs);
    // The limit for the whole transfer, redirects included: 5000 and 10000 would give 15000 ms.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, o.connectMs + o.readMs);
    // Refuses at once when the server announces too large a size; OnBody catches replies whose
    // size is not known beforehand.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.maxBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    if (!o.referer.empty()) curl_easy_setopt(c, CURLOPT_REFERER, o.referer.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);

    const CURLcode code = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // Must come before the general error branch: an abort by OnBody reaches here as a write error,
    // whose text would hide the real reason.
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        r.error = "The version file is larger than " + std::to_string(o.maxBytes) + " bytes";
    } else if (code != CURLE_OK) {
        r.error = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(code));
    } else if (status < 200 || status >= 300) {
        r.error = "HTTP error " + std::to_string(status);
    } else {
        r.ok = true;
        r.body = std::move(t.body);
    }
    return r;
}

}  // namespace kestrova
