#pragma once
// Provider bouquets are written only with the services file of settings version 2. A command that
// makes or fills them in a newer set says so once per run, so no work is lost unknowingly.
#include "FileSet.h"
#include "UiPort.h"

namespace kestrova {

// Whether the set's save writes provider bouquets at all.
inline bool SavesProviderBouquets(const FileSet& set) {
    return set.SettingsVersion == 2;
}

// Tells the user, when the set will not save them, that the provider bouquets just made or filled
// are lost at the save. Returns whether it told.
bool NoteProviderBouquetsNotSaved(const FileSet& set, UiPort& ui);

}  // namespace kestrova
