/*
 * Finds out whether a newer version is published and whether to tell the user. FetchVersionInfo
 * picks a server and loads its file, reaching the network only through the ports passed in;
 * JudgeVersionInfo then parses the body, compares versions and applies the skip setting. The two
 * are joined by VersionFetch alone, so the judging can run without a network. Problems travel as
 * text in the verdict's failure field.
 */
#include "VersionCheck.h"

#include <algorithm>
#include <charconv>

#ifndef KESTROVA_VERSION_PRIMARY_HOST
// The six server macros go together: a build that defines the primary host must define the other
// five too, because this block is then left out as a whole.
#define KESTROVA_VERSION_PRIMARY_HOST ""
#define KESTROVA_VERSION_PRIMARY_URL ""
#define KESTROVA_VERSION_SECONDARY_HOST ""
#define KESTROVA_VERSION_SECONDARY_URL ""
#define KESTROVA_VERSION_MIRROR_HOST ""
#define KESTROVA_VERSION_MIRROR_URL ""
#endif
#ifndef KESTROVA_WEBSITE
#define KESTROVA_WEBSITE ""
#endif
#ifndef KESTROVA_CONTACT
#define KESTROVA_CONTACT ""
#endif
#ifndef KESTROVA_TUTORIAL
#define KESTROVA_TUTORIAL ""
#endif

