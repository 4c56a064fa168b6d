#pragma once
// Which files a receive fetches and a send puts: the names taken from index and bouquet files and
// from the receiver's listings. Every name passes IsPlainFileName before it becomes a path; one
// that does not is reported and skipped.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kestrova {

class FtpReport;

// A name read from a file that is not a plain file name: "Invalid file name in % skipped:" and
// the line, as the readers report it.
void ReportUnsafeName(FtpReport& report, std::string_view source, std::string_view line);

// The user bouquets an index names, for a receive and for a send: lines beginning "#SERVICE" (any
// case); version 2 only those ending in the kind's suffix (".tv", ".radio"), the name after the
// last "/"; versions 3 and up the name between the line's first two quotes, else after its last
// ":" (the names the open reads, also where a name holds a ":"). File order, repeats kept.
std::vector<std::string> IndexBouquetNames(std::string_view content, int version, std::string_view suffix,
                                           std::string_view indexName, FtpReport& report);

// The alternatives files a bouquet file names: from a quote directly followed by "alternatives"
// up to and including the next suffix directly followed by a quote (searched from the twelfth
// byte after the quote). One name a line at most; lines without the closing part name none.
std::vector<std::string> AlternativesNamedIn(std::string_view content, std::string_view suffix,
                                             std::string_view bouquetName, FtpReport& report);

// The receiver's listing of a folder, for membership tests that ignore case.
class RemoteListing {
  public:
    RemoteListing() = default;
    explicit RemoteListing(std::vector<std::string> entries);
    const std::vector<std::string>& entries() const { return entries_; }
    // folder + name is listed (ignoring case).
    bool has(std::string_view folder, std::string_view name) const;
    // Takes folder + name out (ignoring case).
    void erase(std::string_view folder, std::string_view name);

  private:
    std::vector<std::string> entries_;
    std::unordered_set<std::string> lower_;
};

}  // namespace kestrova
