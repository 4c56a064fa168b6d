#pragma once
// The service flags the program edits (K keep, N new, X its own mark) and the parental locks of
// services, entries and bouquets, set and cleared from the services list, the contents list and
// the Edit menu. A service's lock is its servLock; an entry without a service is locked by a lock
// row of its own; a bouquet by its node's Locked.
#include "ListsContext.h"

namespace kestrova {

// "Toggle Parental Lock" of the services list: each selected service is locked when it was not,
// else unlocked; every row of it in the shown bouquet shows the new state. Returns the number of
// services toggled.
int ToggleServiceLocks(ListsContext& c);

// "Toggle Parental Lock" of the contents list, for the selected entries other than markers and
// kind s: an entry with a service toggles the service's lock (decided from servLock); one
// without adds or removes its own lock row. Each service or lock row is toggled once per run.
// Returns the number of locks toggled.
int ToggleEntryLocks(ListsContext& c);

struct ClearedLocks {
    int services = 0;
    int bouquets = 0;
    int other = 0;
};
// "Clear ALL Parental Locks": no question.
ClearedLocks ClearAllLocks(ListsContext& c);

// "Set Keep Flag" "On" / "Off" for the selected services. Returns the number of services.
int SetKeepFlag(ListsContext& c, bool on);

// "Mark services not in Userbouquets with flag "X"": over the services the list's filter shows,
// the mark is set on those in no TV or radio user bouquet and cleared on the others. The set is
// not marked changed (the mark is never written). Returns the number marked.
int MarkServicesNotInUserbouquets(ListsContext& c);

struct ClearedFlags {
    int n = 0;
    int x = 0;
};
// "Clear "N" and "X" flags for selected service(s)", and the Edit menu's "Clear ALL "N" and "X"
// flags": only those two bits are cleared; the set counts as changed only when an N went.
ClearedFlags ClearNewAndMarkOfSelected(ListsContext& c);
ClearedFlags ClearAllNewAndMark(ListsContext& c);

}  // namespace kestrova
