#pragma once
// A loaded file-set: its tables, its bouquet tree and the working state the readers and writers keep.
#include <cstdint>
#include <string>

#include "BouquetTree.h"
#include "Tables.h"

namespace kestrova {

class UiPort;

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
