/*
 * Builds the closing line of a written file from a version text and a local time.
 */
#include "Footer.h"

#include <cstdio>
#include <ctime>

namespace kestrova {

std::string FooterLine(const WriteStamp& stamp) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t tt = std::chrono::system_clock::to_time_t(stamp.when);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[40];
    // Gives, for example, "05Mar2024 07:08:09"; tm_year counts from 1900, and tm_mon from 0, as
    // kMonths does.
    std::snprintf(buf, sizeof buf, "%02d%s%04d %02d:%02d:%02d", tm.tm_mday, kMonths[tm.tm_mon % 12],
                  tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return "Edited with Kestrova " + stamp.version + " on " + buf;
}

}  // namespace kestrova
