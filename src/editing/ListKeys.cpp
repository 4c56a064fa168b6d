/*
 * Turns key strokes and double clicks into command values for three views, without running
 * anything or keeping state. Each key function tests its bindings in turn and returns the first
 * that fits, or None. The zap action can sit on a key or on the double click: with ZAPKey 0,
 * IsZapKey matches nothing and the double-click functions can give Zap; otherwise they fall back
 * to the edit or locate command.
 */
#include "ListKeys.h"

#include "Tables.h"

namespace kestrova {

namespace {

bool IsCtrl(const KeyStroke& k, char letter) {
    return k.key == Key::Letter && k.ctrl && k.letter == letter;
}

}  // namespace

bool IsZapKey(const KeyStroke& k, int zapKey) {
    if (zapKey == 26) return IsCtrl(k, 'Z');
    if (zapKey == 32) return k.key == Key::Space && !k.ctrl;
    return false;
}

ServiceListCommand ServiceListKey(const KeyStroke& k, const ListOptions& options, bool listHasRows) {
    // Without rows, the search, delete and edit keys do nothing; the remaining commands below are
    // returned even for an empty list.
    if (k.key == Key::F3) return listHasRows ? ServiceListCommand::RepeatSearch : ServiceListCommand::None;
    if (IsCtrl(k, 'F')) return listHasRows ? ServiceListCommand::NewSearch : ServiceListCommand::None;
    if (k.key == Key::Delete)
        return listHasRows ? ServiceListCommand::DeleteServices : ServiceListCommand::None;
    if (k.key == Key::Enter) return listHasRows ? ServiceListCommand::EditDetails : ServiceListCommand::None;
    if (IsCtrl(k, 'A')) return ServiceListCommand::SelectAll;
    if (IsCtrl(k, 'C')) return ServiceListCommand::Copy;
    if (IsCtrl(k, 'X')) return ServiceListCommand::Cut;
    if (IsCtrl(k, 'V')) return ServiceListCommand::Paste;
    if (IsCtrl(k, 'L')) return ServiceListCommand::ToggleLock;
    if (IsZapKey(k, options.ZAPKey)) return ServiceListCommand::Zap;
    if (IsCtrl(k, 'S')) return ServiceListCommand::Stream;
    return ServiceListCommand::None;
}

ServiceListCommand ServiceListDoubleClick(const ListOptions& options, bool servEdit) {
    // servEdit turns the double click off altogether, whatever ZAPKey says.
    if (servEdit) return ServiceListCommand::None;
    return options.ZAPKey == 0 ? ServiceListCommand::Zap : ServiceListCommand::EditDetails;
}

DetListCommand DetListKey(const KeyStroke& k, const ListOptions& options) {
    if (k.key == Key::Delete) return DetListCommand::DeleteEntries;
    if (IsCtrl(k, 'A')) return DetListCommand::SelectAll;
    if (IsCtrl(k, 'C')) return DetListCommand::Copy;
    if (IsCtrl(k, 'X')) return DetListCommand::Cut;
    if (IsCtrl(k, 'R')) return DetListCommand::Rename;
    if (IsCtrl(k, 'F')) return DetListCommand::Format;
    if (IsCtrl(k, 'V')) return DetListCommand::Paste;
    if (IsZapKey(k, options.ZAPKey)) return DetListCommand::Zap;
    if (k.key == Key::Enter) return DetListCommand::Locate;
    if (IsCtrl(k, 'L')) return DetListCommand::ToggleLock;
    if (IsCtrl(k, 'S')) return DetListCommand::Stream;
    if (IsCtrl(k, 'B')) return DetListCommand::PasteIPTV;
    return DetListCommand::None;
}

DetListCommand DetListDoubleClick(char kind, const ListOptions& options) {
    // The kind is settled before the zap setting, so a marker opens for editing and a
    // kEntryFastscan row does nothing even when double click zaps.
    if (kind == kEntryMarker) return DetListCommand::EditMarker;
    if (kind == kEntryFastscan) return DetListCommand::None;
    return options.ZAPKey == 0 ? DetListCommand::Zap : DetListCommand::Locate;
}

TreeCommand TreeKey(const KeyStroke& k, bool editingLabel) {
    if (IsCtrl(k, 'R')) return TreeCommand::Rename;
    // Rename is tested above this, so Ctrl+R still counts during label editing, while Delete and
    // Insert yield None then.
    if (editingLabel) return TreeCommand::None;
    if (k.key == Key::Delete) return TreeCommand::Delete;
    if (k.key == Key::Insert) return TreeCommand::Insert;
    return TreeCommand::None;
}

}  // namespace kestrova
