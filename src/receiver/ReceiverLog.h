#pragma once
// Receiver steps are written twice: to the FTP dialog's log and, with a severity, to the run log.
// Work that runs off the UI thread collects its lines and the UI thread writes them.
#include <string>
#include <string_view>
#include <vector>

#include "UiPort.h"

namespace kestrova {

enum class LineColour { Normal, Red };

// The FTP dialog's log (kept also while the dialog is hidden).
class ReceiverLogSink {
  public:
    virtual ~ReceiverLogSink() = default;
    virtual void addLine(std::string_view text, LineColour colour) = 0;
};

// One message: an English template (the translation key) with its arguments.
struct ReceiverLine {
    char severity = 'i';
    std::string english;
    std::vector<std::string> args;
    bool toRunLog = true;
    bool toFtpLog = true;
    LineColour colour = LineColour::Normal;
};

inline ReceiverLine Line(char severity, std::string english, std::vector<std::string> args = {}) {
    return ReceiverLine{severity, std::move(english), std::move(args)};
}

// The translated text of a line.
std::string LineText(UiPort& ui, const ReceiverLine& line);
// Writes each line to the run log and the FTP log (when given), in order.
void WriteLines(UiPort& ui, ReceiverLogSink* ftpLog, const std::vector<ReceiverLine>& lines);
void WriteLine(UiPort& ui, ReceiverLogSink* ftpLog, const ReceiverLine& line);

// What a log line shows in place of a password: a fixed mask that tells nothing of its length.
inline constexpr std::string_view kPasswordMask = "********";

}  // namespace kestrova
