#pragma once
// The run log: rows of severity, time and text, kept for the run.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

struct LogRow {
    std::string Severity;  // "Info", "Warning", "Error" or "?????"
    std::string Time;      // "yyyy-mm-dd hh:mm:ss", local time
    std::string Text;      // trimmed, at most 150 bytes
};

class RunLog {
  public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    RunLog();
    explicit RunLog(Clock clock);

    // Appends a row; "i", "w", "e" become "Info", "Warning", "Error", any other letter "?????".
    // A blank text is not logged.
    void log(char severity, std::string_view text);

    const std::vector<LogRow>& rows() const { return rows_; }
    void clear() { rows_.clear(); }

    static std::string SeverityName(char severity);
    static std::string FormatTime(std::chrono::system_clock::time_point t);

  private:
    Clock clock_;
    std::vector<LogRow> rows_;
};

}  // namespace kestrova
