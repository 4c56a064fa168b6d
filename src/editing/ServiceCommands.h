#pragma once
// The commands of the services list that change or remove whole services: deleting them from
// every bouquet or from the set (also every service of one position), the package name, the
// change to TV type and the renumbering. Each keeps the entry tables, the alternatives, the shown
// bouquet and the services list in step; each works on the selected rows of the services list.
#include <string>

#include "ListsContext.h"

namespace kestrova {

// "Delete service(s) from all Bouquets": no question. Returns the number of entries deleted.
int DeleteFromAllBouquets(ListsContext& c);

// "Delete Service(s)": asks when ConfirmDelete is on, then deletes the services, their entries
// in every bouquet and their alternatives members. showResult is off for the cut, which deletes
// through it. Returns the number of services deleted.
int DeleteServices(ListsContext& c, bool showResult);
inline int DeleteServices(ListsContext& c) {
    return DeleteServices(c, c.options.ShowResultMsg);
}

// A "Delete Satellite" entry: selects the rows the filter shows whose "Satellite" column reads
// caption and deletes them as above. Returns the number of services deleted.
int DeleteServicesOfPosition(ListsContext& c, const std::string& caption);

// "Edit Package name": the input box preset with the first selected service's package. A name
// with control characters, or one that would make a services-file line longer than the receiver
// reads, is refused. Returns the number of services changed.
int EditPackageName(ListsContext& c);

// "Change type to TV": the services, their entries and their alternatives members get type 1. A
// service whose TV identity is already in the set is refused (logged, box) and left as it is.
// Returns the number of services changed.
int ChangeTypeToTV(ListsContext& c);

// "Renumber all services": channel numbers 200, 201, ... in the services list's order, every
// service of the set whatever the filter. Returns the number of services numbered.
int RenumberAllServices(ListsContext& c);

}  // namespace kestrova