namespace kestrova {

namespace {

// Removes these characters wherever they stand, not just at the ends: "v1. 2" becomes "1.2".
std::string WithoutBlanksAndV(std::string_view text) {
    std::string out;
    for (char ch : text) {
        if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == 'v' || ch == 'V') continue;
        out.push_back(ch);
    }
    return out;
}

// The lines are views into body, which must outlive them. A final line end adds no empty line:
// "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> SplitLines(std::string_view body) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < body.size()) {
        size_t end = body.find('\n', start);
        if (end == std::string_view::npos) end = body.size();
        std::string_view line = body.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string Trimmed(std::string_view s) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative and be stripped
    // as blanks.
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

// Strict, unlike VersionToNumber: an empty text, an empty part as in "1..2", a non-digit or a part
// too large for 64 bits makes the whole text no version.
std::optional<std::vector<std::uint64_t>> VersionTuple(std::string_view text) {
    const std::string clean = WithoutBlanksAndV(text);
    if (clean.empty()) return std::nullopt;
    std::vector<std::uint64_t> parts;
    size_t start = 0;
    while (true) {
        const size_t dot = clean.find('.', start);
        const std::string_view part =
            std::string_view(clean).substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        std::uint64_t n = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
        // from_chars stops quietly at the first non-digit, so "3b" would pass as 3 without the
        // check on end.
        if (part.empty() || ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
        parts.push_back(n);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts;
}

int CompareVersionTuples(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
    const size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Missing parts count as 0, so 1.2 equals 1.2.0.
        const std::uint64_t x = i < a.size() ? a[i] : 0;
        const std::uint64_t y = i < b.size() ? b[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// Reads the parts from the right in steps of 100: "1.2.3" gives 3 + 200 + 10000 = 10203. Results
// compare well only between texts with equally many parts, each below 100: "1.2" gives 102, and
// "1.100" gives 200, just as "2.0" does.
std::int64_t VersionToNumber(std::string_view text) {
    const std::string clean = WithoutBlanksAndV(text);
    std::int64_t total = 0;
    std::int64_t weight = 1;
    size_t end = clean.size();
    while (true) {
        // Once a leading dot has been reached, end is 0 and end - 1 would wrap round to the
        // largest size.
        const size_t dot = end == 0 ? std::string::npos : clean.rfind('.', end - 1);
        const size_t start = dot == std::string::npos ? 0 : dot + 1;
        std::int64_t n = 0;
        // A part that cannot be read leaves n at 0 and adds nothing.
        std::from_chars(clean.data() + start, clean.data() + end, n);
        total += n * weight;
        // Stops after the eighth part from the right, where the weight is 10^14, so the weight
        // itself stays within 64 bits.
        if (dot == std::string::npos || weight > 1'000'000'000'000LL) break;
        weight *= 100;
        end = dot;
    }
    return total;
}

VersionFile ParseVersionFile(std::string_view body) {
    VersionFile f;
    const std::vector<std::string_view> lines = SplitLines(body);
    if (lines.size() <= 1) return f;
    std::vector<std::string_view> section;
    bool inside = false;
    for (std::string_view line : lines) {
        if (!inside) {
            if (line.find("---end---") != std::string_view::npos) break;
            if (line.find("Kestrova Version Info") != std::string_view::npos) inside = true;
            if (!inside) continue;
        } else if (line.find("---end---") != std::string_view::npos) {
            break;
        }
        section.push_back(line);
    }
    f.status = VersionFile::Status::Invalid;
    if (section.size() < 2) return f;
    f.status = VersionFile::Status::Ok;
    f.newest = WithoutBlanksAndV(section[1]);
    // The section's last line is not taken as a note: title, version, A and B yield only A.
    for (size_t i = 2; i + 1 < section.size(); ++i)
        f.notes.emplace_back(section[i]);
    return f;
}

std::vector<VersionServer> DefaultVersionServers() {
    // The order here is the order in which FetchVersionInfo tries them.
    return {{KESTROVA_VERSION_PRIMARY_HOST, KESTROVA_VERSION_PRIMARY_URL},
            {KESTROVA_VERSION_SECONDARY_HOST, KESTROVA_VERSION_SECONDARY_URL},
            {KESTROVA_VERSION_MIRROR_HOST, KESTROVA_VERSION_MIRROR_URL}};
}

std::string WebsiteAddress() {
    return KESTROVA_WEBSITE;
}
std::string ContactAddress() {
    return KESTROVA_CONTACT;
}
std::string TutorialAddress() {
    return KESTROVA_TUTORIAL;
}

// Uses the first server that answers the ping and fetches once. If that fetch fails, the later
// servers are not tried; the failure is reported instead. If no server answers, body stays empty
// and fetchFailed is not set here.
VersionFetch FetchVersionInfo(const std::vector<VersionServer>& servers, const VersionCheckPorts& ports,
                              bool manual) {
    VersionFetch out;
    for (size_t i = 0; i < servers.size(); ++i) {
        const VersionServer& s = servers[i];
        if (s.host.empty() || s.url.empty()) continue;
        // Only a negative result means no answer; 0 ms is a valid time.
        if (ports.ping(s, kEchoTimeoutMs) < 0) continue;
        out.server = static_cast<int>(i);
        FetchResult r = ports.fetch(s.url, kFetchConnectMs, manual ? kManualReadMs : kAutomaticReadMs);
        if (!r.ok) {
            out.fetchFailed = true;
            std::string e;
            // Puts the error on one line: each line break becomes " - ", with CR LF counted as
            // one, so "a\r\nb" turns into "a - b".
            for (size_t k = 0; k < r.error.size(); ++k) {
                const char ch = r.error[k];
                if (ch == '\r' || ch == '\n') {
                    if (ch == '\r' && k + 1 < r.error.size() && r.error[k + 1] == '\n') ++k;
                    e += " - ";
                } else {
                    e.push_back(ch);
                }
            }
            out.error = e;
        } else {
            out.body = std::move(r.body);
        }
        break;
    }
    return out;
}

// Failures are settled first, and each returns before the version fields are filled, so those
// fields mean something only when failure is empty.
VersionVerdict JudgeVersionInfo(const VersionFetch& fetch, std::string_view appVersion, bool manual,
                                const SkipSetting& skip) {
    VersionVerdict v;
    if (fetch.fetchFailed) {
        v.failure = fetch.error;
        return v;
    }
    const VersionFile file = ParseVersionFile(fetch.body);
    if (file.status == VersionFile::Status::NotFound) {
        v.failure = "info not found";
        return v;
    }
    const auto current = VersionTuple(Trimmed(appVersion));
    const auto newest = VersionTuple(file.newest);
    if (file.status == VersionFile::Status::Invalid || !current || !newest) {
        v.failure = "info invalid";
        return v;
    }
    v.current = WithoutBlanksAndV(appVersion);
    v.newest = file.newest;
    v.notes = file.notes;
    v.newer = CompareVersionTuples(*current, *newest) < 0;
    // An automatic check ends quietly when nothing is newer, while a manual one goes on so that
    // the user gets a reply either way.
    if (!manual && !v.newer) return v;
    // The skipped version: its text when it reads as a version, else the stored number.
    bool beyondSkip = true;
    // Number 0 means that nothing is skipped, whatever the text says. With 1.2.0 skipped, a
    // published 1.2.0 stays quiet and 1.3.0 is announced.
    if (skip.number != 0) {
        if (const auto skipped = VersionTuple(skip.text))
            beyondSkip = CompareVersionTuples(*skipped, *newest) < 0;
        else
            beyondSkip = skip.number < VersionToNumber(file.newest);
    }
    v.showDialog = manual || beyondSkip;
    // True only when an automatic check found a newer version that the skip setting held back.
    v.skippedLogged = !v.showDialog;
    return v;
}

}  // namespace kestrova
