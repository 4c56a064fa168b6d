/*
 * Gives one warning text to both the log and a box when the set's version is not 2; otherwise
 * stays silent and returns false.
 */
#include "ProviderNotice.h"

#include <string>

namespace kestrova {

bool NoteProviderBouquetsNotSaved(const FileSet& set, UiPort& ui) {
    if (SavesProviderBouquets(set)) return false;
    const std::string text = ui.tr(
        "Provider bouquets are saved only in settings version 2. The provider bouquets made or "
        "changed now will not be saved in settings version %.",
        {std::to_string(set.SettingsVersion)});
    ui.log('w', text);
    ui.message(BoxKind::Warning, text);
    return true;
}

}  // namespace kestrova
