#pragma once
// The "Edited with" line that ends the services database and "bouquets".
#include <chrono>
#include <string>

namespace kestrova {

struct WriteStamp {
    std::string version;  // four numbers joined by "."
    std::chrono::system_clock::time_point when;
};

// "Edited with Kestrova " + version + " on " + "ddmmmyyyy hh:mm:ss" (local time, English month).
std::string FooterLine(const WriteStamp& stamp);

}  // namespace kestrova
