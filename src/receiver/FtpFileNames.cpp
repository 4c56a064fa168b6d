/*
 * Picks file names out of index and bouquet text and answers whether a receiver has a file. Both
 * readers go line by line and hand each candidate to Take(), which keeps plain names, reports
 * others and passes over empty ones. RemoteListing holds the entries as received beside a
 * lower-case set for lookups, and erase() keeps the two in step.
 */
#include "FtpFileNames.h"

#include <algorithm>

#include "BouquetLines.h"
#include "FtpLog.h"
#include "SetFolder.h"
#include "TextUtil.h"

namespace kestrova {

namespace {

std::string_view AfterLast(std::string_view s, char c) {
    size_t p = s.rfind(c);
    return p == std::string_view::npos ? s : s.substr(p + 1);
}

// Keeps a plain name, reports any other; empty names are passed over silently.
void Take(std::vector<std::string>& names, std::string_view name, std::string_view source,
          std::string_view line, FtpReport& report) {
    if (name.empty()) return;
    if (!IsPlainFileName(name)) {
        ReportUnsafeName(report, source, line);
        return;
    }
    names.emplace_back(name);
}

}  // namespace

void ReportUnsafeName(FtpReport& report, std::string_view source, std::string_view line) {
    report.step('e', "Invalid file name in % skipped:", {source});
    report.verbatim(FtpTarget::Both, 'e', "--data: " + std::string(line));
}

std::vector<std::string> IndexBouquetNames(std::string_view content, int version, std::string_view suffix,
                                           std::string_view indexName, FtpReport& report) {
    std::vector<std::string> names;
    LineReader lines(content);
    std::string_view raw;
    while (lines.next(raw)) {
        // A trailing space or CR would otherwise make the suffix test below fail.
        std::string_view line = TrimRight(raw);
        if (!StartsWithNoCase(line, "#service")) continue;
        std::string_view name;
        if (version == 2) {
            if (!EndsWithNoCase(line, suffix)) continue;
            name = AfterLast(line, '/');
        } else if (auto quoted = QuotedName(line)) {
            name = *quoted;
        } else {
            name = AfterLast(line, ':');
        }
        Take(names, Trim(name), indexName, line, report);
    }
    return names;
}

std::vector<std::string> AlternativesNamedIn(std::string_view content, std::string_view suffix,
                                             std::string_view bouquetName, FtpReport& report) {
    std::vector<std::string> names;
    std::string closing = std::string(suffix) + '"';
    LineReader lines(content);
    std::string_view line;
    while (lines.next(line)) {
        size_t quote = line.find("\"alternatives");
        if (quote == std::string_view::npos) continue;
        size_t start = quote + 1;
        size_t end = line.find(closing, start + 11);
        if (end == std::string_view::npos) continue;
        // The length takes in the suffix but not the closing quote: in "alternatives.a.tv" with
        // its opening quote at 0, start is 1 and end 15, so 15 + 3 - 1 = 17 characters are taken.
        Take(names, line.substr(start, end + suffix.size() - start), bouquetName, line, report);
    }
    return names;
}

RemoteListing::RemoteListing(std::vector<std::string> entries) : entries_(std::move(entries)) {
    for (const std::string& e : entries_)
        lower_.insert(LowerAscii(e));
}

bool RemoteListing::has(std::string_view folder, std::string_view name) const {
    // The two parts are joined as they are, so folder must end in its slash.
    return lower_.count(LowerAscii(std::string(folder) + std::string(name))) != 0;
}

void RemoteListing::erase(std::string_view folder, std::string_view name) {
    std::string key = LowerAscii(std::string(folder) + std::string(name));
    if (lower_.erase(key) == 0) return;
    // Entries that differ only in case share one key in lower_, so all of them go together.
    std::erase_if(entries_, [&](const std::string& e) { return LowerAscii(e) == key; });
}

}  // namespace kestrova
