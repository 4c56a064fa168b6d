#pragma once
// Editing the alternatives of a bouquet entry (settings version 4): the group of the selected
// entry shown in the alternatives list, made from an entry, services joining it by a drop,
// members reordered and deleted. Members are cdsAlt rows; a group is one file name within one
// bouquet name.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "DragDrop.h"
#include "ListsContext.h"

namespace kestrova {

// One row of the alternatives list.
struct AltListRow {
    std::string name;      // the member's name (altName)
    std::string typeText;  // altTypeTxt
    std::string posText;   // "T", "C" or the position in degrees
    int32_t SID = 0;
    int32_t Uniq = 0;
    int32_t TSID = 0;
    int32_t NID = 0;
    int32_t ServType = 0;
    std::string owner;  // the owning entry's name (altDescr)

    ServiceKey key() const { return {SID, Uniq, TSID, NID, ServType}; }
};

// The alternatives panel: hidden until an entry with alternatives is selected.
struct AlternativesPanel {
    bool visible = false;
    std::string caption;   // _lAltName: the entry's caption
    std::string fileName;  // AltNameGlobal
    std::string bouquet;   // the bouquet name the group belongs to
    ServiceKey owner;      // the entry's identity: the primary service
    std::vector<AltListRow> rows;
    std::vector<size_t> selected;  // ascending

    // _lAltT: a blank and the number of members.
    std::string countText() const { return " " + std::to_string(rows.size()); }
    void hide() { *this = AlternativesPanel{}; }
};

// Whether the row of the shown bouquet stands for a group: settings version 4, and cdsAlt holds a
// member with the entry's identity, its caption as the owner, the bouquet's name and its file.
bool EntryHasAlternatives(const FileSet& set, const ShownBouquet& shown, const DetRow& row);

// lvDetSelectItem: shows the group of the selected contents row, or hides the panel.
void ShowAlternativesOfSelection(ListsContext& c, AlternativesPanel& panel);

// The members of a group in sequence order (equal numbers keep table order).
std::vector<size_t> GroupMembers(const AltTable& alt, const std::string& fileName,
                                 const std::string& bouquet);

// AddAlternatives: makes the group of the one selected entry, its service the primary member.
// Refuses data services and renamed entries with an error box; nothing happens in a provider
// bouquet. True when the group was made.
bool AddAlternatives(ListsContext& c, AlternativesPanel& panel);

// lvAltDragOver: drags from the services list or the alternatives list itself.
bool AlternativesAccepts(const AlternativesPanel& panel, DragSource source);

// lvAltDragDrop from the services list: the selected services join the group at the drop row (none:
// the end); a service already in it is refused with a warning. Returns the number added.
int DropServicesOnAlternatives(ListsContext& c, AlternativesPanel& panel, std::optional<size_t> dropRow);
// lvAltDragDrop from the alternatives list: the selected members move to the drop row.
bool MoveWithinAlternatives(ListsContext& c, AlternativesPanel& panel, std::optional<size_t> dropRow);

// AltDeleteEntryClick: deletes the selected members after the question. The primary service stays
// while other members stay; the last member gone, the group is gone and the entry loses its file.
// Returns the number deleted.
int DeleteAlternatives(ListsContext& c, AlternativesPanel& panel);

}  // namespace kestrova
