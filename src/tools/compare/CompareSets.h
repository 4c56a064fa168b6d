#pragma once
// Comparing the loaded set's services with another services file. The other file is read into a
// set of its own, so nothing of the loaded set changes; it counts as the newer one: what only it
// has is offered as "Add", what only the loaded set has as "Delete", and a service of both whose
// name, package, satellite system or modulation differs as "Update".
#include <cstdint>
#include <string>
#include <vector>

#include "FileSet.h"
#include "Options.h"
#include "UiPort.h"

namespace kestrova {

enum class DiffAction : uint8_t { Add, Update, Delete };

// The English word of an action (translated for display).
const char* DiffActionText(DiffAction action);

// One difference. The service values come from the other file's service for "Add" and "Update",
// from the loaded set's for "Delete"; the identity finds both services again at the merge.
struct DiffRow {
    DiffAction action = DiffAction::Add;
    bool checked = true;
    ServiceKey key;
    std::string name;     // CleanText of the name
    std::string package;  // CleanText of the package
    std::string typeText;
    std::string stc;  // "s", "c" or "t"
    int32_t pos = 0;
    int32_t freq = 0;
    int32_t pol = 0;
    int32_t symb = 0;
    int32_t fec = 0;
    // "Update": the loaded service's cleaned name + "/" + its cleaned package.
    std::string oldNamePackage;
};

// The dialog's columns in data order: the caption, then the texts 0 to 12 (13, the type number,
// is the identity's and has no column).
enum class DiffCol : uint8_t {
    Name,
    Package,
    Type,
    Satpos,
    Frequency,
    Pol,
    Symbolrate,
    FEC,
    SID,
    TSID,
    NID,
    Namespace,
    Action,
    OldNamePackage,
};
inline constexpr int kDiffColumnCount = 14;
// The English column caption (translated for display).
const char* DiffColumnCaption(DiffCol col);

// The position column's value for sorting: tenths of a degree for satellites (west negative, as
// the files hold them), 8888 for terrestrial and 9999 for cable services, so those come last.
int32_t DiffSortPosition(const DiffRow& row);

// The other set of a comparison: its services file read in compare mode.
struct OtherSet {
    FileSet set;
    std::string file;  // full path of the services file
};

// Reads the services file at path into other (emptied first) in compare mode, with the loaded
// set's settings version. False, after the reader's own box and "Error reading services file",
// when the file cannot be read or is no services database. Erroneous entries give the warning box
// with their count and the comparison goes on without them.
bool ReadOtherServices(const std::string& path, const FileSet& loaded, OtherSet& other,
                       const FileSetOptions& options, UiPort& ui);

// Every difference, in ascending name order (without regard to ASCII case; services of one name
// in identity order, the other file's first). Drives the progress window over both passes.
std::vector<DiffRow> CompareSets(const FileSet& loaded, const FileSet& other, const FileSetOptions& options,
                                 UiPort& ui);

// A header click: sorts the rows ascending by the column, keeping the order of equal rows. Texts
// compare without regard to ASCII case, numbers as numbers.
void SortDiffRows(std::vector<DiffRow>& rows, DiffCol col, UiPort& ui);

}  // namespace kestrova
