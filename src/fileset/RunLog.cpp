/*
 * Turns a message into a row of severity word, local time and trimmed text, and keeps the rows in
 * memory until they are cleared. The time comes from a clock passed in at construction, the
 * system's by default, so a caller can fix it.
 */
#include "RunLog.h"

#include <ctime>

#include "TextUtil.h"

namespace kestrova {

namespace {
constexpr size_t kMaxLogText = 150;
}

RunLog::RunLog() : RunLog([] { return std::chrono::system_clock::now(); }) {}

RunLog::RunLog(Clock clock) : clock_(std::move(clock)) {}

std::string RunLog::SeverityName(char severity) {
    switch (severity) {
        case 'i':
            return "Info";
        case 'w':
            return "Warning";
        case 'e':
            return "Error";
        default:
            return "?????";
    }
}

std::string RunLog::FormatTime(std::chrono::system_clock::time_point t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

void RunLog::log(char severity, std::string_view text) {
    std::string_view t = Trim(text);
    if (t.empty()) return;
    // The limit counts bytes, not characters: 150 ASCII letters fit whole, but only 75 two-byte
    // ones.
    if (t.size() > kMaxLogText) t = Utf8Prefix(t, kMaxLogText);
    rows_.push_back(LogRow{SeverityName(severity), FormatTime(clock_()), std::string(t)});
}

}  // namespace kestrova
