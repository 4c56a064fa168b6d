#pragma once
// The IPTV submenu's commands of the contents list, each one function the command table can call.
#include "FileSet.h"
#include "ListOptions.h"
#include "ShownBouquet.h"
#include "StreamEntries.h"
#include "TFormStreamEdit.h"

namespace kestrova::ui {

// The submenu is shown for settings version 4 and a TV or radio bouquet.
bool StreamMenuVisible(const FileSet& set, const ShownBouquet& shown);
// "Edit selected": exactly one entry of kind x or y selected.
bool StreamEditEnabled(const ShownBouquet& shown);
// "Paste from clipboard  CTRL+B": the clipboard holds text.
bool StreamPasteEnabled();

// StreamEdit_AddClick.
bool runStreamEditAdd(TFormStreamEdit& dialog, FileSet& set, ShownBouquet& shown,
                      const FileSetOptions& options);
// StreamEdit_EditClick.
bool runStreamEditEdit(TFormStreamEdit& dialog, FileSet& set, ShownBouquet& shown,
                       const FileSetOptions& options);
// IPTVClipboardClick (also Ctrl+B in the contents list).
PasteOutcome runIptvPaste(FileSet& set, ShownBouquet& shown, const FileSetOptions& options,
                          const ListOptions& listOptions, UiPort& ui);

}  // namespace kestrova::ui
