#pragma once
// The services database ("lamedb" in versions 3 and 4, "services" in version 2): its reader, the
// transponder rebuild of the save, and its writer.
#include <string>
#include <string_view>
#include <vector>

#include "FileSet.h"
#include "Footer.h"
#include "Options.h"

namespace kestrova {

class UiPort;

// Reads a services database from its bytes into set: cdsTSID and cdsSERV are replaced, cdsPos gets
// the positions met, HighAceNr the number of services. filename names the file in the log rows.
// Result: the number of bad lines, or -1 when the content is no services database (a box was shown
// and nothing in set was changed). Unless compare, the header sets the settings version and the
// channel numbers raise MaxNr; in compare mode set.SettingsVersion must already hold the version
// of the loaded set, and nothing outside set is touched.
int ReadServices(std::string_view content, std::string_view filename, FileSet& set, bool compare,
                 const FileSetOptions& options, UiPort& ui);

// Empties cdsTSID and rebuilds it from the services in servAceNr order: the first service on a
// transponder gives its values; a transponder line kept raw goes with it.
void RebuildTransponders(FileSet& set);

// The whole services database for set.SettingsVersion, from cdsTSID and cdsSERV, LF line ends.
std::string ServicesContent(const FileSet& set, const FileSetOptions& options, const WriteStamp& stamp);
// The same in the parts a large set's is made in on a few threads, to be written one after the other.
std::vector<std::string> ServicesContentParts(const FileSet& set, const FileSetOptions& options,
                                              const WriteStamp& stamp);

// The same in `count` pieces that can be made apart, on any threads, and written in order as each
// is made: the first holds the header and the transponders, the last the end and the footer, and
// each a share of the services. The set must not change until every piece is made.
class ServicesPieces {
  public:
    ServicesPieces(const FileSet& set, const FileSetOptions& options, const WriteStamp& stamp, size_t count);
    size_t size() const { return count_; }
    std::string piece(size_t i) const;
    // The threads a set's services are worth.
    static size_t threadsFor(const FileSet& set);

  private:
    void writeTransponders(std::string& out) const;
    const FileSet& set_;
    const WriteStamp stamp_;
    const int version_;
    const bool pliFormat_;
    const size_t count_;
    std::vector<size_t> order_;  // services in running-number order
};

namespace detail {
// Reads and writes every services section on the calling thread (a large one is otherwise read
// and written in shares).
void ServicesOnOneThread(bool on);
}  // namespace detail

}  // namespace kestrova
