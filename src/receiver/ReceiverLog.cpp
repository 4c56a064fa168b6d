/*
 * Translates a receiver line once and gives the same text to the run log, the FTP log or both, as
 * the line's flags say.
 */
#include "ReceiverLog.h"

namespace kestrova {

std::string LineText(UiPort& ui, const ReceiverLine& line) {
    const auto& a = line.args;
    switch (a.size()) {
        case 0:
            return ui.tr(line.english);
        case 1:
            return ui.tr(line.english, {a[0]});
        case 2:
            return ui.tr(line.english, {a[0], a[1]});
        default:
            // Four or more arguments also land here, and those after the third are not used.
            return ui.tr(line.english, {a[0], a[1], a[2]});
    }
}

void WriteLine(UiPort& ui, ReceiverLogSink* ftpLog, const ReceiverLine& line) {
    const std::string text = LineText(ui, line);
    if (line.toRunLog) ui.log(line.severity, text);
    if (line.toFtpLog && ftpLog) ftpLog->addLine(text, line.colour);
}

void WriteLines(UiPort& ui, ReceiverLogSink* ftpLog, const std::vector<ReceiverLine>& lines) {
    for (const ReceiverLine& l : lines)
        WriteLine(ui, ftpLog, l);
}

}  // namespace kestrova
