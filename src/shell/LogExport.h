#pragma once
// Saving the run log as a text file.
#include <QString>
#include <string>
#include <vector>

#include "RunLog.h"

namespace kestrova {

// One line of the saved log, without its line end: the severity left-aligned in 8 characters, a blank,
// the time in 19, a blank, then the text (at most its first 255 bytes, never splitting a UTF-8 character).
std::string FormatLogLine(const LogRow& row);

// Writes every row, CR LF after each line; the file is replaced whole or not at all. False with the
// reason when it cannot be written. The caller logs "Log file saved in %" only after success.
bool SaveLogText(const std::vector<LogRow>& rows, const QString& path, QString* error);

// The file name offered by the save dialog: the data folder + "Kestrova Logging.txt".
QString DefaultLogFileName(const QString& dir);

}  // namespace kestrova
