#pragma once
// Cut, copy and paste of services and bouquet entries through the program's own clipboard
// format, and the two "Copy service reference to clipboard" commands.
#include <string>

#include "ClipboardPort.h"
#include "ListsContext.h"
#include "PrivateClipboard.h"

namespace kestrova {

// What the clipboard commands work with besides the lists.
struct ClipboardContext {
    PrivateClipboard& records;
    ClipboardPort& port;
};

// ServCutClick: the selected services onto the clipboard; a cut then deletes them (with the
// delete question). False when nothing was placed.
bool CutOrCopyServices(ListsContext& c, ClipboardContext& clip, bool cut);
// ServPasteClick: the services of the clipboard's entries of kind n that the set lacks are added.
// Returns the number added.
int PasteIntoServices(ListsContext& c, ClipboardContext& clip);

// DetCutClick: the selected entries of the shown bouquet onto the clipboard; a cut then deletes
// them (with the delete question). False when nothing was placed.
bool CutOrCopyEntries(ListsContext& c, ClipboardContext& clip, bool cut);
// DetPasteClick: the clipboard's entries go into the shown bouquet before its first selected row
// (the end when none), with their services where the set lacks them. Returns the number of
// services and streams added.
int PasteIntoShownBouquet(ListsContext& c, ClipboardContext& clip);

// A picon stem: "1_0_" ("4097_0_" for streams of kind y), then type, SID, TSID, NID and namespace
// in upper-case hexadecimal, then "_0_0_0".
std::string PiconStem(char kind, int32_t type, int32_t sid, int32_t tsid, int32_t nid, int32_t uniq);
// "Copy service reference to clipboard" of the services list and of the contents list: the picon
// stem of the one selected row as text. False when not exactly one row is selected.
bool CopyServiceReference(ListsContext& c, ClipboardPort& port);
bool CopyEntryReference(ListsContext& c, ClipboardPort& port);

}  // namespace kestrova
