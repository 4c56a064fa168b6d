#pragma once
// Alternatives files: one group of services that the receiver tries in turn for one bouquet entry.
#include <string>
#include <string_view>
#include <vector>

#include "FileSet.h"
#include "Options.h"
#include "SetFolder.h"

namespace kestrova {

class UiPort;

// An alternatives file that a written user bouquet file names.
struct AltFileToWrite {
    std::string altFileName;
    std::string altName;   // the group name as read (altDescrOrg)
    std::string altBName;  // the bouquet the group belongs to
    friend bool operator==(const AltFileToWrite&, const AltFileToWrite&) = default;
};

struct AlternativesRead {
    std::string groupName;   // the "#NAME" text as read
    std::string memberLine;  // the group's first member line: the bouquet entry takes its identity
    bool hasMember = false;  // false: nothing to hand back, the entry keeps its own reference
};

// Reads the alternatives file altFile, named in the user bouquet file bouquetFile whose bouquet
// is called bouquetName, and adds its members to cdsAlt: the first occurrence of a member in file
// order is kept, numbered upwards in file order (the last member takes the number of lines - 2).
// Bad member lines are logged against the bouquet file and added to errors. IoError passes through.
AlternativesRead ReadAlternatives(FileSet& set, const SetFolder& folder, std::string_view altFile,
                                  std::string_view bouquetName, std::string_view bouquetFile,
                                  const FileSetOptions& options, UiPort& ui, int& errors);

// One group's alternatives file (CR LF line ends): "#NAME " + altName, then the members of
// altFileName/altBName in ascending altSeqNr (equal numbers keep table order; numbers outside
// 0 to 9999 are not written), each followed by its description line when it has one.
std::string AlternativesContent(const FileSet& set, const std::string& altFileName,
                                const std::string& altName, const std::string& altBName);

// The files of one save's groups, in the order given: the same as AlternativesContent for each, with
// the members sorted out in one pass over cdsAlt.
std::vector<std::string> AlternativesContents(const FileSet& set, const std::vector<AltFileToWrite>& files);

}  // namespace kestrova
