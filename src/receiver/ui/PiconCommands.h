#pragma once
// The picon commands as the menus call them: each a single function over the folder, the port and
// the display cache, so wiring one into a menu is one row of its command table.
#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "FileSet.h"
#include "PiconCache.h"
#include "Picons.h"
#include "ShownBouquet.h"
#include "UiPort.h"

namespace kestrova::ui {

// "Select Picon": the chosen existing PNG file, or an empty path when cancelled.
std::filesystem::path ChoosePiconFile(QWidget* parent, UiPort& ui);

// AssignPicontoserviceClickServ / ...Det once a file is chosen: refuses a file that is no readable
// PNG, copies it unchanged to the picon folder and refreshes the cache. True when the row now has a picon.
bool AssignPiconFile(const std::filesystem::path& chosen, const std::string& stem, PiconCache& cache,
                     UiPort& ui);
// The whole command: the file dialog, then the assignment.
bool runAssignPicon(QWidget* parent, const std::string& stem, PiconCache& cache, UiPort& ui);

// RemovePiconofserviceClickServ / ...Det: the stems of the rows to handle (for the contents list
// only rows that show a picon). Returns the count the box reported.
int runRemovePicons(const std::vector<std::string>& stems, PiconCache& cache, UiPort& ui);

// The contents list's forms: the picon of the selected entry (one, not a marker), and the picons
// of the selected entries that show one; every selected row is deselected.
bool runAssignPiconToEntry(QWidget* parent, const ShownBouquet& shown, PiconCache& cache, UiPort& ui);
int runRemovePiconsOfEntries(ShownBouquet& shown, PiconCache& cache, UiPort& ui);
// The services list's form: its rows always take the "1_0_" stem.
bool runAssignPiconToService(QWidget* parent, const ServiceRow& service, PiconCache& cache, UiPort& ui);

// fmPiconCleanupClick.
PiconCleanUpResult runPiconCleanup(const FileSet& set, PiconCache& cache, UiPort& ui);

// PreparePiconsforUpload from a menu or the send's dialog: packs on a worker with progress.
bool runPreparePicons(const std::filesystem::path& folder, UiPort& ui);

}  // namespace kestrova::ui
