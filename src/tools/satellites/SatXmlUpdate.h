#pragma once
// The update and clear commands of satellites.xml: the transponders of the loaded services that
// the file lacks are added (the clear first removes the file's transponders no service uses), and
// the file is written at once. The set itself is not changed and not marked changed.
#include <string>

#include "FileSet.h"
#include "Footer.h"
#include "Options.h"
#include "Tables.h"
#include "UiPort.h"

namespace kestrova {

struct SatXmlCommandOptions {
    bool NewSatXMLBottom = false;  // added rows after the existing ones of their satellite
    bool ShowResultMsg = true;
    bool ConfirmDelete = true;
    FileSetOptions file;  // the backup option and the version of the stamp
};

struct SatXmlMergeCounts {
    int existing = 0;  // rows of the file after the clear's removal
    int added = 0;
};

// The work of both commands on a table already read: the clear removes unused rows first, then
// every satellite transponder of the set's services that the table lacks is added (a row with the
// same position, frequency, polarisation, symbol rate and FEC gives way to it). Positions compare
// with west as negative. Rows that carry multistream or T2-MI attributes are never replaced by
// such a row, and the clear keeps them while a service uses their frequency. Then the rows are
// put in the order they are written. Moves the progress window; reads the set only.
SatXmlMergeCounts MergeSetTransponders(const FileSet& set, SatXmlTable& table, bool clear, bool newAtBottom,
                                       UiPort& ui);

// "Update satellites.xml (add new entries from services)" (clear false) and "Clear satellites.xml
// (leave satellites for current services)" (clear true) on Dir's satellites.xml, with their
// question, log rows, progress and summary. Leaves the rows in set.cdsSatXML. True when the file
// was written.
bool UpdateSatXML(FileSet& set, bool clear, const SatXmlCommandOptions& options, const WriteStamp& stamp,
                  UiPort& ui);

}  // namespace kestrova
