#pragma once
// A loaded file-set: its tables, its bouquet tree and the working state the readers and writers keep.
#include <cstdint>
#include <string>
#include <vector>

#include "BouquetTree.h"
#include "Tables.h"
#include "UnusedTransponders.h"

namespace kestrova {

class UiPort;

// A line of an index file that names no bouquet, with its "#DESCRIPTION" line when it has one
// (CR LF ends included). Written back before the bouquet it stood before; at the end when that
// bouquet is gone or it stood last (beforeFile empty).
struct IndexLine {
    std::string beforeFile;
    std::string lines;
};

struct FileSet {
    ServiceTable cdsSERV;
    TransponderTable cdsTSID;
    EntryTable cdsFTV;
    EntryTable cdsFRD;
    EntryTable cdsFBQ;
    LockTable cdsLock;
    AltTable cdsAlt;
    PosTable cdsPos;
    // The rows of satellites.xml while its commands work on them; each command reads the file anew.
    SatXmlTable cdsSatXML;
    BouquetTree tree;
    // Transponders of the services file that no service uses (not in the save's rebuilt cdsTSID).
    UnusedTransponders unusedTransponders;
    // Lines of the index files that name no bouquet (markers, spacers), kept in their places.
    std::vector<IndexLine> tvIndexLines;
    std::vector<IndexLine> radioIndexLines;

    // Working state.
    std::string Dir;  // folder of the set, without a trailing separator
    int SettingsVersion = 4;
    std::string ServFilename = "lamedb";
    std::string EplTVFilename = "bouquets.tv";
    std::string EplRDFilename = "bouquets.radio";
    bool BlackList = true;
    int32_t HighAceNr = 0;
    int32_t MaxNr = 0;
    bool AutoOpen = false;
    std::string SatCable = "s";
    std::string V3OrderBy1;
    std::string V3OrderBy2;

    EntryTable& entries(BouquetKind kind) {
        return kind == BouquetKind::TV ? cdsFTV : kind == BouquetKind::Radio ? cdsFRD : cdsFBQ;
    }
    std::vector<IndexLine>& indexLines(BouquetKind kind) {
        return kind == BouquetKind::Radio ? radioIndexLines : tvIndexLines;
    }
    const std::vector<IndexLine>& indexLines(BouquetKind kind) const {
        return kind == BouquetKind::Radio ? radioIndexLines : tvIndexLines;
    }
    const EntryTable& entries(BouquetKind kind) const {
        return kind == BouquetKind::TV ? cdsFTV : kind == BouquetKind::Radio ? cdsFRD : cdsFBQ;
    }
    // Name of the lock file for the version and lock mode.
    std::string lockFilename() const;
    // Empties every table and the tree (the working state stays).
    void clearTables();
};

// Sets the settings version with its file names and shows them in the status bar (panels 3 and 4).
// Any other number leaves version and names as they were and shows the current version.
void SetVersionDefaults(FileSet& set, int version, UiPort& ui);

}  // namespace kestrova
