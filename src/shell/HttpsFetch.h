#pragma once
// A small HTTPS GET for the version file: certificates verified, redirects only to http/https, the
// reply capped, explicit time-outs. Blocking; run it off the UI thread.
#include <cstddef>
#include <string>

#include "VersionCheck.h"

namespace kestrova {

struct FetchOptions {
    long connectMs = kFetchConnectMs;
    long readMs = kManualReadMs;
    std::size_t maxBytes = std::size_t{1} << 20;
    std::string referer;
    // Trusted certificates in place of the system's (tests); empty = the system's store.
    std::string caFile;
};

FetchResult FetchText(const std::string& url, const FetchOptions& options);

}  // namespace kestrova
