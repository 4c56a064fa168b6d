#pragma once
// The check for a newer release: which version server answers, the version file it serves, and what
// the check then tells the user. Versions compare as tuples of whole numbers (6.0.10.0 is newer than
// 6.0.9.0). The check itself blocks (echo tests and an HTTPS request): run it off the UI thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// The parts of a version text with blanks and every "v"/"V" removed; nullopt when a part is not a
// whole number (or the text is empty).
std::optional<std::vector<std::uint64_t>> VersionTuple(std::string_view text);
// <0, 0 or >0; missing parts count as 0.
int CompareVersionTuples(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b);
// The stored form of "Skip new version": parts read from the right, weighted 1, 100, 10000, …
// Kept for the settings file only; comparisons use the tuples.
std::int64_t VersionToNumber(std::string_view text);

// The section of a version file between the line holding "Kestrova Version Info" and the line
// before the first following "---end---".
struct VersionFile {
    enum class Status { NotFound, Invalid, Ok } status = Status::NotFound;
    std::string newest;              // section line 2, blanks and "v"/"V" removed
    std::vector<std::string> notes;  // lines 3 to the second-to-last line of the section
};
VersionFile ParseVersionFile(std::string_view body);

// One version server: the host for the echo test and the address of its version file.
struct VersionServer {
    std::string host;
    std::string url;
};
// The three build-time servers: primary, secondary, mirror.
std::vector<VersionServer> DefaultVersionServers();
// The program's web page (the download page) and the other build-time addresses.
std::string WebsiteAddress();
std::string ContactAddress();
std::string TutorialAddress();

struct FetchResult {
    bool ok = false;
    std::string body;
    std::string error;  // the failure as text when !ok
};

// What the check needs from the outside world, so tests can drive every branch.
struct VersionCheckPorts {
    // Round-trip time in ms, -1 no answer in time or unknown host, -2 any other failure.
    std::function<int(const VersionServer&, int timeoutMs)> ping;
    std::function<FetchResult(const std::string& url, long connectMs, long readMs)> fetch;
};

inline constexpr int kEchoTimeoutMs = 1500;
inline constexpr long kFetchConnectMs = 1500;
inline constexpr long kManualReadMs = 8000;
inline constexpr long kAutomaticReadMs = 4000;

// What the worker brings back: the server's answer, not yet judged.
struct VersionFetch {
    bool fetchFailed = false;  // a server answered, its version file could not be fetched
    std::string error;         // the fetch error with every line break replaced by " - "
    std::string body;          // empty when no server answered
    int server = -1;           // index of the server used
};
// Pings the servers in order and fetches from the first that answers (never from a second one).
VersionFetch FetchVersionInfo(const std::vector<VersionServer>& servers, const VersionCheckPorts& ports,
                              bool manual);

// The stored values the judgement reads.
struct SkipSetting {
    std::int64_t number = 0;  // "Skip new version" (0 = none)
    std::string text;         // "Skip new version String"
};

struct VersionVerdict {
    // The argument of "Unable to complete Kestrova Version Check (%)" when the check failed
    // ("info not found", "info invalid", the fetch error, or the bad version text).
    std::optional<std::string> failure;
    bool newer = false;
    bool showDialog = false;
    bool skippedLogged = false;  // a newer version the user chose to skip: only a log row
    std::string current;         // the running version without "v"/"V"
    std::string newest;
    std::vector<std::string> notes;
};
// Judges a fetch as the check does: the failure to report, or whether the new-version dialog shows.
VersionVerdict JudgeVersionInfo(const VersionFetch& fetch, std::string_view appVersion, bool manual,
                                const SkipSetting& skip);

}  // namespace kestrova
