/*
 * Turns log rows into text lines with fixed columns and writes them in one go, so an existing file
 * is replaced only once all the text is written.
 */
#include "LogExport.h"

#include <QDir>
#include <QSaveFile>

#include "TextUtil.h"

namespace kestrova {

namespace {
constexpr size_t kMaxTextBytes = 255;

// Pads but never cuts: a value longer than its width pushes the rest to the right. Otherwise the
// text of a log line starts at byte 29 (8 + 1 + 19 + 1), counted from 0.
void PadRight(std::string& out, std::string_view s, size_t width) {
    out.append(s);
    if (s.size() < width) out.append(width - s.size(), ' ');
}
}  // namespace

std::string FormatLogLine(const LogRow& row) {
    std::string line;
    PadRight(line, row.Severity, 8);
    line.push_back(' ');
    PadRight(line, row.Time, 19);
    line.push_back(' ');
    line.append(Utf8Prefix(row.Text, kMaxTextBytes));
    return line;
}

bool SaveLogText(const std::vector<LogRow>& rows, const QString& path, QString* error) {
    std::string text;
    for (const LogRow& r : rows)
        text.append(FormatLogLine(r)).append("\r\n");
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !out.commit()) {
        if (error) *error = out.errorString();
        return false;
    }
    return true;
}

QString DefaultLogFileName(const QString& dir) {
    return QDir(dir).filePath(QStringLiteral("Kestrova Logging.txt"));
}

}  // namespace kestrova
